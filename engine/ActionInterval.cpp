/*
 * Maps progress between 0 and 1 to work on a node: composites divide it among their parts, while
 * tweens turn it into a position, scale or opacity. startWithTarget resets the run and reads any
 * starting values, so it has to come before the first update. Composites start, update and stop
 * their parts themselves. A callback inside a part can stop the whole composite, which clears
 * m_target, so the loops test it after updating a part and leave their state alone if it is gone.
 */
#include "engine/ActionInterval.h"
#include <algorithm>
#include <cmath>
#include "engine/Color.h"
#include "engine/Factory.h"
#include "engine/Node.h"

namespace eng {

namespace {

// The copies are not retained here; the init that receives the list takes the references.
std::vector<FiniteTimeAction*> copiesOf(const std::vector<FiniteTimeAction*>& parts) {
  std::vector<FiniteTimeAction*> out;
  for (FiniteTimeAction* a : parts) out.push_back(a->copyAction());
  return out;
}

void releaseAll(std::vector<FiniteTimeAction*>& parts) {
  for (FiniteTimeAction* a : parts) a->release();
  parts.clear();
}

bool allPresent(std::initializer_list<FiniteTimeAction*> actions) {
  if (actions.size() == 0) return false;
  for (FiniteTimeAction* a : actions)
    if (!a) return false;
  return true;
}

// Fraction of a part's own duration reached at `local` seconds into it.
float partProgress(const FiniteTimeAction* a, float local) {
  float d = a->getDuration();
  // A part without length is complete as soon as it is reached, which also avoids dividing by
  // zero.
  if (d <= 0) return 1;
  return std::max(0.0f, std::min(1.0f, local / d));
}

// A null node gives null, so fades do nothing once their target is cleared.
ColorProtocol* colored(Node* n) { return dynamic_cast<ColorProtocol*>(n); }

}  // namespace

// ---- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  if (!allPresent(actions)) return nullptr;
  return createWith<Sequence>(std::vector<FiniteTimeAction*>(actions));
}

Sequence::~Sequence() { releaseAll(m_actions); }

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  float total = 0;
  for (FiniteTimeAction* a : actions) {
    a->retain();
    m_actions.push_back(a);
    total += a->getDuration();
    // Running total: parts of 1, 2 and 0.5 seconds give ends 1, 3 and 3.5, and a part's begin is
    // its end less its duration.
    m_ends.push_back(total);
  }
  return initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Parts are not started here but when their turn comes, so that a tween reads the state its
  // predecessor left behind.
  m_current = 0;
  m_currentStarted = false;
}

void Sequence::update(float t) {
  float now = t * m_duration;
  // One update can finish several parts. With parts of 1 and 2 seconds, a first update at t = 0.5
  // gives now = 1.5: the first part gets 1 and is stopped, then the second starts at 1 and gets
  // 0.5 / 2 = 0.25.
  while (m_current < m_actions.size()) {
    FiniteTimeAction* part = m_actions[m_current];
    float begin = m_ends[m_current] - part->getDuration();
    if (now < begin) break;
    if (!m_currentStarted) {
      part->startWithTarget(m_target);
      m_currentStarted = true;
    }
    // At the end every remaining part is forced to 1, so rounding in the times cannot leave the
    // last one unfinished.
    float p = t >= 1 ? 1 : partProgress(part, now - begin);
    part->update(p);
    if (!m_target) return;  // the part's callback stopped the whole sequence
    if (p < 1) break;
    part->stop();
    ++m_current;
    m_currentStarted = false;
  }
}

void Sequence::stop() {
  // Finished parts were already stopped in update and later ones never started, so only the
  // current part may need it.
  if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
  m_currentStarted = false;
  ActionInterval::stop();
}

Sequence* Sequence::copyAction() const {
  std::vector<FiniteTimeAction*> parts = copiesOf(m_actions);
  return createWith<Sequence>(parts);
}

FiniteTimeAction* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> parts;
  for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
    FiniteTimeAction* r = (*it)->reverse();
    // One part without a reverse, such as MoveTo, makes the whole sequence irreversible.
    if (!r) return nullptr;
    parts.push_back(r);
  }
  return createWith<Sequence>(parts);
}

// ---- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  if (!allPresent(actions)) return nullptr;
  return createWith<Spawn>(std::vector<FiniteTimeAction*>(actions));
}

Spawn::~Spawn() { releaseAll(m_actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    a->retain();
    m_actions.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_finished.assign(m_actions.size(), false);
  // All parts start before any is updated, unlike in a sequence, where each waits for its turn.
  for (FiniteTimeAction* a : m_actions) a->startWithTarget(target);
}

void Spawn::update(float t) {
  float now = t * m_duration;
  for (size_t i = 0; i < m_actions.size(); ++i) {
    if (m_finished[i]) continue;
    // Each part runs on its own duration: with parts of 1 and 3 seconds, t = 0.5 gives now = 1.5,
    // so the first gets 1 and the second 0.5.
    float p = t >= 1 ? 1 : partProgress(m_actions[i], now);
    m_actions[i]->update(p);
    // stop has emptied m_finished by now, so going on would index past its end.
    if (!m_target) return;  // stopped from inside a part
    if (p >= 1) {
      m_finished[i] = true;
      m_actions[i]->stop();
    }
  }
}

// Skips parts that update already stopped. The size test covers a stop before any start and a
// second stop, when m_finished is empty.
void Spawn::stop() {
  for (size_t i = 0; i < m_actions.size(); ++i)
    if (i < m_finished.size() && !m_finished[i]) m_actions[i]->stop();
  m_finished.clear();
  ActionInterval::stop();
}

Spawn* Spawn::copyAction() const {
  std::vector<FiniteTimeAction*> parts = copiesOf(m_actions);
  return createWith<Spawn>(parts);
}

// ---- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) return nullptr;
  return createWith<Repeat>(action, times);
}

Repeat::~Repeat() {
  if (m_inner) m_inner->release();
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  action->retain();
  m_inner = action;
  m_times = times;
  // Zero times gives a zero duration, and update then never starts the inner action.
  return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_done = 0;
  m_innerRunning = false;
}

void Repeat::update(float t) {
  // Whole rounds reached so far; the last one completes exactly at t = 1.
  double rounds = t >= 1 ? m_times : static_cast<double>(t) * m_times;
  // Catches up on all rounds passed since the last update. With 3 times and t = 0.5, rounds is
  // 1.5: the first round is completed and stopped, then the second starts and gets 0.5.
  while (m_done < m_times) {
    if (!m_innerRunning) {
      m_inner->startWithTarget(m_target);
      m_innerRunning = true;
    }
    double into = rounds - m_done;
    if (into < 1 && t < 1) {
      m_inner->update(static_cast<float>(into));
      break;
    }
    m_inner->update(1);
    if (!m_target) return;  // stopped from inside the round
    m_inner->stop();
    m_innerRunning = false;
    ++m_done;
    // On an exact boundary the next round waits for the next update: with 4 times and t = 0.5,
    // rounds is 2 and the loop ends after the second round. At t = 1 the difference stays positive
    // until the last round is done.
    if (m_inner->getDuration() > 0 && rounds - m_done <= 0) break;
  }
}

void Repeat::stop() {
  // Between rounds the inner action is already stopped and must not be stopped twice.
  if (m_innerRunning) m_inner->stop();
  m_innerRunning = false;
  ActionInterval::stop();
}

Repeat* Repeat::copyAction() const { return create(m_inner->copyAction(), m_times); }

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (!action) return nullptr;
  return createWith<RepeatForever>(action);
}

RepeatForever::~RepeatForever() {
  if (m_inner) m_inner->release();
}

bool RepeatForever::init(ActionInterval* action) {
  action->retain();
  m_inner = action;
  return true;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  m_inner->step(dt);
  // The inner step may have stopped this action through a callback; restarting then would revive
  // it without a target.
  if (!m_target || !m_inner->isDone()) return;
  // The time past the end counts towards the next round.
  float over = m_inner->getElapsed() - m_inner->getDuration();
  m_inner->stop();
  m_inner->startWithTarget(m_target);
  // Whole rounds in the excess are dropped, not played: 5 seconds over a 2 second action steps the
  // new round by 1. A zero duration is excluded because fmod by zero gives NaN.
  if (over > 0 && m_inner->getDuration() > 0) m_inner->step(std::fmod(over, m_inner->getDuration()));
}

void RepeatForever::stop() {
  m_inner->stop();
  Action::stop();
}

RepeatForever* RepeatForever::copyAction() const { return create(m_inner->copyAction()); }

// ---- tweens

DelayTime* DelayTime::create(float duration) { return createWith<DelayTime>(duration); }

MoveBy* MoveBy::create(float duration, const Point& delta) { return createWith<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Point& delta) {
  m_delta = delta;
  return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Both begin at the current position, so the first update sees no outside movement.
  m_previous = m_start = target->getPosition();
}

void MoveBy::update(float t) {
  if (!m_target) return;
  // Moves made by others meanwhile (a spawn's other part) shift the path instead of being undone.
  m_start = m_start + (m_target->getPosition() - m_previous);
  // Remembers what is written so that the next update can tell foreign moves apart. From (0, 0)
  // with delta (10, 0), t = 0.5 writes (5, 0); if another action then sets (5, 3), the start
  // becomes (0, 3) and the move ends at (10, 3).
  m_previous = m_start + m_delta * t;
  m_target->setPosition(m_previous);
}

MoveTo* MoveTo::create(float duration, const Point& position) { return createWith<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Point& position) {
  m_end = position;
  return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // The delta depends on where the node is, so it is worked out afresh at each start. The base
  // call must come first because it sets m_start.
  m_delta = m_end - m_start;
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return createWith<ScaleTo>(duration, sx, sy); }

bool ScaleTo::init(float duration, float sx, float sy) {
  m_endX = sx;
  m_endY = sy;
  return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_startX = target->getScaleX();
  m_startY = target->getScaleY();
  // Storing the difference lets update serve ScaleBy too, which only computes its deltas
  // differently.
  m_deltaX = m_endX - m_startX;
  m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
  if (!m_target) return;
  m_target->setScaleX(m_startX + m_deltaX * t);
  m_target->setScaleY(m_startY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return createWith<ScaleBy>(duration, sx, sy); }

void ScaleBy::startWithTarget(Node* target) {
  // Skips ScaleTo's start, which would treat the factors as final scales.
  ActionInterval::startWithTarget(target);
  m_startX = target->getScaleX();
  m_startY = target->getScaleY();
  // A scale of 2 with factor 1.5 gives 2 * 1.5 - 2 = 1, so the tween ends at 3.
  m_deltaX = m_startX * m_endX - m_startX;
  m_deltaY = m_startY * m_endY - m_startY;
}

FiniteTimeAction* ScaleBy::reverse() const {
  // A zero factor has no inverse, so there is no reverse; a factor of 2 reverses to 0.5.
  if (m_endX == 0 || m_endY == 0) return nullptr;
  return create(m_duration, 1 / m_endX, 1 / m_endY);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createWith<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
  m_to = opacity;
  return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (ColorProtocol* c = colored(target)) m_from = c->getOpacity();
}

// The difference is computed as int and may be negative: from 200 to 50 at t = 0.5 gives 200 - 75
// = 125. Rounding to nearest avoids the downward bias of a plain cast.
void FadeTo::update(float t) {
  if (ColorProtocol* c = colored(m_target))
    c->setOpacity(static_cast<uint8_t>(std::lround(m_from + (m_to - m_from) * t)));
}

FadeIn* FadeIn::create(float duration) { return createWith<FadeIn>(duration); }

// No starting opacity is read, so the first update jumps to the value for t; at 0.5, 127.5 rounds
// to 128.
void FadeIn::update(float t) {
  if (ColorProtocol* c = colored(m_target)) c->setOpacity(static_cast<uint8_t>(std::lround(255 * t)));
}

// Defined here because FadeOut is declared after FadeIn in the header.
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) { return createWith<FadeOut>(duration); }

void FadeOut::update(float t) {
  if (ColorProtocol* c = colored(m_target)) c->setOpacity(static_cast<uint8_t>(std::lround(255 * (1 - t))));
}

}  // namespace eng
