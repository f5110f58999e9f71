/*
 * Drives menus with simulated touches and checks which item is selected, which handlers run and
 * what the items look like. Touches enter at the dispatcher, the menu finds the item under the
 * finger, and a release over that item activates it. Native callbacks write to the fixture's
 * journal through the shared owner, while script callbacks are recorded separately by the script
 * engine. Some tests skip the menu and call an item's methods directly.
 */
#include <gtest/gtest.h>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/LabelSystemFont.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItems.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TouchDispatcher.h"

using zortest::RecordingScriptEngine;
using namespace eng;
using Calls = std::vector<std::string>;

namespace {

// Callback target for the items. Both methods expect the sender to be a MenuItem, as they cast it
// without a check.
struct Owner : Object {
  Calls* journal;
  explicit Owner(Calls* j) : journal(j) {}
  void chosen(Object* item) { journal->push_back("native " + std::to_string(static_cast<MenuItem*>(item)->getTag())); }
  void chooseAndDestroy(Object* item) {
    // Written before the removal, which may destroy the item; nothing may use the item after that
    // call.
    journal->push_back("native, then gone");
    static_cast<MenuItem*>(item)->removeFromParentAndCleanup(true);
  }
};

class MenuTest : public enginetest::EngineTest {
protected:
  RecordingScriptEngine* script = nullptr;
  Scene* scene = nullptr;
  Calls journal;
  Owner* owner = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    script = RecordingScriptEngine::install();
    scene = Scene::create();
    director()->runWithScene(scene);
    step();
    // Created with new, so the fixture holds the reference that TearDown gives back.
    owner = new Owner(&journal);
  }
  void TearDown() override {
    // The engine goes down first, so that the owner outlives the items that have it as their
    // target.
    EngineTest::TearDown();
    owner->release();
  }
  // A 40 x 40 item centred at (x, y).
  MenuItem* item(int tag, float x, float y) {
    MenuItem* i = MenuItem::create(owner, method(&Owner::chosen));
    i->setContentSize(Size(40, 40));
    i->setPosition(x, y);
    i->setTag(tag);
    return i;
  }
  TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
  // Turns a drawing y into the dispatcher's y from the top: 100 becomes 220.
  static float sy(float glY) { return 320 - glY; }
};

TEST_F(MenuTest, ActivationRunsNativeThenScriptHandlers) {
  MenuItem* a = item(1, 100, 100);
  // Each event gets its own id, so the recorded lines show the order in which the events fired.
  a->registerScriptEvent(MenuItemScriptEvent_Activate, 40);
  a->registerScriptEvent(MenuItemScriptEvent_Selected, 41);
  a->registerScriptEvent(MenuItemScriptEvent_Unselected, 42);
  scene->addChild(Menu::createWithItems({a}));
  touches()->touchDown(1, 100, sy(100));
  // The item covers 80 to 120 on both axes, so a release at (110, 110) still counts. Pressing runs
  // 41; releasing first unselects with 42 and then activates with 40.
  touches()->touchUp(1, 110, sy(110));
  EXPECT_EQ(journal, (Calls{"native 1"}));
  EXPECT_EQ(script->lines, (Calls{"function 41", "function 42", "function 40", "menu item"}));
}

TEST_F(MenuTest, AnItemWithoutHandlersCallsNoScript) {
  eng::ScriptEngineManager::shared()->removeScriptEngine();
  MenuItem* a = item(1, 100, 100);  // made without a script engine: no script mark
  // A fresh recorder is in place before the calls, so any script call the item made would show up.
  script = RecordingScriptEngine::install();
  // No menu or touch is needed here. Of the three calls activate() alone reaches the native
  // handler, hence a single journal entry.
  a->activate();
  a->selected();
  a->unselected();
  EXPECT_TRUE(script->lines.empty());
  EXPECT_EQ(journal, (Calls{"native 1"}));
}

TEST_F(MenuTest, TheFingerIsTrackedAcrossItems) {
  MenuItem* a = item(1, 100, 100);
  MenuItem* b = item(2, 200, 100);
  MenuItem* off = item(3, 300, 100);
  off->setEnabled(false);
  scene->addChild(Menu::createWithItems({a, b, off}));
  touches()->touchDown(1, 100, sy(100));
  EXPECT_TRUE(a->isSelected());
  // Sliding from one item to another moves the selection, without a new touch and without
  // activating the first item.
  touches()->touchMove(1, 200, sy(100));
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  touches()->touchMove(1, 300, sy(100));  // a disabled item is no target
  EXPECT_FALSE(b->isSelected());
  // No item is selected when the finger lifts, so nothing is chosen, although the touch began on
  // an item.
  touches()->touchUp(1, 300, sy(100));
  EXPECT_TRUE(journal.empty());
  touches()->touchDown(2, 300, sy(100));  // nothing under the finger: not claimed
  touches()->touchUp(2, 300, sy(100));
  // A new touch works normally after the two fruitless ones, so they leave no item or touch behind
  // in the menu.
  touches()->touchDown(3, 200, sy(100));
  touches()->touchUp(3, 200, sy(100));
  EXPECT_EQ(journal, (Calls{"native 2"}));
}

TEST_F(MenuTest, AnItemMayRemoveItselfWhenChosen) {
  // Built by hand because item() always uses the other callback.
  MenuItem* a = MenuItem::create(owner, method(&Owner::chooseAndDestroy));
  a->setContentSize(Size(40, 40));
  a->setPosition(100, 100);
  Menu* menu = Menu::createWithItems({a});
  scene->addChild(menu);
  // The step drains the release pool. Without it the pool would still hold the item, and removing
  // it would not drop the last reference during activation.
  step();  // the item's only owner is now the menu
  touches()->touchDown(1, 100, sy(100));
  touches()->touchUp(1, 100, sy(100));
  EXPECT_EQ(journal, (Calls{"native, then gone"}));
  EXPECT_EQ(menu->getChildrenCount(), 0u);
}

TEST_F(MenuTest, MenusSwallowAboveLowerPriorities) {
  // Claims every touch it is offered and counts them, so the counter shows what the menu let
  // through.
  struct Below : Layer {
    int* began;
    bool touchBegan(Touch*) override { return ++*began, true; }
  };
  int began = 0;
  Below* below = autoreleased(new Below);
  below->began = &began;
  below->setTouchMode(TouchMode::OneByOne);
  below->setTouchEnabled(true);
  scene->addChild(below);
  scene->addChild(Menu::createWithItems({item(1, 100, 100)}));
  touches()->touchDown(1, 100, sy(100));
  touches()->touchUp(1, 100, sy(100));
  // The layer covers this point too, but the menu claims and swallows the touch, so the count
  // stays at 0.
  EXPECT_EQ(began, 0);
  touches()->touchDown(2, 400, sy(300));  // not on an item: passes through
  touches()->touchUp(2, 400, sy(300));
  EXPECT_EQ(began, 1);
}

TEST_F(MenuTest, AlignmentSettersStoreTheirValues) {
  // Replaces the layout with a counter, so the test sees how often an update is asked for and not
  // where items land.
  struct Counting : Menu {
    int updates = 0;
    void updateAlignment() override { ++updates; }
  };
  Counting* m = autoreleased(new Counting);
  // The menu was made with new and not through a create function, so init() has to be called by
  // hand.
  m->init();
  m->addChild(item(1, 0, 0));
  m->addChild(item(2, 0, 0), 3);
  m->addChild(item(3, 0, 0), 3, 9);
  m->setMenuAlignment(2);
  m->setPadding(4.5f);
  m->setCutIndex(1);
  // Three adds, one for each form of addChild, and three setters make six updates.
  EXPECT_EQ(m->updates, 6);
  EXPECT_EQ(m->getMenuAlignment(), 2);
  EXPECT_FLOAT_EQ(m->getPadding(), 4.5f);
  EXPECT_EQ(m->getCutIndex(), 1);
}

TEST_F(MenuTest, ALabelItemGrowsWhileSelectedAndGreysWhenDisabled) {
  LabelSystemFont* label = LabelSystemFont::create("OK", "Arial", 20);
  label->setColor(Color3B(255, 200, 0));
  MenuItemLabel* ok = MenuItemLabel::create(label, owner, method(&Owner::chosen));
  ASSERT_NE(ok, nullptr);
  // The item takes its touch area from the label.
  EXPECT_EQ(ok->getContentSize(), label->getContentSize());
  ok->setTag(7);
  ok->setPosition(100, 100);
  scene->addChild(Menu::createWithItems({ok}));
  touches()->touchDown(1, 100, sy(100));
  // The larger scale lasts only while the finger is down; lifting it brings the scale back to 1
  // and activates the item.
  EXPECT_FLOAT_EQ(ok->getScale(), MenuItemLabel::kSelectedScale);
  touches()->touchUp(1, 100, sy(100));
  EXPECT_FLOAT_EQ(ok->getScale(), 1);
  EXPECT_EQ(journal, (Calls{"native 7"}));
  ok->setEnabled(false);
  // Disabling recolours the label itself, so the item must keep the earlier colour to restore it
  // when enabled again.
  EXPECT_EQ(label->getColor(), Color3B(126, 126, 126));
  ok->setEnabled(true);
  EXPECT_EQ(label->getColor(), Color3B(255, 200, 0));
  // The new text changes the label's size, and the item must follow or its touch area would be
  // stale.
  ok->setString("Cancel");
  EXPECT_EQ(ok->getContentSize(), label->getContentSize());
  // An item cannot exist without a label.
  EXPECT_EQ(MenuItemLabel::create(nullptr), nullptr);
  // The font item makes its label in the shared font.
  MenuItemLabel* font = MenuItemFont::create("2");
  ASSERT_NE(font, nullptr);
  // The cast fails with null if the label is of another kind, which the next line catches.
  auto* made = dynamic_cast<LabelSystemFont*>(font->getLabel());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getFontName(), MenuItemFont::fontName());
  EXPECT_EQ(made->getString(), "2");
}

TEST_F(MenuTest, AnImageItemShowsTheImageOfItsState) {
  Node* normal = LayerColor::create(Color4B(255, 0, 0, 255), 40, 30);
  Node* pressed = LayerColor::create(Color4B(0, 255, 0, 255), 40, 30);
  Node* disabled = LayerColor::create(Color4B(90, 90, 90, 255), 40, 30);
  MenuItemSprite* item = MenuItemSprite::create(normal, pressed, disabled, owner, method(&Owner::chosen));
  ASSERT_NE(item, nullptr);
  // The size comes from the normal image.
  EXPECT_EQ(item->getContentSize(), Size(40, 30));
  item->setTag(3);
  item->setPosition(200, 200);
  scene->addChild(Menu::createWithItems({item}));
  struct Case {
    const char* name;
    bool enabled, held;
    Node* shown;
  };
  const Case cases[] = {
      {"normal", true, false, normal},
      {"held", true, true, pressed},
      {"disabled", false, false, disabled},
  };
  // The cases share one item and run in order. Each sets the enabled flag afresh, and the held
  // case lifts its finger after the check, so no selection carries over to the disabled case.
  for (const Case& c : cases) {
    item->setEnabled(c.enabled);
    if (c.held) touches()->touchDown(1, 200, sy(200));
    // Exactly one of the three images may be visible at a time.
    for (Node* n : {normal, pressed, disabled}) EXPECT_EQ(n->isVisible(), n == c.shown) << c.name;
    if (c.held) touches()->touchUp(1, 200, sy(200));
  }
  // One entry, from the release in the held case, which activates the item.
  EXPECT_EQ(journal, (Calls{"native 3"}));
  // Without a selected or disabled image the normal one stands in.
  MenuItemSprite* plain = MenuItemSprite::create(LayerColor::create(Color4B(1, 1, 1, 255), 10, 10), nullptr);
  ASSERT_NE(plain, nullptr);
  plain->selected();
  EXPECT_TRUE(plain->getNormalImage()->isVisible());
  // The normal image is required; a selected image alone gives no item.
  EXPECT_EQ(MenuItemSprite::create(nullptr, pressed), nullptr);
}

// Items from sprite-frame names: each image sized to its frame's trimmed rectangle.
TEST_F(MenuTest, ImageItemsFromSpriteFrames) {
  // No picture is loaded: the checks read only sizes, and these come from the frames' rectangles.
  Texture2D* texture = autoreleased(new Texture2D);
  SpriteFrameCache* cache = SpriteFrameCache::shared();
  // This frame is 30 x 20 cut from a 40 x 40 original. The two sizes differ so that the checks can
  // tell which one an item uses.
  cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 20), false, Point(1, 1), Size(40, 40)),
                        "up");
  cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 32, 22)), "down");
  cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 12, 14)), "off");
  struct Case {
    const char* name;
    MenuItemSprite* item;
    bool selected, disabled;
  };
  // The items are created as the table is built, so the frames must be in the cache by now. A null
  // selected name leaves that image out.
  const Case cases[] = {
      {"two names", MenuItemSprite::createWithSpriteFrame("up", "down"), true, false},
      {"three names", MenuItemSprite::createWithSpriteFrame("up", "down", "off"), true, true},
      {"target", MenuItemSprite::createWithSpriteFrame("up", "", owner, method(&Owner::chosen)), false, false},
      {"all", MenuItemSprite::createWithSpriteFrame("up", nullptr, "off", owner, method(&Owner::chosen)), false,
       true},
  };
  for (const Case& c : cases) {
    // Adds the case's name to any failure reported inside the loop.
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.item, nullptr);
    EXPECT_EQ(c.item->getContentSize(), Size(30, 20));
    EXPECT_EQ(c.item->getNormalImage()->getContentSize(), Size(30, 20));
    EXPECT_EQ(c.item->getSelectedImage() != nullptr, c.selected);
    EXPECT_EQ(c.item->getDisabledImage() != nullptr, c.disabled);
  }
  // The case with three names, so its selected image is the 32 x 22 frame.
  MenuItemSprite* item = cases[1].item;
  EXPECT_EQ(item->getSelectedImage()->getContentSize(), Size(32, 22));
  // A new normal frame resizes both the image and the item, here from 30 x 20 to 12 x 14.
  item->setNormalSpriteFrame(cache->spriteFrameByName("off"));
  EXPECT_EQ(item->getContentSize(), Size(12, 14));
  EXPECT_EQ(item->getNormalImage()->getContentSize(), Size(12, 14));
  item->setNormalSpriteFrame(nullptr);  // keeps the image it has
  EXPECT_EQ(item->getContentSize(), Size(12, 14));
  // An unknown or null normal name gives no item, even though the selected name is in the cache.
  EXPECT_EQ(MenuItemSprite::createWithSpriteFrame("missing", "down"), nullptr);
  EXPECT_EQ(MenuItemSprite::createWithSpriteFrame(nullptr, "down"), nullptr);
  // The cache is shared, so its frames would otherwise stay for later tests.
  SpriteFrameCache::purgeSharedSpriteFrameCache();
}

}  // namespace
