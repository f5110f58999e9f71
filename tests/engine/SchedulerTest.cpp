/*
 * Drives a scheduler by hand in fixed ticks and compares who was called, and when, with expected
 * text. The targets append to one journal owned by the fixture, and timer entries carry the tick
 * number that run() raises before each update. The fixture keeps the creating reference of the
 * targets made through target() and gives it up in TearDown, after removing their schedules. Tests
 * inject changes in mid-tick through onCall.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "engine/Scheduler.h"

using eng::Scheduler;

namespace {

// A target that records (name, tick number, elapsed) for each call.
struct Target : eng::Object {
  std::vector<std::string>* journal;
  std::string name;
  int* tickNo;
  std::vector<float> elapsed;
  std::function<void()> onCall;
  Target(std::vector<std::string>* j, std::string n, int* t) : journal(j), name(std::move(n)), tickNo(t) {}
  void fire(float dt) {
    elapsed.push_back(dt);
    journal->push_back(name + "@" + std::to_string(*tickNo));
    // Runs after the entry is written, so a callback that unschedules its own target still leaves
    // a record of the call it came from.
    if (onCall) onCall();
  }
  void update(float) override {
    // Update entries carry no tick number, so only their order and count can be checked.
    journal->push_back("update " + name);
    if (onCall) onCall();
  }
};

class SchedulerTest : public ::testing::Test {
protected:
  Scheduler scheduler;
  std::vector<std::string> journal;
  int tickNo = 0;
  std::vector<Target*> targets;
  Target* target(const std::string& name) {
    targets.push_back(new Target(&journal, name, &tickNo));
    return targets.back();
  }
  void run(int ticks, float dt) {
    for (int i = 0; i < ticks; ++i) {
      // Raised before the update, so calls made by the first update read "@1".
      ++tickNo;
      scheduler.update(dt);
    }
  }
  void TearDown() override {
    for (Target* t : targets) {
      // Schedules go first, so none still names the target when the next line drops what may be
      // its last reference.
      scheduler.unscheduleAllForTarget(t);
      t->release();
    }
  }
};

TEST_F(SchedulerTest, TimersFollowIntervalRepeatAndDelay) {
  struct Case {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<int> firesOnTicks;  // 8 ticks of 0.25 s
  };
  // The repeat count is the number of calls after the first: 2 gives calls on ticks 2, 4 and 6. A
  // delay replaces the first interval: 0.75 s is reached on tick 3, and the 0.5 s interval then
  // adds two ticks each time, giving 5 and 7.
  const Case cases[] = {
      {"every tick", 0, Scheduler::kRepeatForever, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"every half second", 0.5f, Scheduler::kRepeatForever, 0, {2, 4, 6, 8}},
      {"repeat 2 runs three times", 0.5f, 2, 0, {2, 4, 6}},
      {"repeat 0 runs once", 0.25f, 0, 0, {1}},
      {"delay first, then the interval", 0.5f, Scheduler::kRepeatForever, 0.75f, {3, 5, 7}},
      {"once after a delay", 0, 0, 1.0f, {4}},
      {"interval longer than the run", 3, Scheduler::kRepeatForever, 0, {}},
  };
  for (const Case& c : cases) {
    journal.clear();
    // Restarts the numbering, so every case counts its ticks from 1.
    tickNo = 0;
    Target* t = target("t");
    scheduler.scheduleSelector(eng::method(&Target::fire), t, c.interval, c.repeat, c.delay, false);
    run(8, 0.25f);
    std::vector<std::string> want;
    for (int k : c.firesOnTicks) want.push_back("t@" + std::to_string(k));
    EXPECT_EQ(journal, want) << c.name;
    // A timer with a finite repeat must be gone by itself after its last call, before the cleanup
    // below could hide a leftover.
    if (!c.firesOnTicks.empty() && c.repeat != Scheduler::kRepeatForever) {
      EXPECT_FALSE(scheduler.isScheduled(eng::method(&Target::fire), t)) << c.name;
    }
    scheduler.unscheduleAllForTarget(t);
  }
}

TEST_F(SchedulerTest, TimersReceiveTheTimeSinceTheirLastCall) {
  Target* t = target("t");
  scheduler.scheduleSelector(eng::method(&Target::fire), t, 0.1f, false);
  // Thirty frames make 0.5 s, so a 0.1 s interval falls due on every sixth frame.
  run(30, 1.0f / 60);
  // Ten frames of 1/60 s must reach 0.1 s despite rounding: exactly five calls.
  ASSERT_EQ(t->elapsed.size(), 5u);
  for (float e : t->elapsed) EXPECT_NEAR(e, 0.1f, 1e-4);
}

TEST_F(SchedulerTest, RepeatForeverIsTheDocumentedValue) {
  // One below the largest 32-bit unsigned value.
  EXPECT_EQ(Scheduler::kRepeatForever, 4294967294u);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenArrival) {
  scheduler.scheduleUpdateForTarget(target("zero-a"), 0, false);
  scheduler.scheduleUpdateForTarget(target("late"), 5, false);
  scheduler.scheduleUpdateForTarget(target("early"), -5, false);
  scheduler.scheduleUpdateForTarget(target("zero-b"), 0, false);
  // A single tick is enough: lower priorities go first, and the two targets at 0 keep the order in
  // which they were scheduled.
  run(1, 0.25f);
  EXPECT_EQ(journal, (std::vector<std::string>{"update early", "update zero-a", "update zero-b", "update late"}));
}

TEST_F(SchedulerTest, PausedTargetsHoldTheirTime) {
  Target* t = target("t");
  scheduler.scheduleSelector(eng::method(&Target::fire), t, 0.5f, false);
  scheduler.scheduleUpdateForTarget(t, 0, false);
  run(1, 0.25f);
  scheduler.pauseTarget(t);
  EXPECT_TRUE(scheduler.isTargetPaused(t));
  journal.clear();
  run(4, 0.25f);
  EXPECT_TRUE(journal.empty());
  scheduler.resumeTarget(t);
  // The timer had gathered 0.25 s before the pause. The four paused ticks raise the tick number
  // but add no time, so this 0.25 s completes the 0.5 s on tick 6; had the pause cleared the
  // timer, the call would have come a tick later.
  run(1, 0.25f);
  EXPECT_EQ(journal, (std::vector<std::string>{"update t", "t@6"}));
}

TEST_F(SchedulerTest, RemovalDuringATickIsSafe) {
  Target* first = target("first");
  Target* second = target("second");
  Target* self = target("self");
  scheduler.scheduleSelector(eng::method(&Target::fire), first, 0, false);
  scheduler.scheduleSelector(eng::method(&Target::fire), second, 0, false);
  scheduler.scheduleSelector(eng::method(&Target::fire), self, 0, false);
  // first removes second before its turn in the same tick; self removes itself.
  first->onCall = [&] { scheduler.unscheduleAllForTarget(second); };
  self->onCall = [&] { scheduler.unscheduleSelector(eng::method(&Target::fire), self); };
  run(2, 0.25f);
  // No entry for second appears even on tick 1, and self@1 shows that the removal did not make the
  // scheduler skip the target after it.
  EXPECT_EQ(journal, (std::vector<std::string>{"first@1", "self@1", "first@2"}));
}

TEST_F(SchedulerTest, ATargetReleasedInItsOwnCallLivesUntilTheCallReturns) {
  struct Dying : eng::Object {
    Scheduler* s;
    // Points outside the object, because the flag is read after the object is gone.
    bool* destroyed;
    void fire(float) {
      // Drops the schedule while its own call is still running, so from here the scheduler must
      // keep the object alive by some means other than the schedule.
      s->unscheduleAllForTarget(this);
      release();  // the last reference the owner had
      EXPECT_FALSE(*destroyed);
    }
    ~Dying() override { *destroyed = true; }
  };
  bool destroyed = false;
  Dying* d = new Dying;
  d->s = &scheduler;
  d->destroyed = &destroyed;
  scheduler.scheduleSelector(eng::method(&Dying::fire), d, 0, false);
  run(1, 0.25f);
  EXPECT_TRUE(destroyed);
  run(1, 0.25f);  // nothing left to call
  EXPECT_EQ(scheduler.scheduleCount(), 0u);
}

TEST_F(SchedulerTest, SchedulesAddedDuringATickStartWithTheNext) {
  Target* adder = target("adder");
  Target* added = target("added");
  adder->onCall = [&] {
    scheduler.scheduleSelector(eng::method(&Target::fire), added, 0, false);
    scheduler.scheduleUpdateForTarget(added, -100, false);
    adder->onCall = nullptr;
  };
  scheduler.scheduleSelector(eng::method(&Target::fire), adder, 0, false);
  run(2, 0.25f);
  // Tick 1 shows neither new schedule. On tick 2 the update comes before both timers, since
  // updates run ahead of timers within a tick.
  EXPECT_EQ(journal, (std::vector<std::string>{"adder@1", "update added", "adder@2", "added@2"}));
}

TEST_F(SchedulerTest, SchedulingTheSamePairAgainOnlyChangesTheInterval) {
  Target* t = target("t");
  scheduler.scheduleSelector(eng::method(&Target::fire), t, 0.25f, false);
  // Same method and same target, so the existing timer takes the new interval: calls come every
  // second tick, and the count stays at one.
  scheduler.scheduleSelector(eng::method(&Target::fire), t, 0.5f, false);
  run(4, 0.25f);
  EXPECT_EQ(journal, (std::vector<std::string>{"t@2", "t@4"}));
  EXPECT_EQ(scheduler.scheduleCount(), 1u);
}

TEST_F(SchedulerTest, TimeScaleStretchesTime) {
  Target* t = target("t");
  scheduler.setTimeScale(2);
  scheduler.scheduleSelector(eng::method(&Target::fire), t, 0.5f, false);
  // Each 0.25 s tick counts as 0.5 s at scale 2, which fills one whole interval.
  run(2, 0.25f);
  EXPECT_EQ(journal, (std::vector<std::string>{"t@1", "t@2"}));
}

}  // namespace
