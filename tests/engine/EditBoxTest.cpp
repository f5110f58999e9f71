/*
 * Drives an edit box the way a keyboard and a finger would, and checks its text, the calls its
 * delegate gets and what its label shows. The fixture puts one box on a running scene and gives it
 * a journal that records delegate calls as lines of text, so their order can be compared.
 * insertText() is refused until a keyboard session is open, so tests that type open one first;
 * setText() works without one.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/EditBox.h"
#include "engine/LabelSystemFont.h"
#include "engine/Scene.h"
#include "engine/TouchDispatcher.h"

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

// Belongs to the fixture, not to the box, so its lines can still be read after the box has gone.
struct Journal : EditBoxDelegate {
  Lines lines;
  bool removeOnReturn = false;
  void editBoxEditingDidBegin(EditBox*) override { lines.push_back("begin"); }
  void editBoxEditingDidEnd(EditBox*) override { lines.push_back("end"); }
  void editBoxTextChanged(EditBox*, const std::string& text) override { lines.push_back("text " + text); }
  void editBoxReturn(EditBox* box) override {
    // Recorded before the removal, which may destroy the box; nothing touches the box after that.
    lines.push_back("return");
    if (removeOnReturn) box->removeFromParent();
  }
};

class EditBoxTest : public enginetest::EngineTest {
protected:
  Scene* scene = nullptr;
  EditBox* box = nullptr;
  Journal journal;
  void SetUp() override {
    EngineTest::SetUp();
    zortest::RecordingScriptEngine::install();  // layers expect one
    scene = Scene::create();
    director()->runWithScene(scene);
    box = EditBox::create(Size(200, 40));
    box->setPosition(100, 100);
    box->setDelegate(&journal);
    scene->addChild(box);
    step();
  }
};

TEST_F(EditBoxTest, TypedTextIsCutAtTheMaximumLength) {
  struct Case {
    const char* name;
    int maxLength;
    std::string before, typed, after;
    bool taken;
  };
  // The literal "a\xFF" "b\xC3" is in two pieces because a hex escape swallows every hex digit
  // that follows, and b is one.
  const Case cases[] = {
      {"no limit", EditBox::kNoLimit, "ab", "cdef", "abcdef", true},
      {"zero means no limit", 0, "", "abc", "abc", true},
      {"cut at the limit", 4, "ab", "cdef", "abcd", true},
      {"already full", 2, "ab", "c", "ab", false},
      {"code points, not bytes", 3, "\xE4\xBD\xA0", "\xE5\xA5\xBD\xE5\x90\x97\xE5\x95\x8A",
       "\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", true},
      {"bytes that are not UTF-8 are dropped", 0, "", "a\xFF" "b\xC3", "ab", true},
      {"nothing but bad bytes", 0, "x", "\x80\x80", "x", false},
  };
  box->openKeyboard();
  for (const Case& c : cases) {
    box->setMaxLength(c.maxLength);
    box->setText(c.before);
    // The result says whether anything went in. Typing "cdef" after "ab" with a limit of 4 keeps
    // "cd" and returns true; a full box, or input with no valid character, returns false and
    // leaves the text alone.
    EXPECT_EQ(box->insertText(c.typed), c.taken) << c.name;
    EXPECT_EQ(box->getText(), c.after) << c.name;
  }
  // The program's own text is not cut.
  box->setMaxLength(2);
  box->setText("abcdef");
  EXPECT_EQ(box->getText(), "abcdef");
}

TEST_F(EditBoxTest, DeletingRemovesWholeCodePoints) {
  box->openKeyboard();
  // The second character is three bytes long, and one deletion must remove all three. The third
  // deletion finds nothing and returns false.
  box->insertText("a\xE4\xBD\xA0");
  EXPECT_TRUE(box->deleteBackward());
  EXPECT_EQ(box->getText(), "a");
  EXPECT_TRUE(box->deleteBackward());
  EXPECT_FALSE(box->deleteBackward());
  EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, TheKeyboardSessionReachesTheDelegateInOrder) {
  EXPECT_FALSE(box->insertText("early"));  // no keyboard yet
  // A tap on the box opens it: down and up on the box (screen y is down).
  TouchDispatcher* d = director()->getTouchDispatcher();
  // The view is 320 high, so 320 - 110 is the point 110 above the bottom, which is on the box.
  d->touchDown(1, 150, 320 - 110);
  d->touchUp(1, 150, 320 - 110);
  EXPECT_TRUE(box->isEditing());
  box->insertText("hi");
  box->deleteBackward();
  box->pressReturn();
  EXPECT_FALSE(box->isEditing());
  // The session ends before the return is reported. Closing the keyboard without return, as below,
  // gives no "return" line.
  EXPECT_EQ(journal.lines, (Lines{"begin", "text hi", "text h", "end", "return"}));
  journal.lines.clear();
  box->openKeyboard();
  box->closeKeyboard();
  EXPECT_EQ(journal.lines, (Lines{"begin", "end"}));
  // A tap that ends off the box does not open it.
  journal.lines.clear();
  d->touchDown(1, 150, 320 - 110);
  d->touchUp(1, 400, 20);
  EXPECT_TRUE(journal.lines.empty());
}

TEST_F(EditBoxTest, ABoxMayLeaveTheStageFromItsReturnHandler) {
  journal.removeOnReturn = true;
  box->openKeyboard();
  box->pressReturn();  // the scene held the only reference
  // The box may be destroyed by now, so only the scene and the journal are read.
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_EQ(journal.lines.back(), "return");
}

TEST_F(EditBoxTest, ShownTextPlaceholderAndPassword) {
  box->setPlaceHolder("name");
  EXPECT_EQ(box->getDisplayedText(), "name");
  box->setText("a\xE4\xBD\xA0");
  EXPECT_EQ(box->getDisplayedText(), "a\xE4\xBD\xA0");
  box->setInputFlag(EditBoxInputFlag::Password);
  // One dot for each code point, not each byte: the four bytes of the text show as two dots.
  EXPECT_EQ(box->getDisplayedText(), "\xE2\x97\x8F\xE2\x97\x8F");
  // The label shows it, in the text colour; the placeholder in its own.
  box->setFontColor(Color3B(0, 0, 255));
  box->setPlaceholderFontColor(Color3B(9, 9, 9));
  EXPECT_EQ(box->getLabel()->getString(), box->getDisplayedText());
  EXPECT_EQ(box->getLabel()->getColor(), Color3B(0, 0, 255));
  // The password flag is still set, yet the placeholder must appear as plain letters.
  box->setText("");
  EXPECT_EQ(box->getLabel()->getString(), "name");
  EXPECT_EQ(box->getLabel()->getColor(), Color3B(9, 9, 9));
  EXPECT_EQ(box->getLabel()->getContentSize(), Size(200, 40));
  // The background follows the box's size.
  Node* background = Node::create();
  EditBox* framed = EditBox::create(Size(80, 20), background);
  framed->setContentSize(Size(90, 30));
  EXPECT_EQ(background->getContentSize(), Size(90, 30));
  EXPECT_EQ(framed->getBackground(), background);
}

}  // namespace
