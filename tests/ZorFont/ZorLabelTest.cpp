/*
 * Tests the parser that turns markup into marker code points, its word filter, and the label that
 * puts parser and font together. A label passes a text through its parser, if it has one, and then
 * has the font render the letters of the result. The parser tests work on plain strings, while the
 * label tests need the engine, the font resources and the writable directory of the fixture.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "ZorFont/ZorFontFreeType.h"
#include "ZorFont/ZorLabel.h"
#include "ZorFont/ZorLabelParser.h"
#include "engine/SpriteBatchNode.h"
#include "tests/ZorFont/ZorFontFixture.h"

namespace {

std::vector<uint32_t> codePoints(const String& s) {
  std::vector<uint32_t> out;
  for (String::size_type i = 0; i < s.length(); ++i) out.push_back(s[i]);
  return out;
}

// Only for text below 0x80: where char is signed, a higher byte would widen to a huge number and
// not to its code point.
std::vector<uint32_t> ascii(const char* text) { return std::vector<uint32_t>(text, text + std::strlen(text)); }

// The top byte of a marker is its kind, F0 to F5, and for colour and stroke the lower 24 bits hold
// the channels. Each channel keeps its low byte: 257, -1 and 16 become 01, FF and 10, giving
// 0xF101FF10. An element that is not recognised loses its hash and stays as text, whereas a colour
// with too few values disappears.
TEST(ZorLabelParserTest, MarkupBecomesMarkerCodePoints) {
  using V = std::vector<uint32_t>;
  struct Case {
    const char* name;
    const char* text;
    V want;
  } cases[] = {
      {"a hexadecimal colour", "a#<color>FF8000</color>b", V{'a', 0xF0FF8000u, 'b'}},
      {"three decimal channels", "#<color>255,128,0</color>", V{0xF0FF8000u}},
      {"channels cut to a byte", "#<stroke>257,-1,16</stroke>", V{0xF101FF10u}},
      {"two commas are one separator", "#<stroke>1,,2,3</stroke>", V{0xF1010203u}},
      {"two values name no colour", "#<color>1,2</color>x", V{'x'}},
      {"under takes 8 characters", "#<under>u", V{0xF2000000u, 'u'}},
      {"resets", "#<reset_c>#<reset_s>#<reset_u>", V{0xF3000000u, 0xF4000000u, 0xF5000000u}},
      {"image, link and replace write nothing", "#<image>a</image>#<linke>1,t,p</linke>#<replace>k,v</replace>.",
       V{'.'}},
      {"an unknown name stays text", "#<bold>x</bold>", ascii("<bold>x</bold>")},
      {"a stroke without its closing tag stays text", "#<stroke>FF0000", ascii("<stroke>FF0000")},
      {"a lone hash", "a#b#", ascii("ab")},
      {"no '>'", "#<color", ascii("<color")},
      {"closing tags are exact", "#<color>1</colour>", ascii("<color>1</colour>")},
      {"UTF-8 around elements", "\xE4\xB8\xAD#<under>\xE6\x96\x87", V{0x4E2D, 0xF2000000u, 0x6587}},
  };
  ZorLabelParser parser;
  for (const Case& c : cases) {
    String out;
    parser.PraseStringCode(c.text, out, nullptr);
    EXPECT_EQ(codePoints(out), c.want) << c.name;
  }
  String out = String::createWithUtf8("kept");
  parser.PraseStringCode(nullptr, out, nullptr);
  parser.PraseStringCode("+", out, nullptr);
  EXPECT_EQ(codePoints(out), ascii("kept+")) << "appends";
}

TEST(ZorLabelParserTest, ElementsAndValues) {
  ZorLabelParser parser;
  ZorLabelParser::ElementContent e;
  // The result also counts the hash that stands before an element in a text: the under tag has 7
  // characters and gives 8, and the colour element has 7 + 5 + 8 = 20 and gives 21.
  EXPECT_EQ(parser.PraseElement("<under>rest", e), 8);
  EXPECT_EQ(e.type, 3);
  EXPECT_EQ(parser.PraseElement("<color>1,2,3</color>rest", e), 21);
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.values, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(parser.PraseElement("<nope>", e), -1);
  EXPECT_EQ(parser.PraseElement("x<under>", e), -1);
  struct Name {
    const char* name;
    int type;
  } names[] = {{"color", 1}, {"stroke", 2}, {"under", 3}, {"reset_c", 4}, {"reset_s", 5},
               {"reset_u", 6}, {"image", 7}, {"linke", 8}, {"replace", 9}, {"Color", 0}, {"", 0}};
  for (const Name& n : names) EXPECT_EQ(ZorLabelParser::getElementType(n.name), n.type) << n.name;
  std::vector<std::string> values;
  ZorLabelParser::PraseValues(",a,,b,", values);
  EXPECT_EQ(values, (std::vector<std::string>{"a", "b"}));
}

TEST(ZorLabelParserTest, TheFilterStarsTheFirstOccurrenceOfEachWord) {
  ZorLabelParser parser;
  parser.AddFilterLetter("bad");
  parser.AddFilterLetter("\xE5\x9D\x8F\xE8\x9B\x8B");  // two code points
  parser.AddFilterLetter("");
  parser.AddFilterLetter(nullptr);
  // Empty and null words are not stored; an empty one would be found in any text.
  EXPECT_EQ(parser.getFilterWords().size(), 2u);
  struct Case {
    const char* text;
    const char* want;
    bool found;
  } cases[] = {
      {"bad bad", "*** bad", true},
      {"a \xE5\x9D\x8F\xE8\x9B\x8B!", "a **!", true},
      {"good", "good", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    // CheckFilter rewrites its argument as well as filling out, so each case works on a copy.
    // Stars are counted in code points: the six bytes of the second word become two.
    std::string text = c.text;
    String out;
    EXPECT_EQ(parser.CheckFilter(text, out), c.found) << c.text;
    EXPECT_EQ(text, c.want) << c.text;
    EXPECT_STREQ(out.c_str(), c.want) << c.text;
  }
}

using ZorLabelTest = zorfonttest::Fixture;

TEST_F(ZorLabelTest, TextsAreParsedAndTheirLettersPrepared) {
  ZorLabelParser* parser = new ZorLabelParser;
  ZorLabel* label = ZorLabel::createWithTTF(parser, "font/dejavu.ttf", 31);
  ZorFontFreeType* font = static_cast<ZorFontFreeType*>(label->getFont());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(label->setText("#<color>FF0000</color>ab"));
  EXPECT_EQ(codePoints(label->getParsedText()), (std::vector<uint32_t>{0xF0FF0000u, 'a', 'b'}));
  EXPECT_TRUE(font->isExistLetter('a', LEETER_EFFECT_NORMAL));
  EXPECT_EQ(label->getFoundLetterCount(), 2u);
  EXPECT_TRUE(label->setText("#<color>FF0000</color>ab"));
  EXPECT_TRUE(label->setText("cd"));
  EXPECT_EQ(codePoints(label->getParsedText()), ascii("cd")) << "only the second text";
  // A null text is refused and the label keeps "cd", which the stroke below then works on.
  EXPECT_FALSE(label->setText(nullptr));

  label->setStroke(true, eng::Color3B(1, 2, 3));
  EXPECT_TRUE(font->isExistLetter('c', LEETER_EFFECT_STROKE));
  // setStroke prepares the current text again; c and d in a plain and a stroke form make 4.
  EXPECT_EQ(label->getFoundLetterCount(), 4u);
  EXPECT_EQ(label->getStrokeColor(), eng::Color3B(1, 2, 3));
  label->setStroke(true, eng::Color3B(4, 5, 6));
  EXPECT_EQ(label->getStrokeColor(), eng::Color3B(4, 5, 6));

  label->setMultiLine(true);
  label->setMaxLineWidth(200);
  label->setAlignment(eng::TextAlignment::Center, eng::VerticalTextAlignment::Bottom);
  label->setTextColor(eng::Color3B(9, 9, 9));
  EXPECT_TRUE(label->isMultiLine());
  EXPECT_EQ(label->getMaxLineWidth(), 200);
  EXPECT_EQ(label->getChildrenCount(), 0u) << "no letter nodes";

  eng::SpriteBatchNode* batch = label->getBatchNodeWithPage(0);
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->getTexture(), font->atFontTexture(0));
  EXPECT_EQ(label->getBatchNodeWithPage(0), batch);
  // The few letters used here fill no such page, so there is no texture to make a batch from.
  EXPECT_EQ(label->getBatchNodeWithPage(5), nullptr);
  parser->release();
}

TEST_F(ZorLabelTest, WithoutAParserOrAFont) {
  ZorLabel* plain = ZorLabel::createWithTTF(nullptr, "font/dejavu.ttf", 32);
  // Without a parser the text is kept unchanged, hash and tag included.
  EXPECT_TRUE(plain->setText("#<under>x"));
  EXPECT_EQ(codePoints(plain->getParsedText()), ascii("#<under>x"));
  ZorLabel* none = ZorLabel::createWithTTF(nullptr, "font/none.ttf", 32);
  // A missing font file still gives a label; the failure shows in setText.
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->setText("x"));
}

}  // namespace
