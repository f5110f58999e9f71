// Map objects (state pictures, layout, replacing pictures) and the map scene's UI nodes.
#include <gtest/gtest.h>
#include "GameSource/Map/MapFixture.h"
#include "GameSource/Map/MapObject.h"
#include "GameSource/Map/MapScene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "support/VisibleRect.h"

using namespace maptest;

namespace {

// A sized node with nothing to draw, since these tests read only positions, sizes, visibility and
// parents. It starts without a parent, which a picture must have to be accepted by a map object.
eng::Node* box(float w, float h) {
  eng::Node* n = eng::Node::create();
  n->setContentSize(eng::Size(w, h));
  return n;
}

// Which pictures are shown, as "n", "s", "d" letters.
std::string shown(const CMapObject* o) {
  // A state without a picture gives a null node, so each getter is tested before its visibility.
  // The letters come in a fixed order, so two pictures visible at once would give "ns" or "nd" and
  // fail against a single letter.
  std::string out;
  if (o->getNormalNode() && o->getNormalNode()->isVisible()) out += "n";
  if (o->getSelectedNode() && o->getSelectedNode()->isVisible()) out += "s";
  if (o->getDisabledNode() && o->getDisabledNode()->isVisible()) out += "d";
  return out;
}

class MapObjectTest : public MapTest {
protected:
  void TearDown() override {
    // The cache is shared by the whole process, so a frame named here would still be found by a
    // later test. It is emptied before the base class purges the textures and takes the render
    // fixture down.
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    MapTest::TearDown();
  }
};

TEST_F(MapObjectTest, ShowsThePictureOfItsState) {
  // The two flags say which optional pictures exist. Without a disabled picture the normal one
  // stays up when the object is disabled, and a selected picture is never shown in either state.
  struct Case {
    const char* name;
    bool selected, disabled;
    const char* enabledShows;
    const char* disabledShows;
  } cases[] = {
      {"normal only", false, false, "n", "n"},
      {"with a disabled picture", false, true, "n", "d"},
      {"with a selected picture (never selected)", true, false, "n", "n"},
      {"all three", true, true, "n", "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes new boxes, because a picture that already hangs in an earlier object would
    // be refused.
    CMapObject* o = CMapObject::createObject(3, box(10, 10), c.selected ? box(10, 10) : nullptr,
                                             c.disabled ? box(10, 10) : nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetID(), 3);
    EXPECT_TRUE(o->isEnable());
    EXPECT_EQ(shown(o), c.enabledShows);
    o->setEnable(false);
    EXPECT_FALSE(o->isEnable());
    EXPECT_EQ(shown(o), c.disabledShows);
    // Enabling again must bring back the first picture, so the switch has to work in both
    // directions.
    o->setEnable(true);
    EXPECT_EQ(shown(o), c.enabledShows);
  }
}

// The shared box takes the largest width and the largest height separately: 40 from the selected
// picture and 50 from the disabled one. Its centre, (20, 25), becomes the position of all three,
// though no picture measures 40 x 50.
TEST_F(MapObjectTest, InitCentresEveryPictureInTheLargestBox) {
  eng::Node *normal = box(20, 10), *selected = box(40, 30), *disabled = box(8, 50);
  CMapObject* o = CMapObject::createObject(1, normal, selected, disabled);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->getAnchorPoint(), eng::Point(0.5f, 0.5f));
  EXPECT_EQ(o->getChildrenCount(), 3u);
  for (eng::Node* n : {normal, selected, disabled}) {
    EXPECT_EQ(n->getParent(), o);
    EXPECT_EQ(n->getPosition(), eng::Point(20, 25));
  }
  EXPECT_EQ(o->getContentSize(), eng::Size(0, 0));  // the map control sizes it
}

TEST_F(MapObjectTest, InitRefusesMissingOrTakenPictures) {
  eng::Node* parent = eng::Node::create();
  eng::Node* taken = box(5, 5);
  parent->addChild(taken);
  eng::Node* twice = box(5, 5);
  // Only the normal picture is required, but every picture given must be free: no parent yet, and
  // not used for two states at once.
  struct Case {
    const char* name;
    eng::Node *normal, *selected, *disabled;
  } cases[] = {
      {"no normal picture", nullptr, box(5, 5), box(5, 5)},
      {"normal has a parent", taken, nullptr, nullptr},
      {"disabled has a parent", box(5, 5), nullptr, taken},
      {"one node twice", twice, twice, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CMapObject::createObject(1, c.normal, c.selected, c.disabled), nullptr);
  }
  // A refusal must leave the nodes as they were: the taken one stays with its parent, and the
  // doubled one is not left half attached.
  EXPECT_EQ(taken->getParent(), parent);
  EXPECT_EQ(twice->getParent(), nullptr);
}

TEST_F(MapObjectTest, FrameNamesBecomeSprites) {
  eng::Texture2D* texture = enginetest::texelTexture(2, 2, std::vector<eng::Color4B>(4, eng::Color4B(1, 2, 3, 255)));
  eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 2, 2)),
                                                  "flag.png");
  // An empty name and a null name both mean that the state has no picture, so a single child is
  // made.
  CMapObject* o = CMapObject::createObject(4, "flag.png", "", nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_NE(dynamic_cast<eng::Sprite*>(o->getNormalNode()), nullptr);
  EXPECT_EQ(o->getSelectedNode(), nullptr);
  EXPECT_EQ(o->getChildrenCount(), 1u);
  // The two good names do not help: an unknown frame for the normal state refuses the whole
  // object.
  EXPECT_EQ(CMapObject::createObject(4, "missing.png", "flag.png", "flag.png"), nullptr);
  // The cast picks the overload that takes names; a bare nullptr would fit the one that takes
  // nodes as well.
  EXPECT_EQ(CMapObject::createObject(4, static_cast<const char*>(nullptr), nullptr, nullptr), nullptr);

  o->ModifyStateNode("flag.png", "missing.png", "flag.png");  // one name names nothing
  EXPECT_EQ(o->getChildrenCount(), 1u);
  // With three known names all the pictures are replaced together, and the object goes from one
  // child to three.
  o->ModifyStateNode("flag.png", "flag.png", "flag.png");
  EXPECT_EQ(o->getChildrenCount(), 3u);
}

// Unlike creation, which centres all pictures in one final box, replacing them centres each in the
// box as grown so far, so the order normal, selected, disabled matters to the positions.
TEST_F(MapObjectTest, ModifyStateNodeGrowsTheBoxStepByStep) {
  eng::Node* oldNormal = box(4, 4);
  CMapObject* o = CMapObject::createObject(1, oldNormal, box(4, 4), nullptr);
  // The object lets go of its old picture when it is replaced, so the test holds it to be able to
  // read its parent afterwards.
  eng::Retained keep(oldNormal);
  eng::Node *normal = box(10, 10), *selected = box(30, 20), *disabled = box(20, 40);
  o->ModifyStateNode(normal, selected, disabled);
  EXPECT_EQ(oldNormal->getParent(), nullptr);
  EXPECT_EQ(o->getChildrenCount(), 3u);
  // The content size is the normal picture's alone; the larger pictures that follow do not change
  // it.
  EXPECT_EQ(o->getContentSize(), eng::Size(10, 10));
  EXPECT_EQ(normal->getPosition(), eng::Point(5, 5));
  // The box grows from 10 x 10 to 30 x 20 here, so the centre is (15, 10). The disabled picture,
  // 20 x 40, then raises only the height, to 40, which puts its centre at (15, 20).
  EXPECT_EQ(selected->getPosition(), eng::Point(15, 10));
  EXPECT_EQ(disabled->getPosition(), eng::Point(15, 20));
  EXPECT_EQ(shown(o), "n");
  o->setEnable(false);
  EXPECT_EQ(shown(o), "d");
}

TEST_F(MapObjectTest, ModifyStateNodeKeepsPicturesItShowsNow) {
  eng::Node *normal = box(10, 10), *selected = box(12, 12), *disabled = box(14, 14);
  CMapObject* o = CMapObject::createObject(1, normal, selected, disabled);
  // The object has no parent, so without this hold draining the pool would free it together with
  // its pictures.
  eng::Retained keep(o);
  eng::ReleasePool::current().drain();  // the pictures are held by the tree alone
  // A picture taken out of the tree before something else holds it would be freed here, although
  // it is about to be put back in another role.
  o->ModifyStateNode(selected, normal, disabled);  // swapped roles, disabled kept
  EXPECT_EQ(o->getNormalNode(), selected);
  EXPECT_EQ(o->getSelectedNode(), normal);
  EXPECT_EQ(o->getDisabledNode(), disabled);
  EXPECT_EQ(o->getChildrenCount(), 3u);
  for (eng::Node* n : {normal, selected, disabled}) EXPECT_EQ(n->getParent(), o);
  // The size follows the new normal picture, which is the 12 x 12 box that was the selected one.
  EXPECT_EQ(o->getContentSize(), eng::Size(12, 12));
}

TEST_F(MapObjectTest, ModifyStateNodeChangesNothingWithoutEveryFreePicture) {
  eng::Node* normal = box(10, 10);
  CMapObject* o = CMapObject::createObject(1, normal, nullptr, nullptr);
  eng::Node* elsewhere = box(5, 5);
  eng::Node::create()->addChild(elsewhere);
  eng::Node* twice = box(5, 5);
  // Each call breaks one rule: a picture is missing, one already has a parent, one serves two
  // states. Creation accepts a missing selected or disabled picture, but a replacement needs all
  // three.
  o->ModifyStateNode(box(5, 5), nullptr, box(5, 5));
  o->ModifyStateNode(box(5, 5), elsewhere, box(5, 5));
  o->ModifyStateNode(twice, twice, box(5, 5));
  // The old picture is still in place, so the checks must come before anything is removed.
  EXPECT_EQ(o->getNormalNode(), normal);
  EXPECT_EQ(o->getChildrenCount(), 1u);
}

TEST_F(MapObjectTest, SchemeNodeFormsKeepThePicturesOnly) {
  EXPECT_EQ(CMapObject::createWithSchemeNode(1, box(1, 1), box(1, 1), box(1, 1)), nullptr);
  CMapObject* o = eng::autoreleased(new CMapObject);
  // The picture that must be present is the third argument: this call fails without it, and the
  // next succeeds with it alone.
  EXPECT_FALSE(o->InitWithSchemeNode(2, box(1, 1), nullptr, box(1, 1), nullptr));
  eng::Node* normal = box(1, 1);
  EXPECT_TRUE(o->InitWithSchemeNode(2, nullptr, normal, nullptr, nullptr));
  EXPECT_EQ(o->GetID(), 2);
  EXPECT_EQ(o->getNormalNode(), normal);
  // The picture is remembered but not added as a child, so this form gives the object nothing to
  // draw.
  EXPECT_EQ(o->getChildrenCount(), 0u);
}

// ---- scene

class MapSceneTest : public MapTest {};

TEST_F(MapSceneTest, UINodesShrinkLessThanTheMap) {
  // The expected scales fit 1 + (1 - zoom) * width / 960, where 960 is the view's width. At zoom
  // 0.5 a map of 1920 gives 1 + 0.5 * 2 = 2, and one of 960 gives 1.5, which is 0.75 of full size
  // on screen. At zoom 2 a map of 480 gives 1 - 1 * 0.5 = 0.5.
  struct Case {
    float mapWidth, zoom, scale;
  } cases[] = {
      {1920, 0.5f, 2.0f},  // twice the screen: same size on screen
      {960, 0.5f, 1.5f},
      {1920, 1.0f, 1.0f},
      {480, 2.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapWidth);
    CMapScene* s = CMapScene::create();
    s->setContentSize(eng::Size(c.mapWidth, 100));
    s->setScale(c.zoom);
    eng::Node* ui = box(10, 10);
    // The scale is set while the node is being added, so content size and zoom have to be in place
    // before this call.
    s->AddUINode(ui);
    EXPECT_EQ(ui->getTag(), 1);
    EXPECT_EQ(ui->getZOrder(), 1);
    EXPECT_FLOAT_EQ(ui->getScale(), c.scale);
  }
}

TEST_F(MapSceneTest, RemovedNodesLeaveTheUIList) {
  CMapScene* s = CMapScene::create();
  s->setContentSize(eng::Size(1920, 100));
  eng::Node *a = box(1, 1), *b = box(1, 1), *c = box(1, 1);
  for (eng::Node* n : {a, b, c}) s->AddUINode(n, 3);
  EXPECT_EQ(s->getUINodeCount(), 3u);
  // The nodes are read after they leave the tree, so the test keeps its own hold on them.
  eng::Retained keepA(a), keepB(b), keepC(c);
  // Removal through the scene and removal through the node itself must both reach the UI list.
  s->removeChild(a, true);
  b->removeFromParent();
  EXPECT_EQ(s->getUINodeCount(), 1u);
  s->setScale(0.5f);
  // Only nodes still in the list are rescaled: c goes to 1 + 0.5 * 1920 / 960 = 2, while the two
  // removed ones keep the 1 they got at zoom 1.
  s->UpdateGUI();
  EXPECT_FLOAT_EQ(a->getScale(), 1);
  EXPECT_FLOAT_EQ(b->getScale(), 1);
  EXPECT_FLOAT_EQ(c->getScale(), 2);
  // Taken while both the tree and the list hold c. The check compares a difference, because the
  // test's own hold is counted too.
  unsigned held = c->retainCount();
  s->removeAllChildren();  // all at once forgets them too: the tree's and the list's holds go
  EXPECT_EQ(s->getUINodeCount(), 0u);
  EXPECT_EQ(c->retainCount(), held - 2);
}

TEST_F(MapSceneTest, LeavingTheStageEmptiesTheUIList) {
  CMapScene* s = CMapScene::create();
  s->setContentSize(eng::Size(1920, 100));
  scene->addChild(s);
  eng::Node* ui = box(1, 1);
  s->AddUINode(ui);
  // A null node and one that already has a parent are passed over, so the count stays at one.
  s->AddUINode(nullptr);
  eng::Node* taken = box(1, 1);
  eng::Node::create()->addChild(taken);
  s->AddUINode(taken);
  EXPECT_EQ(s->getUINodeCount(), 1u);
  s->removeFromParent();
  EXPECT_EQ(s->getUINodeCount(), 0u);
  // Only the list is emptied on leaving; the node remains a child of the map scene.
  EXPECT_EQ(ui->getParent(), s);
}

// Before any view exists the visible width is 0 (ctest runs each test in its own process; a
// process that already knows its view cannot show this).
TEST(MapSceneWithoutView, UIScaleStaysOneWithoutAVisibleWidth) {
  if (VisibleRect::getVisibleRect().size.width != 0) GTEST_SKIP() << "this process already has a visible rectangle";
  CMapScene* s = eng::autoreleased(new CMapScene);
  s->setContentSize(eng::Size(1920, 100));
  // With a 960 view this zoom and width would give a scale of 2. With no visible width there is
  // nothing to divide by, and the scale must stay 1.
  s->setScale(0.5f);
  eng::Node* ui = box(1, 1);
  s->AddUINode(ui);
  EXPECT_FLOAT_EQ(ui->getScale(), 1);
  // This test has no fixture, so it empties the release pool itself.
  eng::ReleasePool::current().drain();
}

}  // namespace
