/*
 * Drives the touch dispatcher with finger events and checks which delegates hear of them and in
 * what order. Targeted delegates are asked one by one as a touch begins and may claim or swallow
 * it; standard delegates are handed sets of touches afterwards. The recording delegates write one
 * line a call to a journal shared by the test, so comparing the whole journal also shows which
 * calls were not made. The fixture owns the recorders it makes and takes them out of the
 * dispatcher before releasing them.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "engine/MessageBox.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

using eng::Touch;
using eng::TouchDispatcher;
using eng::TouchSet;
using Lines = std::vector<std::string>;

namespace {

// A delegate that records what reaches it; claims on began when told to.
struct Rec : eng::Object, eng::TouchDelegate {
  Lines* journal;
  std::string name;
  bool claim = true;
  // Runs inside the dispatch, after the line is written and before the claim is returned, so a
  // test can change the dispatcher in mid-touch.
  std::function<void(Touch*)> onBegan;
  Rec(Lines* j, std::string n, bool c = true) : journal(j), name(std::move(n)), claim(c) {}
  void log(const std::string& what, Touch* t) { journal->push_back(name + " " + what + " " + std::to_string(t->getID())); }
  bool touchBegan(Touch* t) override {
    log("began", t);
    if (onBegan) onBegan(t);
    // Read after the hook, which may have dropped the owner's reference, so the dispatcher must
    // still be holding the delegate at this point.
    return claim;
  }
  void touchMoved(Touch* t) override { log("moved", t); }
  void touchEnded(Touch* t) override { log("ended", t); }
  void touchCancelled(Touch* t) override { log("cancelled", t); }
  void all(const std::string& what, TouchSet* s) {
    std::string ids;
    for (Touch* t : *s) ids += " " + std::to_string(t->getID());
    journal->push_back(name + " " + what + ids);
  }
  void touchesBegan(TouchSet* s) override { all("all-began", s); }
  void touchesMoved(TouchSet* s) override { all("all-moved", s); }
  void touchesEnded(TouchSet* s) override { all("all-ended", s); }
};

class TouchTest : public enginetest::EngineTest {
protected:
  Lines journal;
  std::vector<Rec*> recs;
  TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
  // The reference from new belongs to the fixture and is released in TearDown, so callers must not
  // release what they get.
  Rec* rec(const std::string& name, bool claim = true) {
    recs.push_back(new Rec(&journal, name, claim));
    return recs.back();
  }
  void TearDown() override {
    dispatcher()->removeAllDelegates();
    for (Rec* r : recs) r->release();
    EngineTest::TearDown();
  }
};

TEST_F(TouchTest, TargetedDelegatesAreAskedByPriorityNewestFirstAmongEquals) {
  dispatcher()->addTargetedDelegate(rec("late", false), 5, false);
  dispatcher()->addTargetedDelegate(rec("zero-first", false), 0, false);
  dispatcher()->addTargetedDelegate(rec("early", false), -1, false);
  dispatcher()->addTargetedDelegate(rec("zero-second", false), 0, false);
  dispatcher()->touchDown(1, 10, 10);
  EXPECT_EQ(journal, (Lines{"early began 1", "zero-second began 1", "zero-first began 1", "late began 1"}));
  journal.clear();
  // The third recorder made is early; moving from -1 to 10 puts it behind late at 5.
  dispatcher()->setPriority(10, recs[2]);  // early goes last
  dispatcher()->touchDown(2, 10, 10);
  EXPECT_EQ(journal.back(), "early began 2");
}

TEST_F(TouchTest, SwallowingAndClaimedTouches) {
  struct Case {
    const char* name;
    bool firstClaims, firstSwallows;
    Lines expected;
  };
  // A claim decides who gets the moves and the end. Swallowing needs a claim to take effect, so in
  // the third case the swallow flag of first stops nothing.
  const Case cases[] = {
      {"a swallowing claimer keeps the touch", true, true,
       {"first began 1", "first moved 1", "first ended 1"}},
      {"a claimer that does not swallow passes it on", true, false,
       {"first began 1", "second began 1", "all all-began 1", "first moved 1", "second moved 1", "all all-moved 1",
        "first ended 1", "second ended 1", "all all-ended 1"}},
      {"moves and ends reach claimers only", false, true,
       {"first began 1", "second began 1", "all all-began 1", "second moved 1", "all all-moved 1", "second ended 1",
        "all all-ended 1"}},
  };
  for (const Case& c : cases) {
    journal.clear();
    Rec* first = rec("first", c.firstClaims);
    Rec* second = rec("second", true);
    dispatcher()->addTargetedDelegate(first, -1, c.firstSwallows);
    dispatcher()->addTargetedDelegate(second, 0, false);
    dispatcher()->addStandardDelegate(rec("all"), 0);
    dispatcher()->touchDown(1, 10, 10);
    dispatcher()->touchMove(1, 20, 20);
    dispatcher()->touchUp(1, 20, 20);
    dispatcher()->touchMove(1, 30, 30);  // the finger is up: nothing
    EXPECT_EQ(journal, c.expected) << c.name;
    dispatcher()->removeAllDelegates();
  }
}

TEST_F(TouchTest, ChangesDuringADispatchApplyAfterIt) {
  Rec* adder = rec("adder", false);
  Rec* added = rec("added", false);
  Rec* doomed = rec("doomed", false);
  adder->onBegan = [&](Touch*) {
    dispatcher()->addTargetedDelegate(added, -10, false);
    dispatcher()->removeDelegate(doomed);
    adder->onBegan = nullptr;
  };
  dispatcher()->addTargetedDelegate(adder, 0, false);
  dispatcher()->addTargetedDelegate(doomed, 1, false);
  dispatcher()->touchDown(1, 0, 0);
  // The doomed delegate was due next but hears nothing once removed, while added, despite its
  // priority of -10, waits for the next touch.
  EXPECT_EQ(journal, (Lines{"adder began 1"}));
  journal.clear();
  dispatcher()->touchDown(2, 0, 0);
  EXPECT_EQ(journal, (Lines{"added began 2", "adder began 2"}));
  EXPECT_FALSE(dispatcher()->isRegistered(doomed));
}

TEST_F(TouchTest, ADelegateThatDeletesItselfLivesUntilTheDispatchEnds) {
  struct SelfDeleting : Rec {
    bool* destroyed;
    SelfDeleting(Lines* j, bool* d) : Rec(j, "self"), destroyed(d) {}
    ~SelfDeleting() override { *destroyed = true; }
  };
  bool destroyed = false;
  // Not made through rec(), because it drops its own reference below and the fixture would release
  // it a second time.
  auto* self = new SelfDeleting(&journal, &destroyed);
  self->onBegan = [&](Touch*) {
    dispatcher()->removeDelegate(self);
    self->release();  // its owner lets go of it inside its own handler
    EXPECT_FALSE(destroyed);
    // Uses the object after its owner's release, which works because the dispatcher keeps it until
    // the touch has been handled.
    self->journal->push_back("still here");
  };
  dispatcher()->addTargetedDelegate(self, 0, true);
  dispatcher()->addTargetedDelegate(rec("after"), 1, true);
  dispatcher()->touchDown(1, 0, 0);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(journal, (Lines{"self began 1", "still here"}));  // it claimed and swallowed
  // The claimer is gone and after was not asked, so the end of the touch adds no line.
  dispatcher()->touchUp(1, 0, 0);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(TouchTest, AnIgnoredTouchLeavesTheTargetedDelegates) {
  Rec* marker = rec("marker");
  marker->onBegan = [](Touch* t) { t->Ignore(); };
  dispatcher()->addTargetedDelegate(marker, -1, false);
  dispatcher()->addTargetedDelegate(rec("later"), 0, false);
  dispatcher()->addStandardDelegate(rec("all"), 0);
  dispatcher()->touchDown(1, 0, 0);
  dispatcher()->touchMove(1, 5, 5);
  dispatcher()->touchUp(1, 5, 5);
  // The marker claims the touch yet hears no more of it, and later is not asked at all. The
  // standard delegate misses the began but gets the move and the end.
  EXPECT_EQ(journal, (Lines{"marker began 1", "all all-moved 1", "all all-ended 1"}));
}

TEST_F(TouchTest, SeveralFingersAtOnce) {
  dispatcher()->addStandardDelegate(rec("all"), 0);
  int ids[] = {3, 8};
  float xs[] = {1, 2}, ys[] = {1, 2};
  dispatcher()->handleTouchesBegin(2, ids, xs, ys);
  EXPECT_EQ(dispatcher()->activeTouchCount(), 2u);
  dispatcher()->handleTouchesBegin(1, ids, xs, ys);  // already down: no second touch
  // Here ids + 1 is finger 8; finger 3 stays down until the cancel.
  dispatcher()->handleTouchesEnd(1, ids + 1, xs, ys);
  dispatcher()->handleTouchesCancel(1, ids, xs, ys);
  EXPECT_EQ(journal, (Lines{"all all-began 3 8", "all all-ended 8"}));  // standard cancel is not recorded
  EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
  for (int i = 0; i < 20; ++i) dispatcher()->touchDown(100 + i, 0, 0);
  EXPECT_EQ(dispatcher()->activeTouchCount(), TouchDispatcher::kMaxTouches);
}

TEST_F(TouchTest, LocationsComeInDrawingCoordinates) {
  struct Observer : eng::TouchDispatcherDelegate {
    Lines seen;
    void onTouch(float x, float y) override { seen.push_back(std::to_string(int(x)) + "," + std::to_string(int(y))); }
  } observer;
  Touch* got = nullptr;
  Rec* r = rec("r");
  r->onBegan = [&](Touch* t) {
    got = t;
    // Kept so that the touch can be read after the dispatch and after the finger is up.
    t->retain();
  };
  dispatcher()->setDelegate(&observer);
  dispatcher()->addTargetedDelegate(r, 0, true);
  dispatcher()->touchDown(1, 10, 300);  // screen y runs down from the top of a 320-high view
  dispatcher()->touchMove(1, 40, 280);
  ASSERT_NE(got, nullptr);
  // The y axis is flipped about the height of 320: 300 becomes 20 and 280 becomes 40, so the delta
  // is (40 - 10, 40 - 20) = (30, 20).
  EXPECT_EQ(got->getLocation(), eng::Point(40, 40));
  EXPECT_EQ(got->getPreviousLocation(), eng::Point(10, 20));
  EXPECT_EQ(got->getStartLocation(), eng::Point(10, 20));
  EXPECT_EQ(got->getDelta(), eng::Point(30, 20));
  got->modifyPoint(100, 200);
  EXPECT_EQ(got->getLocation(), eng::Point(100, 200));
  // Setting a point shifts the old current location, (40, 40), into the previous one, just as a
  // move does.
  EXPECT_EQ(got->getPreviousLocation(), eng::Point(40, 40));
  dispatcher()->touchUp(1, 40, 280);
  // Down, move and up are each reported, the last with the finger's own position and not the one
  // set by modifyPoint.
  EXPECT_EQ(observer.seen, (Lines{"10,20", "40,40", "40,40"}));
  // The observer is a local, so the dispatcher must let go of its address before it goes out of
  // scope.
  dispatcher()->setDelegate(nullptr);
  got->release();
}

TEST_F(TouchTest, SwallowingCanChangeDuringATouch) {
  eng::clearMessageBoxes();
  Rec* drag = rec("drag");
  dispatcher()->addTargetedDelegate(drag, -3, false);
  dispatcher()->addTargetedDelegate(rec("below"), 0, false);
  dispatcher()->touchDown(1, 0, 0);
  dispatcher()->setSwallowsTouches(true, drag);
  dispatcher()->touchMove(1, 1, 1);
  // The below delegate claimed the touch before the flag changed, yet gets no move: swallowing is
  // judged when the move arrives, not fixed at the began.
  EXPECT_EQ(journal, (Lines{"drag began 1", "below began 1", "drag moved 1"}));
  // A null delegate and one that is not registered are each reported with one message box, hence
  // the count of two.
  dispatcher()->setSwallowsTouches(true, nullptr);
  dispatcher()->setSwallowsTouches(true, rec("unregistered"));
  EXPECT_EQ(eng::shownMessageBoxes().size(), 2u);
}

}  // namespace
