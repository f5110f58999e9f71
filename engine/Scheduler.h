// The scheduler: per-frame updates ordered by priority and per-target timers (interval,
// repeat, delay), paused and resumed per target. It never keeps a reference to a target:
// a target unschedules itself before it goes (nodes do it in cleanup and destruction); a
// target is retained only while its own call runs. Schedules added or removed during a
// tick take effect safely: removed ones are never called again, added ones start next tick.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
#include "engine/Callbacks.h"
#include "engine/Object.h"

namespace eng {

// A script-function timer: what the script engine receives for each of its ticks.
class Timer : public Object {
public:
  Timer(int scriptHandler, float interval) : m_scriptHandler(scriptHandler), m_interval(interval) {}
  int getScriptHandler() const { return m_scriptHandler; }
  float getInterval() const { return m_interval; }

private:
  int m_scriptHandler;
  float m_interval;
};

class Scheduler : public Object {
public:
  // The repeat count that means "until unscheduled". A timer with repeat r runs r + 1 times.
  static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
  // The action manager and other engine services tick before everything else.
  static constexpr int kPrioritySystem = INT32_MIN;

  Scheduler();
  ~Scheduler() override;

  void update(float dt) override;
  void setTimeScale(float scale) { m_timeScale = scale; }
  float getTimeScale() const { return m_timeScale; }

  // Calls method(elapsed) on target every `interval` seconds (every tick when 0), first after
  // `delay` when given. Scheduling the same pair again only changes its interval.
  // `paused` applies when the target has no schedule yet; otherwise the target's state holds.
  void scheduleSelector(ScheduleMethod method, Object* target, float interval, unsigned repeat,
                        float delay, bool paused);
  void scheduleSelector(ScheduleMethod method, Object* target, float interval, bool paused) {
    scheduleSelector(method, target, interval, kRepeatForever, 0, paused);
  }
  void unscheduleSelector(ScheduleMethod method, Object* target);
  bool isScheduled(ScheduleMethod method, Object* target) const;

  // Calls target->update(dt) every tick; lower priorities first, equal ones in arrival order.
  void scheduleUpdateForTarget(Object* target, int priority, bool paused);
  void unscheduleUpdateForTarget(Object* target);

  void unscheduleAllForTarget(Object* target);
  // Everything except the system-priority updates.
  void unscheduleAll();

  // Script timers call the script engine's executeSchedule; the entry gives its handler id
  // back to the script engine when it is unscheduled. Ids are never 0.
  unsigned scheduleScriptFunc(int handler, float interval, bool paused);
  void unscheduleScriptEntry(unsigned entryId);

  void pauseTarget(Object* target);
  void resumeTarget(Object* target);
  bool isTargetPaused(Object* target) const;

  size_t scheduleCount() const;  // live timers and updates (tests, diagnostics)

private:
  struct TimerSlot;
  struct UpdateSlot;
  struct TargetRecord;
  struct ScriptSlot;

  TargetRecord* record(Object* target) const;
  TargetRecord& recordFor(Object* target, bool paused);
  void fireTimer(TargetRecord& rec, TimerSlot& slot, float dt);
  void purge();
  void insertUpdate(const std::shared_ptr<UpdateSlot>& slot);

  float m_timeScale = 1.0f;
  bool m_ticking = false;
  bool m_needsPurge = false;
  bool m_hadFresh = false;
  uint64_t m_arrival = 0;
  unsigned m_nextScriptId = 1;
  std::unordered_map<Object*, std::unique_ptr<TargetRecord>> m_targets;
  std::vector<TargetRecord*> m_targetOrder;  // timers run in the order targets first scheduled
  std::vector<std::shared_ptr<UpdateSlot>> m_updates;  // sorted by (priority, arrival)
  std::vector<std::shared_ptr<UpdateSlot>> m_pendingUpdates;
  std::vector<std::unique_ptr<ScriptSlot>> m_scripts;
};

}  // namespace eng
