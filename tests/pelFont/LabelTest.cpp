/*
 * Tests the text label drawn with FreeType glyphs, from line breaking and placement to the pixels
 * on screen. A label splits its text into lines, takes each glyph from the shared atlas of its
 * size and puts it on a sprite that later texts reuse by index. Markup for colours, images and
 * links is read only when a delegate is set. The first fixture checks positions and states, the
 * second renders frames and compares them with FreeType or with a fresh label. The font service is
 * shared by the tests, so atlases outlive a single test.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "engine/ReleasePool.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "fixtures/EngineFixture.h"
#include "fixtures/RenderFixture.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontAgent.h"
#include "pelFont/PelFontCache.h"
#include "tests/pelFont/FontFixture.h"

namespace {

std::string utf8(const String& s) { return s.c_str(); }

std::vector<std::string> lines(LabelPelFont* label) {
  std::vector<std::string> out;
  for (const String& line : label->getLines()) out.push_back(utf8(line));
  return out;
}

// Labels of the shared font service with DejaVu Sans installed as "sans".
class Label : public enginetest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    fonttest::installFontResources();
    // From the second test on the name is taken already and the call just reports success. The
    // font keeps its atlases, so a test that depends on an empty or small atlas needs a size no
    // other test uses.
    ASSERT_TRUE(PelFontAgent::shared()->InstallFont("sans", "font/dejavu.ttf"));
    font = PelFontAgent::shared()->getFont("sans");
  }
  void TearDown() override {
    // Create hands the caller a reference; the fixture gives it back before the engine is taken
    // down.
    for (LabelPelFont* l : made) l->release();
    // The delegate sits on the shared service and would turn on markup in the tests that follow.
    PelFontAgent::shared()->setGlobalDelegate(nullptr);
    zortest::MemoryResources::uninstall();
    EngineTest::TearDown();
  }
  LabelPelFont* label(int size, bool outline = false) {
    LabelPelFont* l = LabelPelFont::Create("sans");
    made.push_back(l);
    l->SetFontSize(size);
    // Set either way, because with outlines on the pen moves by the advance of the outlined glyph
    // and the expected widths would not hold.
    l->setStrokerEnabled(outline);
    return l;
  }
  int advance(int size, uint32_t cp) { return font->getFontCache(size)->getGlyph(cp)->advanceX; }
  PelFont* font = nullptr;
  std::vector<LabelPelFont*> made;
};

TEST_F(Label, UnknownFontsGiveNoLabel) {
  EXPECT_EQ(LabelPelFont::Create("nope"), nullptr);
  EXPECT_EQ(LabelPelFont::Create(nullptr, "x", 0, 0, false, eng::Size(10, 10), true, "nope"), nullptr);
}

TEST_F(Label, LinesBreakAtBreaksAndWhereTheWidthEnds) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> want;
  } hard[] = {
      {"two breaks leave an empty line", "a\n\nb", {"a", "", "b"}},
      {"a trailing break ends with an empty line", "a\n", {"a", ""}},
      {"a leading break makes no line", "\na", {"a"}},
      {"two leading breaks make one", "\n\na", {"", "a"}},
      {"carriage returns break too", "a\rb", {"a", "b"}},
      {"no text, no line", "", {}},
  };
  LabelPelFont* l = label(20);
  for (const Case& c : hard) {
    l->SetText("-");  // a different text every time
    l->SetText(c.text);
    EXPECT_EQ(lines(l), c.want) << c.name;
  }
  const int step = advance(20, 'a') + 1;  // with the character spacing
  l->setWarppedEnabled(true);
  // Exactly five steps wide: a line that just reaches the maximum still fits. The width includes
  // the spacing after the last character.
  l->setMaxSize(eng::Size(float(5 * step), 100), true);
  l->SetText("aaaaaaaaaa");
  EXPECT_EQ(lines(l), (std::vector<std::string>{"aaaaa", "aaaaa"}));
  EXPECT_EQ(l->getTextSize().width, 5 * step);
  EXPECT_EQ(l->getTextSize().height, 2 * l->getMaxLineHeight());
  EXPECT_EQ(l->getContentSize(), l->getTextSize());
  // One pixel less leaves room for four, so ten characters give 4 + 4 + 2 and the break starts a
  // line of its own.
  l->setMaxSize(eng::Size(float(5 * step - 1), 100), true);
  l->SetText("aaaaaaaaaa\naa");
  EXPECT_EQ(lines(l), (std::vector<std::string>{"aaaa", "aaaa", "aa", "aa"}));
  // Markup takes no room: the colour goes with the character after it.
  PelFontAgent::shared()->setGlobalDelegate(CTextDelegate::shared());
  l->SetText("aaaa#<color>FF0000</color>aaaaaa");
  // The ten letters alone make 4 + 4 + 2. Had the markup been counted, there would be more lines.
  EXPECT_EQ(lines(l).size(), 3u);
}

TEST_F(Label, ASingleLineEndsWithDots) {
  PelFontAgent::shared()->setGlobalDelegate(CTextDelegate::shared());
  LabelPelFont* l = label(20);
  // Only a text with a break is cut: its first line keeps three characters and gets dots if it had
  // more. "one line" has eight characters but no break, so it stays whole. GetText still returns
  // the full text.
  l->setSingleLineEnabled(true);
  l->SetText("abcdef\nxyz");
  EXPECT_EQ(utf8(l->getCodePointText()), "abc...");
  EXPECT_EQ(lines(l), std::vector<std::string>{"abc..."});
  EXPECT_STREQ(l->GetText(), "abcdef\nxyz");
  l->SetText("abc\nxyz");  // exactly three characters stay as they are
  EXPECT_EQ(utf8(l->getCodePointText()), "abc");
  l->SetText("abcd#<color>FF0000</color>ef\nx");  // markup after the cut goes too
  EXPECT_EQ(utf8(l->getCodePointText()), "abc...");
  l->SetText("one line");
  EXPECT_EQ(utf8(l->getCodePointText()), "one line");
}

TEST_F(Label, TheSameTextAgainRebuildsNothing) {
  LabelPelFont* l = label(20);
  l->SetText("ab");
  l->SetTextColor(eng::Color3B(200, 50, 120));
  // The outline colour is the text colour less 100 per channel, stopping at 0: 200, 50, 120
  // becomes 100, 0, 20.
  EXPECT_EQ(l->getStrokerColor(), eng::Color3B(100, 0, 20));
  EXPECT_TRUE(l->SetText("ab"));
  // The new colour reaches the sprites only when a text is laid out, and the same text returns
  // true without doing so.
  EXPECT_EQ(l->getFontSprite(0)->getColor(), eng::Color3B::white());
  l->SetText("abc");
  EXPECT_EQ(l->getFontSprite(0)->getColor(), eng::Color3B(200, 50, 120));
  l->SetStrokerColor(eng::Color3B(1, 2, 3));
  l->SetTextColor(eng::Color3B(200, 50, 120));  // the same colour keeps the outline colour
  EXPECT_EQ(l->getStrokerColor(), eng::Color3B(1, 2, 3));
  EXPECT_FALSE(l->SetText(static_cast<const char*>(nullptr)));
}

TEST_F(Label, AlignmentPlacesTheLineInTheBox) {
  LabelPelFont* l = label(20);
  // With false the content size stays the given box, which leaves free space for the alignment to
  // share out.
  l->setMaxSize(eng::Size(200, 100), false);
  l->setTextAlignment(1, 1);
  l->SetText("HH");
  const int h = l->getMaxLineHeight();
  ASSERT_GT(h, 0);
  EXPECT_EQ(l->getContentSize(), eng::Size(200, 100));
  const int width = int(l->getTextSize().width);
  // Half pixels are dropped on both axes: with h = 23, y0 is 77 - 38.5 = 38.5, cut to 38.
  const int x0 = (200 - width) / 2;
  const int y0 = int(float(100 - h) - float(100 - h) / 2);
  const tgaGlyphData* g = l->getFontSprite(0)->glyph;
  // The sprite's corner is the bottom left of the bitmap: left is added to the pen, and top -
  // height is the bitmap's bottom seen from the baseline. The descender is negative, so
  // subtracting it lifts the baseline above the bottom of the line.
  EXPECT_EQ(l->getFontSprite(0)->getPosition(),
            eng::Point(float(x0 + g->left), float(y0 + g->top - g->height - l->getDescenderHeight())));
  EXPECT_EQ(l->getFontSprite(1)->getPositionX(), float(x0 + g->advanceX + 1 + g->left));
  struct Case {
    int h, v;
    int x, y;
  } cases[] = {
      {0, 0, 0, 100 - h}, {2, 2, 200 - width, 0}, {0, 1, 0, y0}, {2, 0, 200 - width, 100 - h},
  };
  // 0, 1 and 2 mean left, centre, right and top, middle, bottom. As y grows upwards, the top line
  // stands at 100 - h. The "-" in between forces a new layout, since the same text again places
  // nothing.
  for (const Case& c : cases) {
    l->setTextAlignment(c.h, c.v);
    l->SetText("-");
    l->SetText("HH");
    EXPECT_EQ(l->getFontSprite(0)->getPosition(),
              eng::Point(float(c.x + g->left), float(c.y + g->top - g->height - l->getDescenderHeight())))
        << c.h << "," << c.v;
  }
}

TEST_F(Label, OutlinesSitBehindTheirGlyphs) {
  LabelPelFont* l = label(22, true);
  l->SetText("Ho");
  for (int i = 0; i < 2; ++i) {
    LabelPelFont::FontSprite* s = l->getFontSprite(i);
    ASSERT_NE(s, nullptr);
    // The outline is a child of its glyph's sprite under tag 0, and the negative z order draws it
    // before its parent.
    auto* outline = static_cast<LabelPelFont::FontStrokerSprite*>(s->getChildByTag(0));
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->isVisible());
    EXPECT_EQ(outline->getZOrder(), -1);
    // The position is relative to the glyph's corner. An outline one pixel larger all round has
    // left 1 smaller and top 1 greater, which gives (-1, -1).
    EXPECT_EQ(outline->getPosition(), eng::Point(float(outline->glyph->left - s->glyph->left),
                                                 float(s->glyph->top - outline->glyph->top)));
    // The text colour is still white here, and 255 - 100 is 155.
    EXPECT_EQ(outline->getColor(), eng::Color3B(155, 155, 155));
  }
  // The advance is the outlined glyph's.
  const int outlined = font->getFontCache(22)->getStrokerGlyph('H')->advanceX;
  // Taking left off each position gives the pen, so the difference is the step between the two
  // glyphs.
  EXPECT_EQ(l->getFontSprite(1)->getPositionX() - l->getFontSprite(1)->glyph->left,
            l->getFontSprite(0)->getPositionX() - l->getFontSprite(0)->glyph->left + outlined + 1);
  l->setStrokerEnabled(false);
  l->SetText("oH");
  // The sprite is reused and keeps its outline child, which is only hidden.
  EXPECT_FALSE(l->getFontSprite(0)->getChildByTag(0)->isVisible());
}

TEST_F(Label, ImagesAndLinksBelongToTheCurrentText) {
  PelFontDelegate* delegate = PelFontDelegate::create();
  eng::Texture2D* texture = new eng::Texture2D;
  delegate->AddImage("coin", eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 12, 10)));
  LabelPelFont* l = label(20);
  l->SetDelegate(delegate);
  for (int round = 0; round < 3; ++round) {
    // The two texts alternate so that every round is laid out anew; counts that stay at 1 show
    // that the old images and links were dropped. The last round has the link first, which puts
    // the image at index 3.
    l->SetText(round % 2 ? "#<image>coin</image>#<linke>1,a,p</linke>" : "#<linke>1,a,p</linke>#<image>coin</image>x");
    EXPECT_EQ(l->getImageCount(), 1u);
    EXPECT_EQ(l->getLinkCount(), 1u);
  }
  LabelPelFont::FontSprite* image = l->getFontSprite(3);  // after the link's three code points
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->isGlyph);
  EXPECT_EQ(image->getContentSize(), eng::Size(12, 10));
  EXPECT_EQ(image->getColor(), eng::Color3B::white());
  // Without any delegate the markup is plain text.
  l->SetDelegate(nullptr);
  l->SetText("#<reset>");
  EXPECT_EQ(utf8(l->getCodePointText()), "#<reset>");
  delegate->release();
  texture->release();
}

TEST_F(Label, ImagesOutliveTheDelegateThatNamedThem) {
  PelFontDelegate* delegate = PelFontDelegate::create();
  eng::Texture2D* texture = new eng::Texture2D;
  delegate->AddImage("coin", eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 12, 10)));
  texture->release();
  LabelPelFont* l = label(70);
  l->SetDelegate(delegate);
  l->SetText("#<image>coin</image>A");
  // From here neither the delegate nor the test holds the image; only what the label itself kept
  // can still serve it.
  l->SetDelegate(nullptr);
  delegate->release();
  eng::ReleasePool::current().drain();
  std::string many;
  for (char c = 'B'; c <= 'z'; ++c) many += c;
  label(70)->SetText(many.c_str());  // grows the shared atlas: the first label lays out again
  // The label notices the grown atlas when it is visited, and has to lay out the image without a
  // delegate to look it up.
  l->visit();
  // The pen of "A" stands after the 12 pixel image and one pixel of spacing, so the image has kept
  // its width.
  EXPECT_EQ(l->getFontSprite(1)->getPositionX() - float(l->getFontSprite(1)->glyph->left), 12 + 1);
}

TEST_F(Label, ATextBeforeAnySizeIsLaidOutOnceASizeIsSet) {
  // Made without the fixture's helper, which would set a size at once.
  LabelPelFont* l = LabelPelFont::Create("sans");
  made.push_back(l);
  EXPECT_TRUE(l->SetText("ab"));
  EXPECT_STREQ(l->GetText(), "ab");
  // Without a size the text is stored but gets no sprites. SetFontSize then lays it out with no
  // further SetText.
  EXPECT_EQ(l->getFontSprite(0), nullptr);
  EXPECT_EQ(l->getMaxLineHeight(), 0);
  l->SetFontSize(20);
  ASSERT_NE(l->getFontSprite(0), nullptr);
  EXPECT_GT(l->getContentSize().width, 0);
}

TEST_F(Label, OnlyMarkupDrawsNothingAndDoesNotFail) {
  PelFontAgent::shared()->setGlobalDelegate(CTextDelegate::shared());
  LabelPelFont* l = label(97);  // a fresh atlas without a glyph
  l->SetText("#<color>FF0000</color>#<reset>");
  EXPECT_EQ(l->getContentSize(), eng::Size(0, float(l->getMaxLineHeight())));  // one empty line
  // No glyph was asked for, so the atlas has no buffer yet, and the visit below must cope with
  // that.
  EXPECT_EQ(font->getFontCache(97)->getCacheSize(), eng::Size(0, 0));
  l->visit();
}

TEST_F(Label, AGrownAtlasRebuildsEveryLabelAtItsNextDraw) {
  LabelPelFont* first = label(64);
  first->SetText("A");
  const eng::Rect before = first->getFontSprite(0)->getTextureRect();
  // The texture rect is in pixels, but v is a share of the texture's height: row 64 is 0.25 of 256
  // rows and 0.125 of 512. When the atlas grows, the rect stays right and the old v does not.
  const float vBefore = first->getFontSprite(0)->getQuad().bl.v;
  PelFontCache* atlas = font->getFontCache(64);
  LabelPelFont* second = label(64);
  std::string many;
  for (char c = 'B'; c <= 'z'; ++c) many += c;
  second->SetText(many.c_str());
  // Without growth the checks below would have nothing to show.
  ASSERT_GT(atlas->getCacheSize().height, 256);
  EXPECT_EQ(first->getFontSprite(0)->getQuad().bl.v, vBefore);  // stale until drawn
  first->visit();
  EXPECT_EQ(first->getFontSprite(0)->getTextureRect(), before);
  EXPECT_NE(first->getFontSprite(0)->getQuad().bl.v, vBefore);
}

TEST_F(Label, OpacityReachesTheVisibleGlyphsAndOutlines) {
  LabelPelFont* l = label(20, true);
  l->SetText("abc");
  // The shorter text hides the second and third sprite, so the opacity set next passes them by.
  l->SetText("x");
  l->setOpacity(90);
  EXPECT_EQ(l->getFontSprite(0)->getOpacity(), 90);
  EXPECT_EQ(static_cast<eng::Sprite*>(l->getFontSprite(0)->getChildByTag(0))->getOpacity(), 90);
  l->SetText("abc");
  // Laying out a text shows the sprite again but does not hand it the label's opacity.
  EXPECT_EQ(l->getFontSprite(2)->getOpacity(), 255);  // hidden then, so untouched
}

// Drawn glyphs, read back: the glyph's box on screen is FreeType's bitmap box of the glyph.
class LabelDrawing : public enginetest::RenderTest {
protected:
  LabelDrawing() : RenderTest(96, 64) {}
  void SetUp() override {
    RenderTest::SetUp();
    fonttest::installFontResources();
    ASSERT_TRUE(PelFontAgent::shared()->InstallFont("sans", "font/dejavu.ttf"));
  }
  void TearDown() override {
    zortest::MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  struct Box {
    // The box starts inside out, so the first pixel found sets all four sides.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive, drawing coordinates
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  };
  // Finds the box around the pixels whose red is above the threshold. It relies on red text over a
  // background without red, so that red stands for the glyph's coverage.
  static Box redBox(const enginetest::Frame& f, int threshold) {
    Box b;
    for (int y = 0; y < f.height(); ++y)
      for (int x = 0; x < f.width(); ++x)
        if (f.at(x, y).r > threshold) {
          b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
          b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
  }
};

TEST_F(LabelDrawing, GlyphBoxesMatchFreeTypesMetrics) {
  const int pixels = 32;
  for (unsigned cp : {unsigned('H'), unsigned('g')}) {
    LabelPelFont* l = LabelPelFont::Create("sans");
    l->SetFontSize(pixels);
    l->setStrokerEnabled(false);
    l->SetTextColor(eng::Color3B(255, 0, 0));
    // Bottom alignment and an anchor of (0, 0) put the bottom left of the line at the label's
    // position, from which the expected box is worked out.
    l->setTextAlignment(0, 2);
    l->setAnchorPoint(eng::Point(0, 0));
    l->setPosition(10, 12);
    // One char holds the whole code point, which works only for code points below 128.
    const char text[2] = {char(cp), 0};
    l->SetText(text);
    scene->addChild(l);
    // The scene holds the label now, so removing it at the end of the loop lets it go and the next
    // glyph is drawn alone.
    l->release();
    enginetest::Frame f = render();
    // Where FreeType's own rendering says the glyph's covered pixels are.
    fonttest::ReferenceFace reference(fonttest::kDejaVuFile, pixels);
    FT_GlyphSlot slot = reference.render(cp);
    ASSERT_NE(slot, nullptr);
    // Leaves out the faintest edge pixels, by the same measure in the drawn frame and in
    // FreeType's bitmap.
    const int threshold = 40;
    Box want;
    // The descender is negative, so the baseline lies above the label's bottom at 12: with -8 it
    // would be at 20.
    const int baseline = 12 - int(reference.face->size->metrics.descender >> 6);
    for (unsigned r = 0; r < slot->bitmap.rows; ++r)
      for (unsigned c = 0; c < slot->bitmap.width; ++c)
        if (slot->bitmap.buffer[r * unsigned(slot->bitmap.pitch) + c] > threshold) {
          // Bitmap rows run downwards while y grows upwards, and the top row is the pixel just
          // below bitmap_top: with baseline 20 and top 5, row 0 is at y = 24.
          const int x = 10 + slot->bitmap_left + int(c), y = baseline + slot->bitmap_top - 1 - int(r);
          want.x0 = std::min(want.x0, x), want.x1 = std::max(want.x1, x);
          want.y0 = std::min(want.y0, y), want.y1 = std::max(want.y1, y);
        }
    const Box got = redBox(f, threshold);
    EXPECT_TRUE(got == want) << "glyph " << cp << ": drawn " << got.x0 << "," << got.y0 << "-" << got.x1 << ","
                             << got.y1 << ", FreeType " << want.x0 << "," << want.y0 << "-" << want.x1 << ","
                             << want.y1;
    if (!(got == want)) context->saveFrameToPNG(framePath(f.index()));
    l->removeFromParent();
  }
}

// Sprites are reused by index: a label laid out again draws what a fresh label with the
// same text draws, whatever stood at those indices before (more glyphs, an image).
TEST_F(LabelDrawing, ALabelLaidOutAgainDrawsWhatAFreshLabelDraws) {
  PelFontDelegate* delegate = PelFontDelegate::create();
  delegate->AddImage("coin", eng::SpriteFrame::createWithTexture(
                                 enginetest::texelTexture(2, 2, std::vector<eng::Color4B>(4, {0, 255, 0, 255})),
                                 eng::Rect(0, 0, 2, 2)));
  // Gives one label all the texts in turn and renders once at the end, so only the last text is
  // seen. Earlier texts can show only through what they left in the reused sprites.
  auto drawn = [&](const std::vector<const char*>& texts) {
    LabelPelFont* l = LabelPelFont::Create("sans");
    l->SetDelegate(delegate);
    l->SetFontSize(20);
    l->setAnchorPoint(eng::Point(0, 0));
    l->setPosition(4, 20);
    for (const char* text : texts) l->SetText(text);
    scene->addChild(l);
    l->release();
    enginetest::Frame f = render();
    l->removeFromParent();
    return f;
  };
  const struct {
    const char* name;
    const char* before;
    const char* text;
  } cases[] = {
      {"a longer text before", "#<color>FF0000</color>Hello world", "Hi"},
      {"a shorter text before", "Hi", "#<color>FF0000</color>Hello world"},
      {"an image where a glyph goes", "#<image>coin</image>B", "AB"},
      {"a glyph where an image goes", "AB", "#<image>coin</image>B"},
  };
  for (const auto& c : cases) {
    const enginetest::Frame fresh = drawn({c.text});
    const enginetest::Frame again = drawn({c.before, c.text});  // the last frame: saved when it differs
    // Both labels have the same place, size and delegate, so the frames must match in every pixel.
    // A leftover colour, image size or visible sprite would show up here.
    EXPECT_TRUE(again.pixels() == fresh.pixels()) << c.name;
    if (again.pixels() != fresh.pixels()) context->saveFrameToPNG(framePath(again.index()));
  }
  delegate->release();
}

}  // namespace
