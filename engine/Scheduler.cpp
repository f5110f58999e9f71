/*
 * Calls targets' update methods, their timers and script timers, in that order, once per tick.
 * Cancelling only marks a slot dead; purge removes dead slots after the tick, so the lists keep
 * their places while callbacks schedule and cancel. What is added during a tick starts with the
 * next one: updates wait in m_pendingUpdates, timers and script entries carry a fresh flag.
 * m_targets owns a record per target, and m_targetOrder lists the same records in the order they
 * were first scheduled.
 */
#include "engine/Scheduler.h"
#include <algorithm>
#include "engine/ScriptEngineInterface.h"

namespace eng {

namespace {
// Accumulated frame times drift by a few ulps; 0.1 s ten times must still reach 1 s.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// One method on one target. The delay, when above zero, stands in for the interval before the
// first call; repeat counts the calls after the first.
struct Scheduler::TimerSlot {
  ScheduleMethod method;
  double interval;
  double delay;
  unsigned repeat;
  unsigned fired = 0;
  double elapsed = 0;
  bool delayPending;
  bool dead = false;
  bool fresh;  // added during the current tick: starts with the next one
};

// An entry in the sorted update list, shared with its target's record so that marking it dead
// there is seen in the list.
struct Scheduler::UpdateSlot {
  Object* target;
  int priority;
  uint64_t arrival;
  bool dead = false;
};

struct Scheduler::TargetRecord {
  Object* target;
  bool paused;
  // Held by pointer, so fireTimer's reference survives a callback that adds timers and makes the
  // vector grow.
  std::vector<std::unique_ptr<TimerSlot>> timers;
  std::shared_ptr<UpdateSlot> update;
  bool hasLive() const {
    if (update && !update->dead) return true;
    for (const auto& t : timers)
      if (!t->dead) return true;
    return false;
  }
};

struct Scheduler::ScriptSlot {
  unsigned id;
  // Carries one reference, given back in purge along with the script handler.
  Timer* timer;
  bool paused;
  double elapsed = 0;
  bool dead = false;
  bool fresh;
};

Scheduler::Scheduler() {}

Scheduler::~Scheduler() {
  // purge returns early during a tick or when nothing is marked, so both flags are set to make it
  // release the script handlers and timers.
  m_ticking = false;
  for (auto& s : m_scripts) s->dead = true;
  m_targets.clear();
  m_targetOrder.clear();
  m_updates.clear();
  m_pendingUpdates.clear();
  m_needsPurge = true;
  purge();
}

Scheduler::TargetRecord* Scheduler::record(Object* target) const {
  auto it = m_targets.find(target);
  return it == m_targets.end() ? nullptr : it->second.get();
}

// The paused argument counts only when the target has nothing live; otherwise its present state
// stands.
Scheduler::TargetRecord& Scheduler::recordFor(Object* target, bool paused) {
  auto& slot = m_targets[target];
  if (!slot) {
    slot.reset(new TargetRecord{target, paused, {}, nullptr});
    m_targetOrder.push_back(slot.get());
  } else if (!slot->hasLive()) {
    // Left over from an earlier object at this address (or fully unscheduled): start afresh.
    slot->paused = paused;
  }
  return *slot;
}

void Scheduler::scheduleSelector(ScheduleMethod method, Object* target, float interval,
                                 unsigned repeat, float delay, bool paused) {
  if (!target || !method) return;
  TargetRecord& rec = recordFor(target, paused);
  for (auto& t : rec.timers) {
    if (!t->dead && t->method == method) {
      // Scheduling again changes just the interval: elapsed time, delay and repeats run on as they
      // were.
      t->interval = interval;
      return;
    }
  }
  auto slot = std::make_unique<TimerSlot>();
  slot->method = method;
  slot->interval = interval;
  slot->delay = delay;
  slot->repeat = repeat;
  slot->delayPending = delay > 0;
  slot->fresh = m_ticking;
  m_hadFresh |= m_ticking;
  rec.timers.push_back(std::move(slot));
}

void Scheduler::unscheduleSelector(ScheduleMethod method, Object* target) {
  TargetRecord* rec = record(target);
  if (!rec) return;
  for (auto& t : rec->timers) {
    if (!t->dead && t->method == method) {
      t->dead = true;
      m_needsPurge = true;
    }
  }
}

bool Scheduler::isScheduled(ScheduleMethod method, Object* target) const {
  TargetRecord* rec = record(target);
  if (!rec) return false;
  for (const auto& t : rec->timers)
    if (!t->dead && t->method == method) return true;
  return false;
}

void Scheduler::insertUpdate(const std::shared_ptr<UpdateSlot>& slot) {
  // Lower priorities run first, equal ones in order of arrival: a new 0 among 0, 0, 5 goes third.
  auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), slot,
                              [](const std::shared_ptr<UpdateSlot>& a, const std::shared_ptr<UpdateSlot>& b) {
                                if (a->priority != b->priority) return a->priority < b->priority;
                                return a->arrival < b->arrival;
                              });
  m_updates.insert(pos, slot);
}

void Scheduler::scheduleUpdateForTarget(Object* target, int priority, bool paused) {
  if (!target) return;
  TargetRecord& rec = recordFor(target, paused);
  if (rec.update && !rec.update->dead) {
    if (rec.update->priority == priority) return;
    rec.update->dead = true;  // moves to its new place in the order
    m_needsPurge = true;
  }
  auto slot = std::make_shared<UpdateSlot>();
  slot->target = target;
  slot->priority = priority;
  slot->arrival = m_arrival++;
  rec.update = slot;
  // Inserting now would shift the list under update's index: a slot put in front of the running
  // one would make that one run twice.
  if (m_ticking)
    m_pendingUpdates.push_back(slot);
  else
    insertUpdate(slot);
}

void Scheduler::unscheduleUpdateForTarget(Object* target) {
  TargetRecord* rec = record(target);
  if (!rec || !rec->update) return;
  rec->update->dead = true;
  m_needsPurge = true;
}

void Scheduler::unscheduleAllForTarget(Object* target) {
  TargetRecord* rec = record(target);
  if (!rec) return;
  if (rec->update) rec->update->dead = true;
  for (auto& t : rec->timers) t->dead = true;
  m_needsPurge = true;
}

void Scheduler::unscheduleAll() {
  for (TargetRecord* rec : m_targetOrder) {
    // Targets whose update has the system priority keep it, but lose their timers like the rest.
    if (rec->update && rec->update->priority == kPrioritySystem) {
      for (auto& t : rec->timers) t->dead = true;
      continue;
    }
    if (rec->update) rec->update->dead = true;
    for (auto& t : rec->timers) t->dead = true;
  }
  for (auto& s : m_scripts) s->dead = true;
  m_needsPurge = true;
}

unsigned Scheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
  auto slot = std::make_unique<ScriptSlot>();
  slot->id = m_nextScriptId++;
  // The counter steps over 0 when it wraps.
  if (m_nextScriptId == 0) m_nextScriptId = 1;
  slot->timer = new Timer(handler, interval);
  slot->paused = paused;
  slot->fresh = m_ticking;
  m_hadFresh |= m_ticking;
  unsigned id = slot->id;
  m_scripts.push_back(std::move(slot));
  return id;
}

void Scheduler::unscheduleScriptEntry(unsigned entryId) {
  for (auto& s : m_scripts) {
    if (s->id == entryId && !s->dead) {
      s->dead = true;
      m_needsPurge = true;
    }
  }
}

// Without a record there is nothing to pause, and the call is not remembered. Paused timers gather
// no time and go on from where they stopped.
void Scheduler::pauseTarget(Object* target) {
  if (TargetRecord* rec = record(target)) rec->paused = true;
}

void Scheduler::resumeTarget(Object* target) {
  if (TargetRecord* rec = record(target)) rec->paused = false;
}

bool Scheduler::isTargetPaused(Object* target) const {
  TargetRecord* rec = record(target);
  return rec && rec->paused;
}

size_t Scheduler::scheduleCount() const {
  size_t n = 0;
  for (const auto& kv : m_targets) {
    if (kv.second->update && !kv.second->update->dead) ++n;
    for (const auto& t : kv.second->timers)
      if (!t->dead) ++n;
  }
  for (const auto& s : m_scripts)
    if (!s->dead) ++n;
  return n;
}

void Scheduler::fireTimer(TargetRecord& rec, TimerSlot& slot, float dt) {
  slot.elapsed += dt;
  double due = slot.delayPending ? slot.delay : slot.interval;
  if (slot.elapsed + kTimeSlack < due) return;
  float elapsed = static_cast<float>(slot.elapsed);
  // Time beyond the due point is not carried over: with an interval of 0.1, a frame of 0.35 gives
  // one call that is passed 0.35.
  slot.elapsed = 0;
  slot.delayPending = false;
  // A repeat of 2 gives three calls: fired reaches 3 on the last and the slot dies. It is marked
  // before the callback, so the method can schedule itself again there as a new timer.
  if (slot.repeat != kRepeatForever && ++slot.fired > slot.repeat) {
    slot.dead = true;
    m_needsPurge = true;
  }
  Retained keep(rec.target);
  (rec.target->*slot.method)(elapsed);
}

void Scheduler::update(float rawDt) {
  float dt = rawDt * m_timeScale;
  m_ticking = true;

  for (size_t i = 0; i < m_updates.size(); ++i) {
    std::shared_ptr<UpdateSlot> slot = m_updates[i];  // a copy: the slot outlives its removal
    if (slot->dead) continue;
    TargetRecord* rec = record(slot->target);
    if (!rec || rec->paused) continue;
    Retained keep(slot->target);
    slot->target->update(dt);
  }

  // The count is fixed here, so targets added by callbacks wait for the next tick. Records stay
  // valid, as purge does nothing during one.
  for (size_t i = 0, n = m_targetOrder.size(); i < n; ++i) {
    TargetRecord* rec = m_targetOrder[i];
    for (size_t k = 0; k < rec->timers.size(); ++k) {
      if (rec->paused) break;  // a callback may pause its own target
      TimerSlot& slot = *rec->timers[k];
      if (slot.dead || slot.fresh) continue;
      fireTimer(*rec, slot, dt);
    }
  }

  for (size_t i = 0; i < m_scripts.size(); ++i) {
    ScriptSlot* s = m_scripts[i].get();
    if (s->dead || s->fresh || s->paused) continue;
    s->elapsed += dt;
    if (s->elapsed + kTimeSlack < s->timer->getInterval()) continue;
    float elapsed = static_cast<float>(s->elapsed);
    // With no script engine set, the interval still starts over and the call is dropped.
    s->elapsed = 0;
    if (ScriptEngineInterface* engine = ScriptEngineManager::shared()->getScriptEngine()) {
      Timer* timer = s->timer;
      timer->retain();
      engine->executeSchedule(timer, elapsed, nullptr);
      timer->release();
    }
  }

  // Cleared first, because purge below does nothing while a tick is running.
  m_ticking = false;
  for (auto& slot : m_pendingUpdates)
    if (!slot->dead) insertUpdate(slot);
  m_pendingUpdates.clear();
  if (m_hadFresh) {
    for (auto& kv : m_targets)
      for (auto& t : kv.second->timers) t->fresh = false;
    for (auto& s : m_scripts) s->fresh = false;
    m_hadFresh = false;
  }
  purge();
}

void Scheduler::purge() {
  if (m_ticking || !m_needsPurge) return;
  m_needsPurge = false;
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(),
                                 [](const std::shared_ptr<UpdateSlot>& s) { return s->dead; }),
                  m_updates.end());
  for (auto& kv : m_targets) {
    auto& timers = kv.second->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [](const std::unique_ptr<TimerSlot>& t) { return t->dead; }),
                 timers.end());
    if (kv.second->update && kv.second->update->dead) kv.second->update.reset();
  }
  // The raw pointers go before the records they point at, since the test reads through them.
  m_targetOrder.erase(std::remove_if(m_targetOrder.begin(), m_targetOrder.end(),
                                     [](TargetRecord* r) { return !r->hasLive(); }),
                      m_targetOrder.end());
  for (auto it = m_targets.begin(); it != m_targets.end();) {
    if (!it->second->hasLive())
      it = m_targets.erase(it);
    else
      ++it;
  }
  // Dead entries are moved out first, so m_scripts is whole again when the handlers are released.
  std::vector<std::unique_ptr<ScriptSlot>> gone;
  for (auto& s : m_scripts)
    if (s->dead) gone.push_back(std::move(s));
  m_scripts.erase(std::remove(m_scripts.begin(), m_scripts.end(), nullptr), m_scripts.end());
  for (auto& s : gone) {
    ScriptEngineManager::releaseHandler(s->timer->getScriptHandler());
    s->timer->release();
  }
}

}  // namespace eng
