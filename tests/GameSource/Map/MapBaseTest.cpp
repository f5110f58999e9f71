// The map control: start values, scroll limits and edge glows, zoom about a fixed point, drags
// with their fling, pinches, taps on objects, the move-end event, the overlay and the stage.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/Map/MapBase.h"
#include "GameSource/Map/MapFixture.h"
#include "GameSource/Map/MapObject.h"
#include "GameSource/Map/MapScene.h"
#include "GameSource/Map/MapTile.h"
#include "GameUI/UiFixture.h"
#include "GameUI/GUILayer.h"
#include "engine/ActionInterval.h"
#include "engine/LayerGradient.h"

using namespace maptest;
using uitest::Lines;

namespace {

// Non-finite input for the setters and touches. One NaN that got into an offset would stay there,
// since further sums with it are NaN again.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

eng::Node* box(float w, float h) {
  eng::Node* n = eng::Node::create();
  n->setContentSize(eng::Size(w, h));
  return n;
}

// Stands in for a native tap handler. A call without an object is stored as -1, so it differs from
// no call at all, which leaves the list empty.
class TapRecorder : public eng::Object {
public:
  std::vector<int> ids;
  void hit(CMapObject* o) { ids.push_back(o ? o->GetID() : -1); }
};

// Copies the point first, so an argument with side effects runs once. The loop makes the two
// checks one statement.
#define EXPECT_POINT_NEAR(p, X, Y)    \
  do {                                \
    eng::Point p_ = (p);              \
    EXPECT_NEAR(p_.x, (X), 0.05);     \
    EXPECT_NEAR(p_.y, (Y), 0.05);     \
  } while (0)

class MapBaseTest : public MapTest {
protected:
  // A 2000 x 1500 map on the stage: zoom 0.7, offset (-440, -410).
  CMapBase* addMap(float w = 2000, float h = 1500) {
    CMapBase* m = eng::autoreleased(new CMapBase);
    // The start offset is the view size less the scaled map: 960 - 2000 x 0.7 = -440 and 640 -
    // 1500 x 0.7 = -410. These are also the lower scroll limits at this zoom, with 0 as the upper
    // one.
    EXPECT_TRUE(m->Init(box(w, h), nullptr));
    scene->addChild(m);
    script->calls.clear();  // the move-end of entering
    return m;
  }
  // The edges whose glow strip is fading now, as digits.
  static std::string lit(CMapBase* m) {
    // Digits are 0 right, 1 top, 2 left and 3 bottom. A strip remains a child after it has faded,
    // so its running fade action tells whether it was lit, not its presence.
    std::string out;
    for (int e = 0; e < 4; ++e) {
      eng::Node* strip = m->getChildByTag(CMapBase::kGlowTag + e);
      if (strip && strip->getActionByTag(CMapBase::kFadeTag)) out += char('0' + e);
    }
    return out;
  }
  // Takes the strips away together with their fades, so a glow from an earlier case is not counted
  // in the next.
  static void unlight(CMapBase* m) {
    for (int e = 0; e < 4; ++e) m->removeChildByTag(CMapBase::kGlowTag + e);
  }
  // Recorded script calls as text: the handler number, then the arguments in brackets, such as
  // 7(F:-240.000000,F:-220.000000).
  Lines calls() const { return uitest::scriptCalls(script); }
};

TEST_F(MapBaseTest, InitShowsTheTopRightCornerAtZoomPointSeven) {
  CMapBase* m = addMap();
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.7f);
  EXPECT_POINT_NEAR(m->getContentOffset(), -440, -410);
  EXPECT_EQ(m->getContentSize(), eng::Size(960, 640));
  EXPECT_EQ(m->getPosition(), eng::Point(0, 0));
  EXPECT_EQ(m->getAnchorPoint(), eng::Point(0, 0));
  CMapScene* container = m->getScene();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(m->getChildByTag(-1), container);
  // Below the glow strips, which have z order 0 and so are drawn over the map.
  EXPECT_EQ(container->getZOrder(), -1);
  EXPECT_EQ(container->getContentSize(), eng::Size(2000, 1500));
  EXPECT_EQ(container->getChildrenCount(), 1u);
  EXPECT_TRUE(m->isClippingToBounds());
  EXPECT_TRUE(m->isTouchEnabled());
  EXPECT_EQ(m->getTouchPriority(), 1);
  EXPECT_EQ(lit(m), "");
  // The map already has its container from addMap, and a second one is refused.
  EXPECT_FALSE(m->Init(box(10, 10), nullptr));  // once only

  CMapBase* other = eng::autoreleased(new CMapBase);
  EXPECT_FALSE(other->Init(nullptr, nullptr));
  EXPECT_FALSE(other->Init(box(10, 10), container));  // a scene that belongs to another map
}

TEST_F(MapBaseTest, FactoriesLoadTheImageOrTheTiles) {
  resources->files["map/world.png"] = solidPng(300, 200, {1, 2, 3});
  CMapBase* image = CMapBase::create("map/world.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getScene()->getContentSize(), eng::Size(300, 200));
  // Smaller than the view: the map sticks to the view's top-right corner.
  EXPECT_POINT_NEAR(image->getContentOffset(), 960 - 210, 640 - 140);
  // A missing file or a null name gives no map at all, not an empty one.
  EXPECT_EQ(CMapBase::create("map/none.png"), nullptr);
  EXPECT_EQ(CMapBase::create(nullptr), nullptr);

  description("map/tiles", "w=\"4\" h=\"4\" iw=\"4\" ih=\"4\" hcount=\"1\" vcount=\"1\" suffix=\"png\"");
  resources->files["map/tiles/0_0.png"] = solidPng(4, 4, {1, 2, 3});
  CMapBase* tiled = CMapBase::createWithTile("map/tiles");
  ASSERT_NE(tiled, nullptr);
  EXPECT_NE(dynamic_cast<CMapTile*>(tiled->getScene()->getChildren()[0]), nullptr);
  EXPECT_EQ(CMapBase::createWithTile("map/none"), nullptr);
}

TEST_F(MapBaseTest, OffsetsAreClampedAndLightTheEdgesTheyPass) {
  CMapBase* m = addMap();
  struct Case {
    float x, y;
    float cx, cy;
    const char* edges;
  } cases[] = {
      {-100, -100, -100, -100, ""},   {0, 0, 0, 0, ""},
      {-440, -410, -440, -410, ""},   {-500, -100, -440, -100, "0"},
      {-100, -500, -100, -410, "1"},  {30, -100, 0, -100, "2"},
      {-100, 5, -100, 0, "3"},        {10, -900, 0, -410, "12"},
      {-1000, 1000, -440, 0, "03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // Without this the fades of the previous case would still be running, as no time passes
    // between cases.
    unlight(m);
    m->setContentOffset(eng::Point(c.x, c.y), false);
    EXPECT_POINT_NEAR(m->getContentOffset(), c.cx, c.cy);
    EXPECT_EQ(lit(m), c.edges);
  }
}

TEST_F(MapBaseTest, GlowStripsLieAlongTheirEdges) {
  CMapBase* m = addMap();
  m->setBounceShow(eng::Color4B(255, 0, 0, 200), 20);
  // One offset can pass at most one edge in each direction, so it takes two calls to light the
  // four strips.
  m->setContentOffset(eng::Point(-1000, -1000), false);  // right and top
  m->setContentOffset(eng::Point(1000, 1000), false);    // left and bottom
  struct Strip {
    eng::Size size;
    eng::Point position, direction;
  } strips[] = {
      {{20, 640}, {940, 0}, {-10, 0}},
      {{960, 20}, {0, 620}, {0, -10}},
      {{20, 640}, {0, 0}, {10, 0}},
      {{960, 20}, {0, 0}, {0, 10}},
  };
  for (int e = 0; e < 4; ++e) {
    SCOPED_TRACE(e);
    auto* strip = dynamic_cast<eng::LayerGradient*>(m->getChildByTag(CMapBase::kGlowTag + e));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getZOrder(), 0);
    EXPECT_EQ(strip->getContentSize(), strips[e].size);
    EXPECT_EQ(strip->getPosition(), strips[e].position);
    EXPECT_EQ(strip->getVector(), strips[e].direction);
    EXPECT_EQ(strip->getStartColor(), eng::Color3B(255, 0, 0));
    EXPECT_EQ(strip->getStartOpacity(), 200);
    EXPECT_EQ(strip->getEndOpacity(), 0);
  }
  // A strip is made once and its fade restarts at full opacity.
  eng::Node* right = m->getChildByTag(CMapBase::kGlowTag);
  // Lets the fade get partly done, so that the return to 255 below can be told from an opacity
  // that never changed.
  step(1, 0.25f);
  EXPECT_LT(static_cast<eng::LayerGradient*>(right)->getOpacity(), 255);
  unsigned children = m->getChildrenCount();
  // Passes the right edge again. The strip found by its tag is used once more, which keeps the
  // child count steady.
  m->setContentOffset(eng::Point(-1000, -100), false);
  EXPECT_EQ(m->getChildByTag(CMapBase::kGlowTag), right);
  EXPECT_EQ(m->getChildrenCount(), children);
  EXPECT_EQ(static_cast<eng::LayerGradient*>(right)->getOpacity(), 255);
  step(3, 0.25f);
  EXPECT_EQ(static_cast<eng::LayerGradient*>(right)->getOpacity(), 0);
}

TEST_F(MapBaseTest, AMapSmallerThanTheViewSticksToTheTopRight) {
  // The offset has a single allowed value here: 960 - 350 = 610 and 640 - 210 = 430.
  CMapBase* m = addMap(500, 300);  // 350 x 210 at zoom 0.7
  for (eng::Point p : {eng::Point(0, 0), eng::Point(700, 500), eng::Point(-50, 900)}) {
    unlight(m);
    m->setContentOffset(p, false);
    EXPECT_POINT_NEAR(m->getContentOffset(), 610, 430);
    // Which edges light depends on the side the request came from, so the test asks for some glow
    // and no particular one.
    EXPECT_NE(lit(m), "");
  }
}

TEST_F(MapBaseTest, ZoomKeepsTheMapPointUnderTheViewCentre) {
  CMapBase* m = addMap();
  // The point under the centre is (480 + 440) / 0.7 = 1314.29 across and (320 + 410) / 0.7 =
  // 1042.86 up.
  m->setZoomScale(1.0f);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 1.0f);
  // (480, 320) showed map point (1314.29, 1042.86) at zoom 0.7 and still does.
  EXPECT_POINT_NEAR(m->getContentOffset(), 480 - 1314.2857f, 320 - 1042.857f);
  EXPECT_FLOAT_EQ(m->getScene()->getScale(), 1.0f);
  m->setZoomScale(5);  // clamped to the limits
  EXPECT_FLOAT_EQ(m->getZoomScale(), 1.0f);
  // Raised to the minimum of 0.5. Keeping the centre would ask for 480 - 657.14 = -177.14, but the
  // scaled map is 1000 wide and 960 - 1000 = -40 is the limit.
  m->setZoomScale(0.1f);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.5f);
  EXPECT_POINT_NEAR(m->getContentOffset(), -40, -110);  // clamped to the new limits
}

TEST_F(MapBaseTest, RefusesNonFiniteAndNonPositiveValues) {
  CMapBase* m = addMap();
  // Moves away from the start offset, so a fallback to the start value would show up as well.
  m->setContentOffset(eng::Point(-100, -100), false);
  for (float bad : {kNaN, kInf, -kInf}) {
    m->setZoomScale(bad);
    m->setZoomScaleInDuration(bad, 0.5f);
    m->setZoomScaleInDuration(0.9f, bad);
    m->setContentOffset(eng::Point(bad, 0), false);
    m->setContentOffset(eng::Point(0, bad), true);
    m->setContentOffsetInDuration(eng::Point(-1, -1), bad);
    m->setMinScale(bad);
    m->setMaxScale(bad);
  }
  // Zero and negative numbers are finite but useless as scales, so the limit setters turn them
  // down too.
  for (float bad : {0.0f, -1.0f}) {
    m->setMinScale(bad);
    m->setMaxScale(bad);
  }
  // Gives a wrongly started animation time to do its damage before the values are checked.
  step(4);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.7f);
  EXPECT_POINT_NEAR(m->getContentOffset(), -100, -100);
  EXPECT_FLOAT_EQ(m->getMinScale(), 0.5f);
  EXPECT_FLOAT_EQ(m->getMaxScale(), 1.0f);
}

TEST_F(MapBaseTest, NonFiniteTouchesNeitherScrollNorZoomAndTheFlingEnds) {
  CMapBase* m = addMap();
  m->setContentOffset(eng::Point(-200, -200), false);
  down(500, 300);
  move(490, 300);
  // Dropped without becoming the last touch position. Otherwise the next step would be measured
  // from NaN.
  move(kNaN, 300);
  move(kInf, kNaN);
  EXPECT_POINT_NEAR(m->getContentOffset(), -210, -200);
  move(485, 300);  // a step from the last good point
  EXPECT_POINT_NEAR(m->getContentOffset(), -215, -200);
  // The release point is not a number, yet the touch has to be let go and the fling has to run out
  // within these 60 frames.
  up(kNaN, kNaN);
  step(60, 1.0f / 60);
  EXPECT_FALSE(m->isDecelerating());
  EXPECT_TRUE(std::isfinite(m->getContentOffset().x));
  down(400, 300, 1);
  down(500, 300, 2);
  // With two fingers down this would enter the pinch distance and turn the zoom into NaN.
  move(kNaN, 300, 2);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.7f);
  up(400, 300, 1);
  up(500, 300, 2);
  EXPECT_EQ(m->heldTouches(), 0u);
}

TEST_F(MapBaseTest, LimitsDoNotChangeTheZoomAndTheSameZoomDoesNothing) {
  CMapBase* m = addMap();
  // The minimum is now above the current zoom of 0.7, which stays until somebody sets a zoom.
  m->setMinScale(0.8f);
  m->setMaxScale(2);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.7f);
  m->setContentOffset(eng::Point(50, 50), true);  // animated: may leave the limits
  step(2);
  EXPECT_POINT_NEAR(m->getContentOffset(), 50, 50);
  EXPECT_EQ(lit(m), "");
  // An equal value returns before the offset is touched. A real change would have clamped 50 back
  // to 0.
  m->setZoomScale(0.7f);  // unchanged: not even clamped back
  EXPECT_POINT_NEAR(m->getContentOffset(), 50, 50);
  m->setZoomScale(2);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 2.0f);
}

TEST_F(MapBaseTest, AnimatedZoomStepsThroughTheZoomSetter) {
  CMapBase* m = addMap();
  // Target scale first, then seconds. Four quarter-second steps cover the time, and the two extra
  // ones show that the zoom rests at its target.
  m->setZoomScaleInDuration(1.0f, 1.0f);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    step(1, 0.25f);
    seen.push_back(m->getZoomScale());
  }
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_GT(seen[1], 0.7f);
  EXPECT_LT(seen[1], 1.0f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // The same offset as for a direct jump to 1.0, so the small steps add up no visible drift from
  // the centre.
  EXPECT_POINT_NEAR(m->getContentOffset(), 480 - 1314.2857f, 320 - 1042.857f);

  m->setZoomScaleInDuration(0.5f, 0);  // no time: at once
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.5f);
  // The flag asks for an animation of built-in length, over after 0.2 seconds.
  m->setZoomScale(0.9f, true);
  step(1, 0.2f);
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.9f);
}

TEST_F(MapBaseTest, DragScrollsThenFlingsAndReportsTheMoveEnd) {
  CMapBase* m = addMap();
  m->RegisterControlHandle(MapEvent_MoveEnd, 7);
  // Leaves room on both sides, so neither the drag nor the fling runs into a limit.
  m->setContentOffset(eng::Point(-200, -200), false);
  down(500, 300);
  move(480, 290);
  EXPECT_TRUE(m->isTouchMoved());
  EXPECT_POINT_NEAR(m->getContentOffset(), -220, -210);
  move(470, 285);
  EXPECT_POINT_NEAR(m->getContentOffset(), -230, -215);
  up(470, 285);
  // The handler gets the offset plus the last finger step: -230 - 10 = -240 and -215 - 5 = -220.
  EXPECT_EQ(calls(), (Lines{"7(F:-240.000000,F:-220.000000)"}));  // one step ahead
  EXPECT_EQ(m->heldTouches(), 0u);
  EXPECT_FALSE(m->isDragging());
  // The fling: steps shrink by 0.95 a frame until both are within 1 point (45 frames).
  ASSERT_TRUE(m->isDecelerating());
  // After 44 frames the step across is 10 x 0.95^44 = 1.05, still above 1. One more frame brings
  // it to 0.99 and ends the fling.
  step(44, 1.0f / 60);
  EXPECT_TRUE(m->isDecelerating());
  step(1, 1.0f / 60);
  EXPECT_FALSE(m->isDecelerating());
  // The travelled way is the sum of 45 shrinking steps: 10 x (1 - 0.95^45) / 0.05 = 180.11, and
  // half of that for the step of 5.
  EXPECT_POINT_NEAR(m->getContentOffset(), -230 - 180.11f, -215 - 90.06f);
  EXPECT_EQ(lit(m), "");
}

TEST_F(MapBaseTest, MoveEndPassesTheMapFirstWithPassSelfAndAlsoOnEntering) {
  CMapBase* m = addMap();
  m->RegisterControlHandle(MapEvent_MoveEnd, 9, true);
  // Putting the map back on the stage sends the event anew, now with the handler in place; addMap
  // threw away the one from the first entering.
  m->removeFromParent();
  scene->addChild(m);
  EXPECT_EQ(calls(), (Lines{"9(" + zortest::RecordingScriptEngine::object(m) + ",F:-440.000000,F:-410.000000)"}));
  TapRecorder native;
  // Takes the place of script handler 9 for this event, so afterwards neither of the two hears of
  // a move end.
  m->RegisterControlHandle(MapEvent_MoveEnd, &native, &TapRecorder::hit);
  script->calls.clear();
  down(500, 300);
  move(450, 300);
  up(450, 300);
  EXPECT_TRUE(script->calls.empty());  // a native move-end handler is never called
  EXPECT_TRUE(native.ids.empty());
}

TEST_F(MapBaseTest, AFlingThatReachesAnEdgeStopsThereAndLightsIt) {
  CMapBase* m = addMap();
  m->setContentOffset(eng::Point(-200, -200), false);
  down(500, 300);
  move(560, 300);
  up(560, 300);
  EXPECT_POINT_NEAR(m->getContentOffset(), -140, -200);
  // From -140 the frames lead to -80, then -23, then 31.15, which is clamped to 0.
  step(3, 1.0f / 60);  // 60, 57, 54.15: the third passes the left edge
  EXPECT_FALSE(m->isDecelerating());
  EXPECT_POINT_NEAR(m->getContentOffset(), 0, -200);
  EXPECT_EQ(lit(m), "2");
}

TEST_F(MapBaseTest, ANewDragStopsTheFling) {
  CMapBase* m = addMap();
  m->setContentOffset(eng::Point(-200, -200), false);
  down(500, 300);
  move(490, 300);
  up(490, 300);
  step(1, 1.0f / 60);
  down(600, 300);
  // The fling looks at the held touch in its frame update, so it gets one frame before the check.
  step(1, 1.0f / 60);
  EXPECT_FALSE(m->isDecelerating());
  eng::Point held = m->getContentOffset();
  step(3, 1.0f / 60);
  EXPECT_EQ(m->getContentOffset(), held);
  up(600, 300);
}

TEST_F(MapBaseTest, TheOverlayFadesOutWhileDraggingAndBackAfter) {
  CMapBase* m = addMap();
  CGUILayer* overlay = CGUILayer::create();
  m->setGUINode(overlay, 5);
  EXPECT_EQ(m->getChildByTag(CMapBase::kGUITag), overlay);
  EXPECT_EQ(overlay->getZOrder(), 5);
  down(500, 300);
  move(490, 300);
  EXPECT_TRUE(m->isGUIHidden());
  // A single step of one second is longer than the fade.
  step(1, 1.0f);
  EXPECT_EQ(overlay->getOpacity(), 0);
  // A further move in the same drag must not disturb the hidden state; the release then brings the
  // overlay back.
  move(480, 300);
  up(480, 300);
  EXPECT_FALSE(m->isGUIHidden());
  step(1, 1.0f);
  EXPECT_EQ(overlay->getOpacity(), 255);
  // A tap neither hides nor shows it.
  down(300, 300);
  up(300, 300);
  // The opacity would be 255 either way, so the test looks for a fade action instead.
  EXPECT_FALSE(overlay->getActionByTag(CMapBase::kFadeTag));
}

TEST_F(MapBaseTest, OverlayReplacementAndHidingWithoutOne) {
  CMapBase* m = addMap();
  // The mark is kept for later: it gives ShowGUI at the end of the test something to undo.
  m->HideGUI();  // no overlay yet: only marked
  EXPECT_TRUE(m->isGUIHidden());
  CGUILayer* first = CGUILayer::create();
  m->setGUINode(first);
  m->setGUINode(first, 2);  // the same one again is kept, not freed
  EXPECT_EQ(m->getChildByTag(CMapBase::kGUITag), first);
  EXPECT_EQ(first->getZOrder(), 2);
  CGUILayer* second = CGUILayer::create();
  // Holds the first overlay beyond its removal, so its parent and actions can still be read.
  eng::Retained keep(first);
  // Five seconds long and no step follows, so the action can vanish only through the cleanup.
  first->runAction(eng::FadeOut::create(5));
  m->setGUINode(second);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(first->numberOfRunningActions(), 0u);  // removed with cleanup
  // Null is ignored and does not take the present overlay away.
  m->setGUINode(nullptr);
  EXPECT_EQ(m->getChildByTag(CMapBase::kGUITag), second);
  m->ShowGUI();  // fades in the overlay there is now
  EXPECT_NE(second->getActionByTag(CMapBase::kFadeTag), nullptr);
}

TEST_F(MapBaseTest, ScreensBecomeTheOverlay) {
  CMapBase* m = addMap();
  resources->files["ui/hud.json"] = R"({"ProjectInfo": {"Name": "Hud", "Width": 960, "Height": 640}, "Elements": []})";
  m->setGUIScheme("ui/hud.json", 2);
  auto* hud = dynamic_cast<CGameScheme*>(m->getChildByTag(CMapBase::kGUITag));
  ASSERT_NE(hud, nullptr);
  EXPECT_STREQ(hud->getName(), "Hud");
  EXPECT_EQ(hud->getZOrder(), 2);
  // A screen that fails to load, or a null name, leaves the old overlay in place.
  m->setGUIScheme("ui/missing.json");
  m->setGUIScheme(static_cast<const char*>(nullptr));
  EXPECT_EQ(m->getChildByTag(CMapBase::kGUITag), hud);
  CGameScheme* wrapped = CGameScheme::createSchemeWhitNode(eng::Node::create(), "wrap");
  m->setGUIScheme(wrapped);
  EXPECT_EQ(m->getChildByTag(CMapBase::kGUITag), wrapped);
  EXPECT_EQ(hud->getParent(), nullptr);
}

TEST_F(MapBaseTest, TapsFindTheFirstRegisteredVisibleObject) {
  CMapBase* m = addMap();
  m->setZoomScale(1.0f);
  // At zoom 1 the centre (1000, 750) lands on (1000 - 520, 750 - 430) = (480, 320), so object
  // positions can be read as distances from there.
  m->setContentOffset(eng::Point(-520, -430), false);  // map centre at the view centre
  TapRecorder native;
  m->RegisterControlHandle(MapEvent_ObjectChicked, &native, &TapRecorder::hit);
  // Registered first and lying across the centre, so it would win the taps there if hidden objects
  // were not skipped.
  CMapObject* hidden = m->createObject(5, eng::Point(0, 0), box(40, 40), nullptr, nullptr);
  m->createObject(3, eng::Point(10, 0), box(40, 40), nullptr, nullptr);
  m->createObject(1, eng::Point(-10, 0), box(40, 40), nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  hidden->setVisible(false);
  struct Case {
    float x, y;
    int id;
  } cases[] = {{480, 320, 3}, {455, 320, 1}, {505, 320, 3}, {480, 345, -2}};
  for (const Case& c : cases) {
    native.ids.clear();
    down(c.x, c.y);
    up(c.x, c.y);
    EXPECT_EQ(native.ids, c.id == -2 ? std::vector<int>{} : std::vector<int>{c.id}) << c.x << "," << c.y;
  }
  m->RegisterControlHandle(MapEvent_ObjectChicked, 4);
  script->calls.clear();
  down(480, 320);
  up(480, 320);
  down(100, 100);
  up(100, 100);
  // The script handler is also told of a tap on nothing, with a null object, whereas the native
  // one above was not called for it.
  EXPECT_EQ(calls(), (Lines{"4(" + zortest::RecordingScriptEngine::object(m->getObject(3)) + ")", "4(O:null)"}));
}

TEST_F(MapBaseTest, ObjectsAreRegisteredByIdInInsertionOrder) {
  CMapBase* m = addMap();
  // The position counts from the middle of the 2000 x 1500 map: (1000 + 100, 750 - 50).
  CMapObject* a = m->createObject(2, eng::Point(100, -50), box(30, 20), nullptr, nullptr, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getPosition(), eng::Point(1100, 700));  // from the map's centre
  EXPECT_EQ(a->getContentSize(), eng::Size(30, 20));
  EXPECT_EQ(a->getZOrder(), 4);
  EXPECT_EQ(a->getParent(), m->getScene());
  EXPECT_EQ(m->createObject(2, eng::Point(0, 0), box(1, 1), nullptr, nullptr), nullptr);  // id in use
  EXPECT_EQ(m->createObject(6, eng::Point(0, 0), static_cast<eng::Node*>(nullptr), nullptr, nullptr), nullptr);
  EXPECT_EQ(m->createObject(6, 0, 0, "", "", ""), nullptr);
  EXPECT_EQ(m->createObject(6, eng::Point(0, 0), static_cast<const char*>(nullptr), nullptr, nullptr), nullptr);
  m->createObject(1, eng::Point(0, 0), box(1, 1), nullptr, nullptr);
  m->createObject(9, eng::Point(0, 0), box(1, 1), nullptr, nullptr);
  m->removeObjectForId(2);
  // An unknown id is ignored.
  m->removeObjectForId(77);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(m->getObject(2), nullptr);
  // The freed id may be used again, but the new object goes to the end of the order, not to its
  // old place.
  m->createObject(2, eng::Point(0, 0), box(1, 1), nullptr, nullptr);
  std::vector<int> order;
  for (CMapObject* o : m->getObjects()) order.push_back(o->GetID());
  EXPECT_EQ(order, (std::vector<int>{1, 9, 2}));
}

TEST_F(MapBaseTest, RemoveAllObjectEmptiesTheWholeContainer) {
  CMapBase* m = addMap();
  m->createObject(1, eng::Point(0, 0), box(1, 1), nullptr, nullptr);
  m->AddNodeWithOutClick(box(5, 5), 2);
  m->AddNodeWithOutClick(nullptr);
  eng::Node* ui = box(5, 5);
  m->AddUINodeToScene(ui);
  // The map picture, the object, the plain node and the UI node. The null node adds nothing.
  EXPECT_EQ(m->getScene()->getChildrenCount(), 4u);
  // The scale is 1 + (1 - zoom) x map width / view width, here 1 + 0.3 x 2000 / 960 = 1.625.
  EXPECT_FLOAT_EQ(ui->getScale(), 1 + 0.3f * 2000 / 960);
  m->removeAllObject();
  // The picture of the map goes too, not just what was added to it.
  EXPECT_EQ(m->getScene()->getChildrenCount(), 0u);
  EXPECT_EQ(m->getScene()->getUINodeCount(), 0u);
  EXPECT_EQ(m->getObject(1), nullptr);
}

TEST_F(MapBaseTest, UINodesFollowTheZoom) {
  CMapBase* m = addMap();
  eng::Node* ui = box(5, 5);
  m->AddUINodeToScene(ui, 3);
  m->setZoomScale(0.5f);
  // UI nodes grow as the map shrinks: 1 + 0.5 x 2000 / 960 = 2.04, and exactly 1 at full zoom.
  EXPECT_FLOAT_EQ(ui->getScale(), 1 + 0.5f * 2000 / 960);
  m->setZoomScale(1.0f);
  EXPECT_FLOAT_EQ(ui->getScale(), 1);
}

TEST_F(MapBaseTest, ScreenRectanglesAndFocusUseContainerCoordinates) {
  CMapBase* m = addMap();
  eng::Node* n = box(40, 20);
  n->setPosition(1000, 750);
  // Position plus offset, less half the node's size. The zoom of 0.7 does not enter, so this gives
  // (540, 330) with the full 40 x 20.
  EXPECT_EQ(m->GetMapObjectRectToScreen(n), eng::Rect(1000 - 440 - 20, 750 - 410 - 10, 40, 20));  // no zoom
  EXPECT_EQ(m->GetMapObjectRectToScreen(nullptr), eng::Rect(0, 0, 0, 0));
  struct Case {
    eng::Point p, offset;
  } cases[] = {
      {{1000, 750}, {-220, -205}},
      {{0, 0}, {0, 0}},
      {{2000, 1500}, {-440, -410}},
      {{100, 1400}, {0, -410}},
  };
  for (const Case& c : cases) {
    m->FocusPosition(c.p, false);
    EXPECT_POINT_NEAR(m->getContentOffset(), c.offset.x, c.offset.y);
  }
  CMapObject* o = m->createObject(1, eng::Point(0, 0), box(10, 10), nullptr, nullptr);
  m->FocusObject(o);  // animated by default
  // Still the offset of the last case, since the animation has not had a frame yet.
  EXPECT_POINT_NEAR(m->getContentOffset(), 0, -410);
  step(1, 0.2f);
  EXPECT_POINT_NEAR(m->getContentOffset(), -220, -205);
  m->FocusObject(nullptr);
}

TEST_F(MapBaseTest, PinchZoomsAboutItsStartingMidpoint) {
  CMapBase* m = addMap();
  // The fingers start 160 apart around (480, 320). That distance and the zoom of 0.7 are the base
  // for the whole pinch.
  down(400, 320, 1);
  down(560, 320, 2);
  EXPECT_EQ(m->heldTouches(), 2u);
  EXPECT_FALSE(m->isDragging());
  move(640, 320, 2);  // 240 / 160 x 0.7, clamped to 1
  EXPECT_FLOAT_EQ(m->getZoomScale(), 1.0f);
  // Measured against the start and not against the clamped 1.0, so going back inside the limits
  // takes effect at once.
  move(600, 320, 2);  // 200 / 160 x 0.7
  EXPECT_NEAR(m->getZoomScale(), 0.875f, 1e-5);
  // The fixed point stays at the starting midpoint, although the midpoint of the fingers has moved
  // to (500, 320).
  EXPECT_POINT_NEAR(m->getContentOffset(), 480 - 1314.2857f * 0.875f, 320 - 1042.857f * 0.875f);
  // A scripted zoom keeps the pinch midpoint until the next one-finger touch.
  up(400, 320, 1);
  eng::Point before = m->getContentOffset();
  // A drag of the remaining finger would make the map jump, as it was part of the zoom until now.
  move(700, 320, 2);  // the finger left over does not drag
  EXPECT_EQ(m->getContentOffset(), before);
  EXPECT_FALSE(m->isTouchMoved());
  m->RegisterControlHandle(MapEvent_ObjectChicked, 4);
  script->calls.clear();
  up(700, 320, 2);  // the last finger of a pinch taps
  EXPECT_EQ(calls(), (Lines{"4(O:null)"}));
  m->setZoomScale(0.7f);
  // Back at zoom 0.7 about the same midpoint, the map returns to where it began.
  EXPECT_POINT_NEAR(m->getContentOffset(), -440, -410);
}

TEST_F(MapBaseTest, APinchFromOneSpotTakesItsFirstDistanceAsTheBase) {
  CMapBase* m = addMap();
  down(480, 320, 1);
  down(480, 320, 2);
  // The starting distance is 0, so this first real one, 80, becomes the base and the zoom waits
  // for the next move.
  move(560, 320, 2);  // no ratio yet: nothing divides by zero
  EXPECT_FLOAT_EQ(m->getZoomScale(), 0.7f);
  EXPECT_TRUE(std::isfinite(m->getContentOffset().x));
  // 120 / 80 x 0.7 = 1.05, clamped to 1.
  move(600, 320, 2);  // 120 / 80
  EXPECT_FLOAT_EQ(m->getZoomScale(), 1.0f);
  up(480, 320, 1);
  up(600, 320, 2);
}

TEST_F(MapBaseTest, TouchesBeyondTheRulesAreRefused) {
  CMapBase* m = addMap();
  // A second finger after the drag has moved.
  down(500, 300, 1);
  move(490, 300, 1);
  down(600, 300, 2);
  EXPECT_EQ(m->heldTouches(), 1u);
  up(490, 300, 1);
  // The release of a finger that was refused has to pass without effect.
  up(600, 300, 2);
  // Three are held (moves do nothing), a fourth is refused.
  for (int id = 1; id <= 4; ++id) down(100.0f * id, 300, id);
  EXPECT_EQ(m->heldTouches(), 3u);
  float zoom = m->getZoomScale();
  // These two moves would change a pinch distance, so an unchanged zoom shows that three fingers
  // do not pinch.
  move(50, 300, 1);
  move(900, 300, 3);
  EXPECT_FLOAT_EQ(m->getZoomScale(), zoom);
  for (int id = 1; id <= 4; ++id) up(100.0f * id, 300, id);
  EXPECT_EQ(m->heldTouches(), 0u);
}

TEST_F(MapBaseTest, ADragThatLeavesTheViewStopsScrollingButStillFlings) {
  CMapBase* m = addMap();
  m->setContentOffset(eng::Point(-200, -200), false);
  // Screen position 300 is still on the map, while 50 now lies left of it.
  m->setPosition(100, 0);  // the view's left 100 points are off the map control
  down(300, 300);
  move(290, 300);
  move(50, 300);  // outside: no scroll
  EXPECT_POINT_NEAR(m->getContentOffset(), -210, -200);
  EXPECT_TRUE(m->isTouchMoved());
  up(50, 300);
  EXPECT_TRUE(m->isDecelerating());
  // The step from 290 to 50 was not taken over. The fling runs on with the last step made inside,
  // which was -10.
  EXPECT_POINT_NEAR(m->getScrollDistance(), -10, 0);
  down(50, 300, 2);  // a touch outside the view is refused
  EXPECT_EQ(m->heldTouches(), 0u);
  up(50, 300, 2);
}

TEST_F(MapBaseTest, CancelledTouchesNeitherTapNorFling) {
  CMapBase* m = addMap();
  m->RegisterControlHandle(MapEvent_ObjectChicked, 4);
  m->RegisterControlHandle(MapEvent_MoveEnd, 5);
  script->calls.clear();
  down(300, 300);
  cancel(300, 300);
  down(300, 300);
  move(280, 300);
  cancel(280, 300);
  // Neither the cancelled tap nor the cancelled drag reaches a handler.
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(m->isDecelerating());
  EXPECT_EQ(m->heldTouches(), 0u);
  EXPECT_FALSE(m->isTouchMoved());
}

TEST_F(MapBaseTest, LeavingTheStageMidGestureLeavesTheMapUsable) {
  CMapBase* m = addMap();
  // Removal from the scene drops the parent's reference, and the test goes on using the map.
  eng::Retained keep(m);
  m->createObject(1, eng::Point(0, 0), box(10, 10), nullptr, nullptr);
  m->setContentOffset(eng::Point(-200, -200), false);
  down(500, 300);
  move(480, 300);
  m->removeFromParent();
  EXPECT_EQ(m->heldTouches(), 0u);
  EXPECT_FALSE(m->isTouchMoved());
  EXPECT_EQ(m->getObject(1), nullptr);  // the table is emptied; the object stays drawn
  EXPECT_EQ(m->getScene()->getChildrenCount(), 2u);
  // The map gave up this touch when it left, so the late release finds nothing to end.
  up(480, 300);
  scene->addChild(m);
  down(500, 300, 2);
  move(450, 300, 2);
  // The first drag had brought the offset to -220, and this one adds -50. The forgotten touch
  // would otherwise have made this a pinch.
  EXPECT_POINT_NEAR(m->getContentOffset(), -270, -200);
  up(450, 300, 2);
  // A fling is dropped when the map leaves.
  ASSERT_TRUE(m->isDecelerating());
  m->removeFromParent();
  EXPECT_FALSE(m->isDecelerating());
  eng::Point at = m->getContentOffset();
  scene->addChild(m);
  // Being back on the stage must not revive the old fling.
  step(5, 1.0f / 60);
  EXPECT_EQ(m->getContentOffset(), at);
}

TEST_F(MapBaseTest, ADragEndedByACancelOrByLeavingShowsTheOverlayAgain) {
  // Leaving with cleanup also ends the overlay's running actions and leaving without does not. The
  // overlay has to come back in both cases.
  enum End { Cancel, Leave, LeaveWithCleanup };
  for (End end : {Cancel, Leave, LeaveWithCleanup}) {
    SCOPED_TRACE(end);
    CMapBase* m = addMap();
    eng::Retained keep(m);
    CGUILayer* overlay = CGUILayer::create();
    m->setGUINode(overlay);
    down(500, 300);
    move(480, 300);
    // Finishes the fade-out, so the way back to 255 is a real change.
    step(1, 1.0f);
    ASSERT_EQ(overlay->getOpacity(), 0);
    if (end == Cancel) {
      cancel(480, 300);
    } else {
      m->removeFromParentAndCleanup(end == LeaveWithCleanup);
      up(480, 300);
      scene->addChild(m);
    }
    EXPECT_FALSE(m->isGUIHidden());
    step(1, 1.0f);
    EXPECT_EQ(overlay->getOpacity(), 255);
    // Otherwise this map would still be on the stage in the next round and could take that round's
    // touches.
    m->removeFromParent();
  }
}

TEST_F(MapBaseTest, HandlersMayDestroyTheMap) {
  CMapBase* m = addMap();
  m->RegisterControlHandle(MapEvent_ObjectChicked, 4);
  m->RegisterControlHandle(MapEvent_MoveEnd, 5);
  // The map is taken off the stage from within its own tap event, while its touch code is still
  // running.
  script->onFunction = [&](int) { m->removeFromParent(); };
  // Without this the pool would hold another reference and the removal would not destroy the map.
  eng::ReleasePool::current().drain();  // the stage holds the map alone
  down(300, 300);
  up(300, 300);
  // The map is gone by now, so the pointer is cleared before anything can use it.
  EXPECT_EQ(m = nullptr, nullptr);
  // The tap handler ran once, and no move-end call followed from the destroyed map.
  EXPECT_EQ(calls(), (Lines{"4(O:null)"}));
}

// ---- drawing

class MapDrawTest : public MapTest {};

TEST_F(MapDrawTest, ATiledMapScrollsAndZoomsOnScreen) {
  // 2 x 2 tiles of 1000 x 750: red, green / yellow, white.
  description("w", "w=\"2000\" h=\"1500\" iw=\"1000\" ih=\"750\" hcount=\"2\" vcount=\"2\" suffix=\"png\"");
  // Tile names are row, then column, counted from the top left: 0_1 appears to the right of 0_0,
  // and 1_0 below it.
  resources->files["w/0_0.png"] = solidPng(1000, 750, {255, 0, 0});
  resources->files["w/0_1.png"] = solidPng(1000, 750, {0, 255, 0});
  resources->files["w/1_0.png"] = solidPng(1000, 750, {255, 255, 0});
  resources->files["w/1_1.png"] = solidPng(1000, 750, {255, 255, 255});
  CMapBase* m = CMapBase::createWithTile("w");
  ASSERT_NE(m, nullptr);
  m->setBounceShow(eng::Color4B(0, 0, 0, 0), 0);  // no glow in the pictures
  scene->addChild(m);
  // Zoom 0.7, top-right corner: the map's middle (1000, 750) is at (260, 115).
  enginetest::Frame f = render();
  // The four samples lie 10 to 15 points from the place where the tiles meet, one in each tile.
  EXPECT_PIXEL(f, 250, 130, 255, 0, 0);
  EXPECT_PIXEL(f, 270, 130, 0, 255, 0);
  EXPECT_PIXEL(f, 250, 100, 255, 255, 0);
  EXPECT_PIXEL(f, 270, 100, 255, 255, 255);
  EXPECT_PIXEL(f, 950, 630, 0, 255, 0);
  m->setZoomScale(0.5f);
  // The tiles now meet at (1000 x 0.5, 750 x 0.5) = (500, 375), and the samples below sit 10
  // points off it in both directions.
  m->setContentOffset(eng::Point(0, 0), false);  // bottom-left corner, map 1000 x 750 on screen
  f = render();
  EXPECT_PIXEL(f, 490, 385, 255, 0, 0);
  EXPECT_PIXEL(f, 510, 385, 0, 255, 0);
  EXPECT_PIXEL(f, 490, 365, 255, 255, 0);
  EXPECT_PIXEL(f, 510, 365, 255, 255, 255);
}

}  // namespace
