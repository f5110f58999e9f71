/*
 * Runs a scheduled callback that hands the elapsed time to a script handler; m_timerRunning guards
 * against scheduling it twice, and StartZorTimer does nothing until SetBackCallFuc has been
 * called.
 */
#include "GameUI/ZorTimer.h"
#include "engine/Factory.h"

ZorTimer* ZorTimer::createZorTimer(float interval, uint32_t repeat, float delay) {
  return eng::createWith<ZorTimer>(interval, repeat, delay);
}

bool ZorTimer::initTimer(float interval, uint32_t repeat, float delay) {
  m_interval = interval;
  m_repeat = repeat;
  m_delay = delay;
  return true;
}

bool ZorTimer::SetBackCallFuc(int handler, bool passSelf) {
  m_handlerSet = true;
  RegisterControlHandle(0, handler, passSelf);
  return true;
}

bool ZorTimer::StartZorTimer() {
  if (m_timerRunning || !m_handlerSet) return true;
  m_timerRunning = true;
  schedule(eng::method(&ZorTimer::tick), m_interval, m_repeat, m_delay);
  return true;
}

bool ZorTimer::StopZorTimer() {
  if (!m_timerRunning) return true;
  m_timerRunning = false;
  unschedule(eng::method(&ZorTimer::tick));
  return true;
}

void ZorTimer::cleanup() {
  CZorControl::cleanup();
  // Left set, this flag would make the next StartZorTimer return without scheduling.
  m_timerRunning = false;
}

void ZorTimer::tick(float dt) {
  // A hidden timer skips the call but stays scheduled, so calls resume once it is shown.
  if (!isVisible() || (m_parent && !m_parent->isVisible())) return;
  const ControlEvent* e = getControlEvent(0);
  if (!e || !e->script) return;
  fireControlEvent(0, dt);
}
