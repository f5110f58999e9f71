/*
 * Sends taps through the touch dispatcher at a label whose text holds two links, and checks what
 * reaches the script and what falls through to a control beneath. The fixture sets up a scene, a
 * delegate with script handler 5 and the claiming control; addLabel puts the label on stage,
 * screenAt finds a code point on the screen and tap sends a down and an up. Results are read from
 * two recorders: the calls kept by the script engine and the events seen by the lower control.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontAgent.h"
#include "tests/pelFont/FontFixture.h"

namespace {

// A control under the label: it claims every touch that reaches it.
struct Below : eng::Object, eng::TouchDelegate {
  std::vector<std::string> seen;
  bool touchBegan(eng::Touch*) override {
    // Returning true claims the touch, which is why the matching end is delivered here as well.
    seen.push_back("began");
    return true;
  }
  void touchEnded(eng::Touch*) override { seen.push_back("ended"); }
};

// "ab" + link 7 "Go" + "cd" + link 8 "Far": code points 3-4 are G o, 9-11 are F a r.
const char kText[] = "ab#<linke>7,Go,p1</linke>cd#<linke>8,Far,p2</linke>";

class LinkTouch : public enginetest::EngineTest {
protected:
  // The font resources are installed before InstallFont asks for the font file, and the scene runs
  // for one step before a label is added to it.
  void SetUp() override {
    EngineTest::SetUp();
    fonttest::installFontResources();
    ASSERT_TRUE(PelFontAgent::shared()->InstallFont("sans", "font/dejavu.ttf"));
    engine = zortest::RecordingScriptEngine::install();
    scene = eng::Scene::create();
    director()->runWithScene(scene);
    step();
    delegate = PelFontDelegate::create();
    delegate->registerScriptTouchLinked(5);
    below = new Below;
    dispatcher()->addTargetedDelegate(below, 10, true);
  }
  // The dispatcher lets go of its delegates before below is released, so it cannot call a deleted
  // control. The agent is shared by the process: a global delegate left set would carry over into
  // the next test.
  void TearDown() override {
    dispatcher()->removeAllDelegates();
    below->release();
    delegate->release();
    PelFontAgent::shared()->setGlobalDelegate(nullptr);
    zortest::MemoryResources::uninstall();
    EngineTest::TearDown();
  }
  eng::TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
  // The returned pointer is not owned by the caller. The reference from Create is released once
  // the scene holds the label, so the pointer is good while the label stays in the scene. Passing
  // null for own leaves the label without a delegate of its own.
  LabelPelFont* addLabel(PelFontDelegate* own, bool touch = true) {
    LabelPelFont* l = LabelPelFont::Create("sans");
    l->SetFontSize(20);
    l->SetDelegate(own);
    l->setStrokerEnabled(false);
    l->setAnchorPoint(eng::Point(0, 0));
    l->setPosition(100, 100);
    l->SetText(kText);
    l->setTouchEnabled(touch);
    scene->addChild(l);
    l->release();
    return l;
  }
  // The screen point (y down) at the middle of the drawn code point.
  static eng::Point screenAt(LabelPelFont* l, int index) {
    const eng::Rect box = l->getFontSprite(index)->getBoundingBox();
    const eng::Point world = l->convertToWorldSpace(eng::Point(box.getMidX(), box.getMidY()));
    // World y grows upwards and screen y downwards on a view 320 high, so a world y of 110 becomes
    // 210 here.
    return eng::Point(world.x, 320 - world.y);
  }
  // Both halves use touch id 1, which ties the end to its beginning; no move is sent between them.
  void tap(eng::Point down, eng::Point up) {
    dispatcher()->touchDown(1, down.x, down.y);
    dispatcher()->touchUp(1, up.x, up.y);
  }
  zortest::RecordingScriptEngine* engine = nullptr;
  eng::Scene* scene = nullptr;
  PelFontDelegate* delegate = nullptr;
  Below* below = nullptr;
};

// The start decides whether the label claims the touch, the end decides which link is reported:
// down on index 3 is link 7, up on index 10 is link 8, and the script gets 8 with p2.
TEST_F(LinkTouch, ATouchEndingOnALinkReportsThatLinkOnce) {
  LabelPelFont* l = addLabel(delegate);
  const eng::Point end = screenAt(l, 10);
  tap(screenAt(l, 3), end);  // begins on Go, ends on Far
  EXPECT_TRUE(below->seen.empty());  // claimed and swallowed
  ASSERT_EQ(engine->calls.size(), 1u);
  EXPECT_EQ(engine->calls[0].handler, 5);
  ASSERT_EQ(engine->calls[0].args.size(), 4u);
  EXPECT_EQ(engine->calls[0].args[0], "F:" + std::to_string(end.x));
  EXPECT_EQ(engine->calls[0].args[1], "F:" + std::to_string(320 - end.y));  // world coordinates
  EXPECT_EQ(engine->calls[0].args[2], "S:8");
  EXPECT_EQ(engine->calls[0].args[3], "S:p2");
}

// A touch that starts on plain text is left to the control below even if it ends on a link. One
// that starts on a link stays claimed wherever it ends, so the control sees nothing although no
// link is reported.
TEST_F(LinkTouch, PlainTextAndTouchesEndingElsewhereReportNothing) {
  LabelPelFont* l = addLabel(delegate);
  tap(screenAt(l, 0), screenAt(l, 3));  // begins on plain text: not claimed
  EXPECT_EQ(below->seen, (std::vector<std::string>{"began", "ended"}));
  below->seen.clear();
  tap(screenAt(l, 3), eng::Point(400, 20));  // ends outside the label
  tap(screenAt(l, 3), screenAt(l, 7));      // ends on plain text
  EXPECT_TRUE(below->seen.empty());
  EXPECT_TRUE(engine->calls.empty());
}

// The label has no delegate of its own here. The global one carries script handler 5, yet that
// handler must not be called.
TEST_F(LinkTouch, AGlobalDelegateSwallowsLinkTouchesButReportsNothing) {
  PelFontAgent::shared()->setGlobalDelegate(delegate);
  LabelPelFont* l = addLabel(nullptr);
  tap(screenAt(l, 3), screenAt(l, 3));
  EXPECT_TRUE(below->seen.empty());
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(LinkTouch, RegistrationFollowsTheStageAndTheSwitch) {
  LabelPelFont* l = addLabel(delegate, false);
  EXPECT_FALSE(dispatcher()->isRegistered(l));
  l->setTouchEnabled(true);  // already on screen: tappable at once
  EXPECT_TRUE(dispatcher()->isRegistered(l));
  tap(screenAt(l, 3), screenAt(l, 4));
  ASSERT_EQ(engine->calls.size(), 1u);
  EXPECT_EQ(engine->calls[0].args[2], "S:7");
  l->setTouchEnabled(false);
  EXPECT_FALSE(dispatcher()->isRegistered(l));
  l->setTouchEnabled(true);
  // The scene holds the last reference, so without this retain removeFromParent would destroy the
  // label that is checked and added again below.
  l->retain();
  l->removeFromParent();
  EXPECT_FALSE(dispatcher()->isRegistered(l));
  scene->addChild(l);
  EXPECT_TRUE(dispatcher()->isRegistered(l));
  l->release();
}

// A link handler that takes the label off the stage, its last owner.
struct Destroying : PelFontDelegate {
  LabelPelFont* label = nullptr;
  int taps = 0;
  void onTouchLinked(const eng::Point& point, tagElementLinke* link) override {
    ++taps;
    // The removal comes first on purpose: the base method then still reads the link after its
    // label has gone, and the test checks that p1 arrives intact.
    label->removeFromParent();
    PelFontDelegate::onTouchLinked(point, link);
  }
};

TEST_F(LinkTouch, AHandlerMayDestroyTheLabel) {
  Destroying* destroying = new Destroying;
  destroying->registerScriptTouchLinked(6);
  destroying->label = addLabel(destroying);
  // Both points are computed before the tap starts. Afterwards the label pointer dangles, so the
  // checks look at the scene and the recorded calls instead.
  tap(screenAt(destroying->label, 3), screenAt(destroying->label, 3));
  EXPECT_EQ(destroying->taps, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  ASSERT_EQ(engine->calls.size(), 1u);
  EXPECT_EQ(engine->calls[0].args[3], "S:p1");
  destroying->release();
}

TEST_F(LinkTouch, TheHitTestFollowsLinkRuns) {
  LabelPelFont* l = addLabel(delegate);
  struct Case {
    int index;
    const char* id;
  } cases[] = {{0, nullptr}, {3, "7"}, {4, "7"}, {6, nullptr}, {9, "8"}, {11, "8"}};
  for (const Case& c : cases) {
    const eng::Rect box = l->getFontSprite(c.index)->getBoundingBox();
    // The hit test takes a point in the label's own space, so the sprite's box is used directly,
    // without the conversion to screen coordinates that tap needs.
    tagElementLinke* link = l->isTouchLinked(eng::Point(box.getMidX(), box.getMidY()));
    if (!c.id) {
      EXPECT_EQ(link, nullptr) << c.index;
    } else {
      ASSERT_NE(link, nullptr) << c.index;
      EXPECT_EQ(link->id, c.id) << c.index;
    }
  }
  EXPECT_EQ(l->isTouchLinked(eng::Point(-5, -5)), nullptr);
}

}  // namespace
