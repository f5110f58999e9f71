/*
 * Checks text at two levels: SystemFont turns a string into a TextBitmap with one coverage byte
 * per pixel, and LabelSystemFont shows text as a texture in a scene. No stored pictures are used.
 * The tests measure sizes, count inked pixels and find their columns, with bounds loose enough for
 * the exact glyph shapes not to matter, or compare two renderings with each other.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <string>
#include "fixtures/RenderFixture.h"
#include "engine/LabelSystemFont.h"
#include "engine/SystemFont.h"
#include "engine/Texture2D.h"

using namespace eng;

namespace {

// Pixels of a bitmap that any glyph touched.
int inked(const TextBitmap& b) {
  // Coverage runs from 0 to 255; pixels at or below a quarter are the faint edges of glyphs and do
  // not count.
  int n = 0;
  for (uint8_t v : b.coverage) n += v > 64;
  return n;
}

// The leftmost and rightmost inked columns.
std::pair<int, int> inkColumns(const TextBitmap& b) {
  // With no ink at all these starting values are returned, so the first column is greater than the
  // last.
  int lo = b.width, hi = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.coverage[static_cast<size_t>(y) * b.width + x] > 64) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

TEST(SystemFontTest, TextIsLaidOutInLinesAndBoxes) {
  TextBitmap one, two, wrapped, empty;
  // Width and height 0 ask for a bitmap as large as the text needs, which gives the size of one
  // line for the checks that follow.
  ASSERT_TRUE(SystemFont::render("Hello", "Arial", 20, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &one));
  EXPECT_GT(one.width, 30);
  EXPECT_GE(one.height, 20);
  EXPECT_GT(inked(one), 50);
  SystemFont::render("Hello\nHello", "Arial", 20, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &two);
  EXPECT_EQ(two.width, one.width);
  EXPECT_EQ(two.height, 2 * one.height);
  // A box as wide as one word wraps three words into three lines.
  SystemFont::render("Hello Hello Hello", "Arial", 20, one.width + 2, 200, TextAlignment::Left,
                     VerticalTextAlignment::Top, &wrapped);
  EXPECT_EQ(wrapped.width, one.width + 2);
  EXPECT_EQ(wrapped.height, 200);
  int rowsWithInk = 0;
  // Looks at four line heights from the top: three must have ink and the fourth none. The reads
  // stay inside the bitmap only while four lines fit into its 200 rows.
  for (int line = 0; line < 4; ++line) {
    int n = 0;
    for (int y = line * one.height; y < (line + 1) * one.height; ++y)
      for (int x = 0; x < wrapped.width; ++x) n += wrapped.coverage[static_cast<size_t>(y) * wrapped.width + x] > 64;
    rowsWithInk += n > 0;
  }
  EXPECT_EQ(rowsWithInk, 3);
  ASSERT_TRUE(SystemFont::render("", "Arial", 20, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &empty));
  EXPECT_EQ(empty.width, 0);
  EXPECT_TRUE(empty.coverage.empty());
}

TEST(SystemFontTest, ChineseTextComesFromTheFallbackFace) {
  TextBitmap latin, chinese;
  SystemFont::render("\xE7\xA1\xAE\xE5\xAE\x9A", "Arial", 24, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top,
                     &chinese);  // two CJK characters
  EXPECT_GT(chinese.width, 40);
  EXPECT_GT(inked(chinese), 100);
  // CJK text wraps between any two characters.
  TextBitmap narrow;
  // Half the width plus 2 has room for one of the two characters, so the other must move down. The
  // ink is then counted in the second line's rows only.
  SystemFont::render("\xE7\xA1\xAE\xE5\xAE\x9A", "Arial", 24, chinese.width / 2 + 2, 100, TextAlignment::Left,
                     VerticalTextAlignment::Top, &narrow);
  int secondLine = 0;
  for (int y = chinese.height; y < std::min(narrow.height, 2 * chinese.height); ++y)
    for (int x = 0; x < narrow.width; ++x) secondLine += narrow.coverage[static_cast<size_t>(y) * narrow.width + x] > 64;
  EXPECT_GT(secondLine, 30);
  // Bad bytes are skipped, not drawn or fatal.
  SystemFont::render("A\xFF\xFE" "B", "Arial", 20, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &latin);
  TextBitmap ab;
  SystemFont::render("AB", "Arial", 20, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &ab);
  EXPECT_EQ(latin.width, ab.width);
}

TEST(SystemFontTest, AlignmentPlacesTheTextInTheBox) {
  struct Case {
    TextAlignment align;
    const char* name;
  };
  TextBitmap b[3];
  const Case cases[] = {{TextAlignment::Left, "left"}, {TextAlignment::Center, "centre"}, {TextAlignment::Right, "right"}};
  for (int i = 0; i < 3; ++i)
    SystemFont::render("ab", "Arial", 20, 200, 40, cases[i].align, VerticalTextAlignment::Center, &b[i]);
  // The bounds leave a few pixels for the space glyphs carry at their sides. Centred text is
  // judged by the middle of its ink, which should be near 100 in a box 200 wide.
  auto left = inkColumns(b[0]), centre = inkColumns(b[1]), right = inkColumns(b[2]);
  EXPECT_LT(left.first, 5);
  EXPECT_GT(right.second, 194);
  EXPECT_NEAR((centre.first + centre.second) / 2.0, 100, 4);
}

TEST(SystemFontTest, SizesAreBounded) {
  TextBitmap b;
  SystemFont::render("W", "Arial", 1e9f, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &b);
  EXPECT_LE(b.width, SystemFont::kMaxSide);
  EXPECT_LE(b.height, SystemFont::kMaxSide);
  // A NaN size must end as a tiny text, not as a huge or undefined one.
  SystemFont::render("W", "Arial", std::numeric_limits<float>::quiet_NaN(), 0, 0, TextAlignment::Left,
                     VerticalTextAlignment::Top, &b);
  EXPECT_LE(b.height, 4);
  std::string longLine(5000, 'W');
  SystemFont::render(longLine, "Arial", 30, 0, 0, TextAlignment::Left, VerticalTextAlignment::Top, &b);
  EXPECT_EQ(b.width, SystemFont::kMaxSide);  // cut off, not a texture above the limit
  SystemFont::render("x", "Arial", 12, 100000, 100000, TextAlignment::Left, VerticalTextAlignment::Top, &b);
  EXPECT_EQ(b.width, SystemFont::kMaxSide);
  // The box is cut before the pixels are stored, so the coverage matches the reduced sides and not
  // the 100000 x 100000 asked for.
  EXPECT_EQ(b.coverage.size(), static_cast<size_t>(b.width) * b.height);
}

// Faces keep their size from one text to the next and each text renders its glyphs once:
// neither may show in the pixels.
TEST(SystemFontTest, ATextLooksTheSameWhateverWasRenderedBefore) {
  auto render = [](const std::string& text, const char* font, float size, int w, int h, VerticalTextAlignment v) {
    TextBitmap b;
    SystemFont::render(text, font, size, w, h, TextAlignment::Left, v, &b);
    return b;
  };
  const std::string mixed = "Gold \xE9\x87\x91 gold";  // Latin, then the CJK face, then Latin again
  const TextBitmap first = render(mixed, "Arial", 14, 0, 0, VerticalTextAlignment::Top);
  struct Between {
    const char* name;
    const char* font;
    float size;
  };
  // Each case renders something between two identical requests: another size, another face, or the
  // same again. Any size or glyph left over from it would change the second result.
  const Between cases[] = {{"larger", "Arial", 30}, {"bold face", "Arial-Bold", 9}, {"same size", "Arial", 14}};
  for (const Between& c : cases) {
    SCOPED_TRACE(c.name);
    render(mixed, c.font, c.size, 0, 0, VerticalTextAlignment::Top);
    TextBitmap again = render(mixed, "Arial", 14, 0, 0, VerticalTextAlignment::Top);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.coverage, first.coverage);
  }
  // A text too large for every glyph to be kept: the last lines, drawn after the others were
  // rendered, match the same lines rendered alone.
  std::string many, last;
  // Steps of 7 make 60 different characters, so no glyph repeats. All lie in the range that UTF-8
  // writes in three bytes; the first, 0x4E00, becomes E4 B8 80.
  for (uint32_t i = 0; i < 60; ++i) {
    uint32_t cp = 0x4E00 + i * 7;
    char utf8[4] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F)), 0};
    many += utf8;
    if (i >= 44) last += utf8;  // the last four lines of four
  }
  const int box = SystemFont::kMaxSide;
  // Bottom alignment puts the last four lines in the same place whether or not others stand above
  // them, so the two bitmaps can be compared byte by byte.
  TextBitmap whole = render(many, "Arial", 500, box, box, VerticalTextAlignment::Bottom);
  TextBitmap alone = render(last, "Arial", 500, box, box, VerticalTextAlignment::Bottom);
  // Two blank bitmaps would also be equal, so this makes sure that there is real ink to compare.
  EXPECT_GT(std::count_if(alone.coverage.begin(), alone.coverage.end(), [](uint8_t v) { return v > 128; }), 1000);
  EXPECT_EQ(whole.coverage, alone.coverage);
}

using LabelRenderTest = enginetest::RenderTest;

TEST_F(LabelRenderTest, TheTextBoxIsInkedInTheLabelsColour) {
  LabelSystemFont* label = LabelSystemFont::create("Hi", "Arial", 24);
  label->setColor(Color3B(255, 255, 0));
  label->setAnchorPoint(Point(0, 0));
  label->setPosition(4, 4);
  scene->addChild(label);
  Size box = label->getContentSize();
  ASSERT_GT(box.width, 10);
  // The box must be narrow enough to leave clear pixels on its right for the check below.
  ASSERT_LT(box.width, 56);
  enginetest::Frame f = render();
  // The casts drop any fraction of the size, which is why the checks outside the box start one
  // pixel further on.
  int x0 = 4, y0 = 4, x1 = 4 + static_cast<int>(box.width), y1 = 4 + static_cast<int>(box.height);
  EXPECT_GT(f.countDiffering(x0, y0, x1, y1, enginetest::RenderTest::kClear), 20);
  // Nothing outside the box.
  EXPECT_EQ(f.countDiffering(x1 + 1, 0, f.width(), f.height(), enginetest::RenderTest::kClear), 0);
  EXPECT_EQ(f.countDiffering(0, y1 + 1, f.width(), f.height(), enginetest::RenderTest::kClear), 0);
  // The fullest ink is the label's colour.
  int yellow = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      enginetest::Rgba p = f.at(x, y);
      // Partly covered pixels still have some of the blue behind them, so low blue picks out those
      // the ink covers almost fully.
      yellow += p.r > 240 && p.g > 240 && p.b < 15;
    }
  EXPECT_GT(yellow, 5);
}

TEST_F(LabelRenderTest, SettersRedrawInPlace) {
  LabelSystemFont* label = LabelSystemFont::create("a", "Arial", 20);
  // The texture object and its GL name are noted here, to show later that a new string refills the
  // texture and does not replace it.
  Texture2D* texture = label->getTexture();
  unsigned name = texture->getName();
  float narrow = label->getContentSize().width;
  label->setString("aaaa");
  EXPECT_GT(label->getContentSize().width, 3 * narrow);
  EXPECT_EQ(label->getTexture(), texture);
  EXPECT_EQ(texture->getName(), name);  // the same GL texture, new pixels
  label->setDimensions(Size(30, 50));
  EXPECT_EQ(label->getContentSize(), Size(30, 50));
  label->setString("");
  EXPECT_EQ(label->getContentSize(), Size(30, 50));  // the box stays
  // An empty size removes the fixed box. With no text either, nothing is left to measure and the
  // label shrinks to zero.
  label->setDimensions(Size());
  EXPECT_EQ(label->getContentSize(), Size());
  scene->addChild(label);
  render();  // an empty label draws nothing and does not fail
}

}  // namespace
