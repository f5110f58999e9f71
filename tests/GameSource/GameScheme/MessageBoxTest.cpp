// The message box through touches: which buttons it has, the one report per box (also when
// a second button is pressed while it closes), the native callback only on the object that
// registered it, the frame growing with the wrapped message, and nothing beneath it touched.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GameSource/GameScheme/GameManager.h"
#include "GameSource/GameScheme/MessageBox.h"
#include "GameUI/UiFixture.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "pelFont/FontFixture.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontAgent.h"

using namespace uitest;

namespace {

class Answers : public eng::Object {
public:
  Lines log;
  void pressed(bool ok) { log.push_back(ok ? "ok" : "close"); }
  static CMessageBox::EventMethod method() { return eng::method(&Answers::pressed); }
};

class MessageBoxTest : public UiTest {
protected:
  eng::Layer* behind = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    fonttest::installFontResources();
    ASSERT_TRUE(PelFontAgent::shared()->InstallFont("msyh", "font/wqy.ttc"));
    for (const char* name : {"Title.png", "Box.png", "Close.png", "EnterButtonNormal.png", "EnterButtonDown.png"}) {
      eng::SpriteFrameCache::shared()->addSpriteFrame(
          eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 0, 40, 30)),
          std::string("CommonUI/MessageBox/") + name);
    }
    behind = eng::Layer::create();
    behind->setTouchMode(eng::TouchMode::OneByOne);
    behind->registerScriptTouchHandler(9, false, 0, true);
    behind->setTouchEnabled(true);
    scene->addChild(behind);
  }
  void TearDown() override {
    eng::SpriteFrameCache::shared()->removeSpriteFrames();
    UiTest::TearDown();
  }
  CMessageBox* box() const { return dynamic_cast<CMessageBox*>(scene->getChildByTag(CMessageBox::kHostTag)); }
  // Where the box's button with this action sits on the screen (close: the first item).
  eng::Point button(bool ok) const {
    const auto& items = box()->getMenu()->getChildren();
    eng::MenuItem* item = static_cast<eng::MenuItem*>(items.at(ok ? 1 : 0));
    eng::Rect r = item->rect();
    return box()->getMenu()->convertToWorldSpace(r.center());
  }
  void press(bool ok) {
    const eng::Point at = button(ok);
    tap(at.x, at.y);
  }
  bool touchedBehind() const {
    for (const std::string& line : script->lines)
      if (line.rfind("touch", 0) == 0) return true;
    return false;
  }
};

TEST_F(MessageBoxTest, EachButtonReportsOnceToBothCallbacksAndTheBoxGoes) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "close");
    Answers answers;
    script->calls.clear();
    ASSERT_TRUE(CMessageBox::Create(scene, "Hello", "OK", &answers, Answers::method()));
    box()->setEventCall(7);
    step();  // on the stage, popping in
    EXPECT_EQ(box()->getZOrder(), CMessageBox::kHostZOrder);
    EXPECT_FLOAT_EQ(box()->getScale(), 1.0f);  // 0.25 s later
    press(ok);
    press(!ok);  // while it closes
    press(ok);
    EXPECT_EQ(answers.log, Lines{ok ? "ok" : "close"});
    EXPECT_EQ(calls(), Lines{std::string("7(B:") + (ok ? "true" : "false") + ")"});
    ASSERT_NE(box(), nullptr);
    step(1, 0.1f);
    EXPECT_NE(box(), nullptr);  // still zooming out
    step(1, 0.1f);
    EXPECT_EQ(box(), nullptr);
    EXPECT_FALSE(touchedBehind());
  }
}

TEST_F(MessageBoxTest, WithoutOkTextOnlyTheCloseButton) {
  ASSERT_TRUE(CMessageBox::Create(scene, "Hello", nullptr, 3));
  step();
  EXPECT_EQ(box()->getMenu()->getChildrenCount(), 1u);
  EXPECT_EQ(box()->getMenu()->getTouchPriority(), CMessageBox::kMenuTouchPriority);
  press(false);
  EXPECT_EQ(calls(), Lines{"3(B:false)"});
}

TEST_F(MessageBoxTest, TheNativeCallbackGoesOnlyToItsOwnTarget) {
  eng::Node* host = eng::Node::create();
  scene->addChild(host);
  Answers* gone = new Answers();
  ASSERT_TRUE(CMessageBox::Create(scene, "Hello", "OK", gone, Answers::method()));
  gone->release();  // destroyed before the press: nothing is called
  step();
  press(true);
  EXPECT_TRUE(calls().empty());
  step(2);
  Answers answers;  // not the box's host
  ASSERT_TRUE(CMessageBox::Create(scene, "Hello", "OK", &answers, Answers::method()));
  step();
  press(false);
  EXPECT_EQ(answers.log, Lines{"close"});
}

TEST_F(MessageBoxTest, ItNeedsAHostAndAText) {
  EXPECT_FALSE(CMessageBox::Create("Hello", "OK"));  // no screen has run
  EXPECT_FALSE(CMessageBox::Create(nullptr, "Hello", "OK", 4));
  EXPECT_FALSE(CMessageBox::Create(scene, nullptr, "OK"));
  EXPECT_EQ(box(), nullptr);
}

TEST_F(MessageBoxTest, TheFrameGrowsWithTheWrappedMessageAndTouchesStopAtTheBox) {
  std::string longText;
  for (int i = 0; i < 20; ++i) longText += "message ";
  ASSERT_TRUE(CMessageBox::Create(scene, "short", nullptr));
  step();
  const eng::Size small = box()->getFrame()->getContentSize();
  const eng::Size label = box()->getLabel()->getContentSize();
  EXPECT_FLOAT_EQ(small.width, label.width + 100);
  EXPECT_FLOAT_EQ(small.height, label.height + 100);
  box()->removeFromParent();
  ASSERT_TRUE(CMessageBox::Create(scene, longText.c_str(), nullptr));
  EXPECT_FLOAT_EQ(box()->getScale(), 0.1f);  // popping in
  step();
  EXPECT_FLOAT_EQ(box()->getScale(), 1.0f);
  const eng::Size big = box()->getFrame()->getContentSize();
  EXPECT_GT(big.width, small.width);
  EXPECT_LE(big.width, 500);
  EXPECT_FLOAT_EQ(big.height, box()->getLabel()->getContentSize().height + 100);
  EXPECT_GT(big.height, small.height);
  EXPECT_GT(box()->getLabel()->getLines().size(), 1u);
  for (const eng::Point& at : {eng::Point(5, 5), eng::Point(240, 160), eng::Point(475, 315)}) tap(at.x, at.y);
  EXPECT_FALSE(touchedBehind());
  EXPECT_NE(box(), nullptr);
}

// Without its sheet the box has no picture for its buttons: a tap anywhere reports close and
// the box goes, instead of swallowing every touch for ever. With the close picture only the
// close button closes it.
TEST_F(MessageBoxTest, ABoxWhoseCloseButtonCannotBeDrawnClosesOnATap) {
  eng::SpriteFrameCache::shared()->removeSpriteFrameByName("CommonUI/MessageBox/Close.png");
  ASSERT_TRUE(CMessageBox::Create(scene, "Hello", "OK", 3));
  step();
  EXPECT_FALSE(box()->hasCloseButton());
  down(5, 5);
  move(200, 100);
  EXPECT_TRUE(calls().empty());
  up(200, 100);
  EXPECT_EQ(calls(), Lines{"3(B:false)"});
  tap(5, 5);  // while it closes
  EXPECT_EQ(calls().size(), 1u);
  step(2);
  EXPECT_EQ(box(), nullptr);
  EXPECT_FALSE(touchedBehind());
}

// One handler id per box, given back when the box goes, when a new one replaces it, or at
// once when no box is made.
TEST_F(MessageBoxTest, TheScriptHandlerIsGivenBackWithItsBox) {
  ASSERT_TRUE(CMessageBox::Create(scene, "Hello", nullptr, 3));
  box()->setEventCall(4);
  box()->setEventCall(4);
  EXPECT_EQ(script->removedHandlers, std::vector<int>{3});
  step();
  press(false);
  step(2);
  EXPECT_EQ(box(), nullptr);
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{3, 4}));
  EXPECT_FALSE(CMessageBox::Create(nullptr, "Hello", "OK", 5));
  EXPECT_FALSE(CMessageBox::Create(scene, nullptr, "OK", 6));
  EXPECT_FALSE(CMessageBox::Create("Hello", "OK", 7));  // no screen has run
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{3, 4, 5, 6, 7}));
}

}  // namespace
