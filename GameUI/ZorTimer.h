// A control without visuals that calls one script function at a fixed interval while it is on
// the running scene and visible (its own flag and its direct parent's), with the time since
// the last tick. The handler is the control's script record of event id 0.
#pragma once
#include <cstdint>
#include "GameUI/ZorControl.h"

class ZorTimer : public CZorControl {
public:
  static constexpr uint32_t kDefaultRepeat = 4294967294u;  // the scheduler's until-stopped value

  static ZorTimer* createZorTimer(float interval = 0, uint32_t repeat = kDefaultRepeat, float delay = 0);
  bool init(float interval, uint32_t repeat, float delay) { return CZorControl::init() && initTimer(interval, repeat, delay); }
  bool initTimer(float interval, uint32_t repeat, float delay);
  bool SetBackCallFuc(int handler, bool passSelf = false);
  bool StartZorTimer();
  bool StopZorTimer();
  bool isTimerRunning() const { return m_timerRunning; }
  // A cleanup (removal with cleanup) drops the tick's schedule: the timer is stopped then.
  void cleanup() override;

private:
  void tick(float dt);

  float m_interval = 0;
  uint32_t m_repeat = 4294967295u;
  float m_delay = 0;
  bool m_timerRunning = false;
  bool m_handlerSet = false;
};
