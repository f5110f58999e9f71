#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include <vector>
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "fixtures/RenderFixture.h"
#include "pelFont/LabelPelBFont.h"

namespace {

const eng::Color4B kNone{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// A 16 x 8 page: 'A' a red 6 x 6 block at (0, 0), 'B' a green 4 x 6 block at (8, 0); 'C' sits
// on page 1, which has no image. Line height 10 (space width 5), baseline 2.
zortest::PelfFont fixtureFont() {
  zortest::PelfFont f;
  f.baseline = 2;
  f.lineHeight = 10;
  f.pageCount = 2;
  f.glyphs = {
      {'A', 0, 0, 0, 6, 6, 0, 0, 1, 8, 7},
      {'B', 0, 8, 0, 4, 6, 1, 0, 0, 7, 5},
      {'C', 1, 0, 0, 4, 4, 0, 0, 0, 4, 4},
  };
  return f;
}

std::vector<eng::Color4B> fixturePage() {
  std::vector<eng::Color4B> texels(16 * 8, kNone);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) texels[size_t(y * 16 + x)] = kRed;
    for (int x = 8; x < 12; ++x) texels[size_t(y * 16 + x)] = kGreen;
  }
  return texels;
}

class BitmapLabel : public enginetest::RenderTest {
protected:
  BitmapLabel() : RenderTest(64, 32) {}
  void SetUp() override {
    RenderTest::SetUp();
    resources = zortest::MemoryResources::install();
    // The manager keeps fonts for the process: every test has a file of its own.
    path = "font/label_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".pelf";
    for (char& c : path) c = char(std::tolower(static_cast<unsigned char>(c)));
    resources->files[path] = zortest::writePelf(fixtureFont());
    eng::TextureCache::shared()->addTexture(enginetest::texelTexture(16, 8, fixturePage()),
                                            path.substr(0, path.find('.')) + "_0.png");
  }
  void TearDown() override {
    zortest::MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  LabelPelBFont* label(const char* text, int h = 0, int v = 0, bool wrap = false, eng::Size max = eng::Size(),
                       bool toContent = false) {
    return LabelPelBFont::create(text, path.c_str(), h, v, wrap, max, toContent);
  }
  static eng::Point at(LabelPelBFont* l, size_t i) {
    LabelPelBFont::FontSprite* s = l->getFontSprite(i);
    return s ? s->getPosition() : eng::Point(-999, -999);
  }
  static std::vector<std::string> lines(LabelPelBFont* l) {
    std::vector<std::string> out;
    for (const String& s : l->getLines()) out.push_back(s.c_str());
    return out;
  }
  zortest::MemoryResources* resources = nullptr;
  std::string path;
};

TEST_F(BitmapLabel, FontsThatCannotBeReadGiveNoLabel) {
  EXPECT_EQ(LabelPelBFont::create("font/none.pelf"), nullptr);
  EXPECT_EQ(LabelPelBFont::create("x", "font/none.pelf", 0, 0, false, eng::Size(), false), nullptr);
  LabelPelBFont* empty = LabelPelBFont::create(path.c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  EXPECT_STREQ(empty->GetText(), "");
}

TEST_F(BitmapLabel, GlyphsArePlacedByTheirRecordsAndTheFontHeader) {
  // Steps: A 7 + 1, a space without glyph 5 + 1, B 5 + 1, C (no page) 5 + 1.
  LabelPelBFont* l = label("A BC");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getTextSize(), eng::Size(8 + 6 + 6 + 6, 10));
  EXPECT_EQ(l->getContentSize(), l->getTextSize());
  // Top alignment: the line's base is content height - line height = 0; a sprite's bottom is
  // base + y offset - height - baseline.
  EXPECT_EQ(at(l, 0), eng::Point(1, 8 - 6 - 2));
  EXPECT_EQ(l->getFontSprite(1), nullptr);
  EXPECT_EQ(at(l, 2), eng::Point(14, 7 - 6 - 2));
  EXPECT_EQ(l->getFontSprite(3), nullptr);
  EXPECT_EQ(l->getFontSprite(2)->getContentSize(), eng::Size(5, 6));
  EXPECT_EQ(l->getFontSprite(2)->getTextureRect(), eng::Rect(8, 0, 6, 7));
  EXPECT_EQ(l->getFontSprite(2)->codePoint, uint32_t('B'));
  // A code point above 0xFFFF draws the glyph of its low 16 bits.
  EXPECT_TRUE(l->SetText("\xF0\x90\x81\x81"));  // U+10041
  ASSERT_NE(l->getFontSprite(0), nullptr);
  EXPECT_EQ(l->getFontSprite(0)->codePoint, uint32_t('A'));
}

TEST_F(BitmapLabel, LinesBreakAtBreaksAndAtTheMaximumWidth) {
  struct Case {
    const char* name;
    const char* text;
    bool wrap;
    float width;
    std::vector<std::string> want;
  } cases[] = {
      {"hard breaks", "A\nB\r\nA", false, 0, {"A", "B", "", "A"}},
      {"a leading break makes no line", "\nAB", false, 0, {"AB"}},
      {"no wrap ignores the width", "AAAA", false, 10, {"AAAA"}},
      {"wrap per character", "AAAA", true, 16, {"AA", "AA"}},
      // Characters without glyphs count with the space width.
      {"spaces count", "A  A", true, 16, {"A ", " A"}},
      {"nothing fits: empty lines first", "AB", true, 3, {"", "A", "B"}},
  };
  for (const Case& c : cases) {
    LabelPelBFont* l = label(c.text, 0, 0, c.wrap, eng::Size(c.width, 100));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(lines(l), c.want) << c.name;
  }
}

TEST_F(BitmapLabel, TheContentSizeIsTheMaximumOnlyWhenOneIsGiven) {
  const eng::Size text(16, 10);  // "AA"
  struct Case {
    eng::Size max;
    bool toContent;
    eng::Size want;
  } cases[] = {
      {eng::Size(0, 0), false, text}, {eng::Size(0, 0), true, text},   {eng::Size(40, 0), false, text},
      {eng::Size(40, 30), false, eng::Size(40, 30)}, {eng::Size(40, 30), true, text},
  };
  for (const Case& c : cases) {
    LabelPelBFont* l = label("AA", 0, 0, false, c.max, c.toContent);
    EXPECT_EQ(l->getContentSize(), c.want) << c.max.width << "x" << c.max.height << " " << c.toContent;
  }
}

TEST_F(BitmapLabel, AlignmentMovesTheSameSpritesAtOnce) {
  LabelPelBFont* l = label("AB\nA", 0, 0, false, eng::Size(40, 30));
  LabelPelBFont::FontSprite* first = l->getFontSprite(0);
  // Line 1 "AB" is 14 wide, line 2 "A" 8; the text 14 x 20 in a 40 x 30 box.
  EXPECT_EQ(at(l, 0), eng::Point(1, 20));
  EXPECT_EQ(at(l, 3), eng::Point(1, 10));
  struct Case {
    int h, v;
    eng::Point first, last;
  } cases[] = {
      {1, 0, eng::Point(13 + 1, 20), eng::Point(13 + 3 + 1, 10)},
      {2, 0, eng::Point(26 + 1, 20), eng::Point(26 + 6 + 1, 10)},
      {0, 1, eng::Point(1, 15), eng::Point(1, 5)},
      {0, 2, eng::Point(1, 10), eng::Point(1, 0)},
  };
  for (const Case& c : cases) {
    l->setTextAlignment(c.h, c.v);
    EXPECT_EQ(l->getFontSprite(0), first);
    EXPECT_EQ(at(l, 0), c.first) << c.h << c.v;
    EXPECT_EQ(at(l, 3), c.last) << c.h << c.v;
  }
  // Outside 0 to 2 horizontally nothing is placed again.
  l->setTextAlignment(0, 0);
  l->setTextAlignment(7, 0);
  EXPECT_EQ(at(l, 0), eng::Point(1, 20));
}

TEST_F(BitmapLabel, NewTextsReuseTheSpritesByIndex) {
  LabelPelBFont* l = label("AB");
  LabelPelBFont::FontSprite* s0 = l->getFontSprite(0);
  LabelPelBFont::FontSprite* s1 = l->getFontSprite(1);
  EXPECT_FALSE(l->SetText("AB"));
  EXPECT_FALSE(l->SetText(nullptr));
  EXPECT_TRUE(l->SetText("BA"));
  EXPECT_EQ(l->getFontSprite(0), s0);
  EXPECT_EQ(l->getFontSprite(1), s1);
  EXPECT_EQ(s0->codePoint, uint32_t('B'));
  EXPECT_EQ(s0->getTextureRect(), eng::Rect(8, 0, 6, 7));
  EXPECT_EQ(at(l, 0), eng::Point(0, 7 - 6 - 2));
  EXPECT_EQ(at(l, 1), eng::Point(6 + 1, 8 - 6 - 2));
  EXPECT_EQ(l->getChildrenCount(), 2u);

  const eng::Size size = l->getContentSize();
  EXPECT_TRUE(l->SetText(""));
  EXPECT_FALSE(s0->isVisible());
  EXPECT_FALSE(s1->isVisible());
  EXPECT_EQ(l->getContentSize(), size);
  EXPECT_TRUE(l->SetText("A"));
  EXPECT_TRUE(s0->isVisible());
  EXPECT_FALSE(s1->isVisible());
}

TEST_F(BitmapLabel, OpacityReachesOnlyTheVisibleGlyphs) {
  LabelPelBFont* l = label("AB");
  l->SetText("A");
  l->setOpacity(100);
  EXPECT_EQ(l->getOpacity(), 100);
  EXPECT_EQ(l->getFontSprite(0)->getOpacity(), 100);
  LabelPelBFont::FontSprite* hidden = static_cast<LabelPelBFont::FontSprite*>(l->getChildByTag(1));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->getOpacity(), 255);
}

TEST_F(BitmapLabel, DrawsTheGlyphsInThePageColours) {
  LabelPelBFont* l = label("A B");
  l->setAnchorPoint(eng::Point(0, 0));
  l->setPosition(10, 10);
  l->setColor(eng::Color3B(0, 0, 0));  // does not reach the glyphs
  scene->addChild(l);
  enginetest::Frame f = render();
  // The texture rect is one texel wider and higher than the glyph, at its bottom right: A's
  // 6 x 6 red starts at (10 + 1, 10 + 0 + 1), B's 4 x 6 green at (10 + 14, 10 - 1 + 1).
  EXPECT_PIXEL(f, 11, 11, 255, 0, 0);
  EXPECT_PIXEL(f, 16, 16, 255, 0, 0);
  EXPECT_PIXEL(f, 24, 10, 0, 255, 0);
  EXPECT_PIXEL(f, 27, 15, 0, 255, 0);
  EXPECT_PIXEL(f, 19, 12, 0, 0, 255);  // the space
  EXPECT_EQ(f.countDiffering(0, 0, 64, 32, kClear), 6 * 6 + 4 * 6) << "only the glyphs";
}

// The largest metrics a font may carry, over a long text, pass the range of int: the widths and
// the pen stay in range and in order.
TEST_F(BitmapLabel, LongTextsOfTheLargestMetricsStayInRange) {
  const int big = PelBFont::kMaxMetric;
  zortest::PelfFont wide;
  wide.lineHeight = big;  // a glyph-less space is big / 2 + 1 wide
  wide.glyphs = {{'W', 0, 0, 0, 1, 1, 0, 0, 0, 0, big}};
  const std::string widePath = path.substr(0, path.find('.')) + "_wide.pelf";
  resources->files[widePath] = zortest::writePelf(wide);
  eng::TextureCache::shared()->addTexture(enginetest::texelTexture(16, 8, fixturePage()),
                                          widePath.substr(0, widePath.find('.')) + "_0.png");
  const int64_t spaceStep = big / 2 + 1, glyphStep = big + 1;
  struct Case {
    const char* name;
    std::string gap;  // between two glyphs
    eng::Size size;
    eng::Point last;  // where the second glyph goes
  } cases[] = {
      {"one line of 140,000 spaces", std::string(140000, ' '), eng::Size(float(textlines::kMaxExtent), float(big)),
       eng::Point(float(glyphStep + 140000 * spaceStep), -1)},
      {"66,000 empty lines", std::string(66000, '\n'), eng::Size(float(glyphStep), float(66001) * float(big)),
       eng::Point(0, float(textlines::kMaxExtent - 1 - int64_t(66000) * big))},
  };
  for (const Case& c : cases) {
    const std::string text = "W" + c.gap + "W";
    LabelPelBFont* l = LabelPelBFont::create(text.c_str(), widePath.c_str(), 0, 0, false, eng::Size(), false);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getTextSize(), c.size) << c.name;
    EXPECT_EQ(at(l, text.size() - 1), c.last) << c.name;
  }
}

}  // namespace
