/*
 * Tests the glyph atlas, the pixel buffer in which a font collects its drawn glyphs for one size.
 * The first tests reserve bare rectangles and follow the shelves, the growth in rows and the
 * refusals. The later ones ask for real glyphs, compare their pixels and metrics with FreeType's
 * own rendering, and check when the texture is brought up to date. Each test has its own agent, so
 * its atlases start empty.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/ReleasePool.h"
#include "engine/Texture2D.h"
#include "pelFont/PelFontAgent.h"
#include "pelFont/PelFontCache.h"
#include "tests/pelFont/FontFixture.h"

namespace {

class GlyphAtlas : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::installFontResources();
    ASSERT_TRUE(agent.Init());
    ASSERT_TRUE(agent.InstallFont("sans", "font/dejavu.ttf"));
    font = agent.getFont("sans");
  }
  void TearDown() override {
    // The limit is static, so it is put back here even when a test stops at a failed assertion.
    PelFontCache::setHeightLimitForTesting(0);
    eng::ReleasePool::current().drain();
    zortest::MemoryResources::uninstall();
  }
  struct Spot {
    size_t x, y;
    bool operator==(const Spot& o) const { return x == o.x && y == o.y; }
  };
  // Reserves a rectangle and returns its corner. The start values are impossible positions, so a
  // call that writes no coordinates cannot pass for one placed at (0, 0).
  static Spot place(PelFontCache* atlas, size_t w, size_t h) {
    Spot s{~size_t(0), ~size_t(0)};
    EXPECT_TRUE(atlas->getCache(w, h, &s.x, &s.y)) << w << "x" << h;
    return s;
  }
  // The alpha of the buffer's pixel.
  static int alphaAt(PelFontCache* atlas, size_t x, size_t y) { return atlas->pixels()[(y * 256 + x) * 4 + 3]; }

  PelFontAgent agent;
  PelFont* font = nullptr;
};

TEST_F(GlyphAtlas, ShelvesFillLeftToRightWithTwoPixelGaps) {
  PelFontCache* atlas = font->getFontCache(200);  // a size no glyph test uses
  // No buffer exists before the first glyph; placing one makes it 256 x 256.
  EXPECT_EQ(atlas->getCacheSize().width, 0);
  EXPECT_EQ(place(atlas, 30, 20), (Spot{0, 0}));
  EXPECT_EQ(atlas->getCacheSize().width, 256);
  EXPECT_EQ(atlas->getCacheSize().height, 256);
  std::vector<Spot> row;
  // Each glyph takes 30 + 2 pixels, so glyph i starts at 32 * i and the last of these ends at 254.
  // The third is the tallest and sets the height of the shelf.
  for (int i = 1; i < 8; ++i) row.push_back(place(atlas, 30, i == 3 ? 40 : 10));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(row[i - 1], (Spot{size_t(32 * i), 0})) << i;
  // The ninth would end at 288: a new shelf under the tallest glyph of the first (40 + 2).
  EXPECT_EQ(place(atlas, 30, 10), (Spot{0, 42}));
  // 254 + 2 fills the row exactly, but this shelf is already taken up to 32. The next one starts
  // at 42 + 10 + 2 = 54.
  EXPECT_EQ(place(atlas, 254, 5), (Spot{0, 54}));
}

TEST_F(GlyphAtlas, GrowingKeepsPlacedPixelsAndClearsNewRows) {
  PelFontCache* atlas = font->getFontCache(201);
  EXPECT_EQ(place(atlas, 100, 200), (Spot{0, 0}));
  std::vector<uint8_t> before = atlas->pixels();
  EXPECT_EQ(place(atlas, 200, 100), (Spot{0, 202}));  // ends below row 256
  EXPECT_EQ(atlas->getCacheSize().height, 512);
  ASSERT_EQ(atlas->pixels().size(), 256u * 512 * 4);
  // The width stays 256, so growing only adds rows at the end and the old buffer is the first part
  // of the new one.
  EXPECT_EQ(0, std::memcmp(atlas->pixels().data(), before.data(), before.size()));
  for (size_t i = before.size(); i < atlas->pixels().size(); ++i) ASSERT_EQ(atlas->pixels()[i], 0) << i;
  // A tall glyph grows as far as it needs at once.
  EXPECT_EQ(place(atlas, 10, 600), (Spot{202, 202}));
  // The glyph still fits the shelf at row 202 and ends at 802, so the height goes up to the next
  // multiple of 256.
  EXPECT_EQ(atlas->getCacheSize().height, 1024);
}

TEST_F(GlyphAtlas, GlyphsThatCannotFitAreRefusedAndChangeNothing) {
  PelFontCache::setHeightLimitForTesting(512);
  PelFontCache* atlas = font->getFontCache(202);
  EXPECT_EQ(place(atlas, 10, 10), (Spot{0, 0}));
  size_t x = 7, y = 7;
  // The gap counts against the limits: 255 + 2 passes the width of 256, and 511 + 2 passes the 512
  // rows. The last height would become 0 if it were cut to 32 bits.
  struct Case {
    size_t w, h;
  } refused[] = {{255, 10}, {100000, 1}, {10, 511}, {10, size_t(1) << 40}};
  for (const Case& c : refused) {
    EXPECT_FALSE(atlas->getCache(c.w, c.h, &x, &y)) << c.w << "x" << c.h;
    EXPECT_EQ(atlas->getCacheSize().height, 256);
  }
  EXPECT_EQ(place(atlas, 10, 400), (Spot{12, 0}));  // up to the limit
  EXPECT_EQ(atlas->getCacheSize().height, 512);
  // 24 + 250 passes the width, so a shelf opens at 400 + 2. The next free column on it is 252.
  EXPECT_EQ(place(atlas, 250, 10), (Spot{0, 402}));
  EXPECT_FALSE(atlas->getCache(250, 200, &x, &y));  // would need 768 rows
  EXPECT_EQ(atlas->getCacheSize().height, 512);
  // A refused call leaves its output arguments alone.
  EXPECT_EQ(x, 7u);
  // 252 + 2 + 2 ends exactly at 256, so this only fits if the refused glyph did not open a new
  // shelf.
  EXPECT_EQ(place(atlas, 2, 2), (Spot{252, 402}));  // the shelf is where it was
}

TEST_F(GlyphAtlas, GlyphsMatchFreeTypesOwnRendering) {
  const int pixels = 24;
  PelFontCache* atlas = font->getFontCache(pixels);
  fonttest::ReferenceFace reference(fonttest::kDejaVuFile, pixels);
  // FreeType's metrics are in 1/64 pixel. Each part is cut to whole pixels on its own, and the
  // shift rounds a negative descender downwards: -333 >> 6 is -6, not -5.
  EXPECT_EQ(atlas->getMaxLineHeight(),
            (reference.face->size->metrics.ascender >> 6) - (reference.face->size->metrics.descender >> 6));
  EXPECT_EQ(atlas->getDescenderHeight(), reference.face->size->metrics.descender >> 6);
  EXPECT_LT(atlas->getDescenderHeight(), 0);
  for (unsigned cp : {unsigned('A'), unsigned('g'), unsigned('W'), 0x20ACu}) {
    tgaGlyphData* g = atlas->getGlyph(cp);
    ASSERT_NE(g, nullptr) << cp;
    // The slot belongs to the face and the next render overwrites it, so each glyph is compared
    // before the loop goes on.
    FT_GlyphSlot slot = reference.render(cp);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(g->width, int(slot->bitmap.width)) << cp;
    EXPECT_EQ(g->height, int(slot->bitmap.rows)) << cp;
    EXPECT_EQ(g->left, slot->bitmap_left) << cp;
    EXPECT_EQ(g->top, slot->bitmap_top) << cp;
    // The advance is rounded to the nearest pixel: 928 / 64 is 14.5, and (928 + 32) >> 6 gives 15.
    EXPECT_EQ(g->advanceX, int((slot->advance.x + 32) >> 6)) << cp;
    int mismatches = 0;
    for (unsigned r = 0; r < slot->bitmap.rows; ++r)
      for (unsigned c = 0; c < slot->bitmap.width; ++c)
        if (alphaAt(atlas, size_t(g->atlasX) + c, size_t(g->atlasY) + r) != slot->bitmap.buffer[r * slot->bitmap.pitch + c])
          ++mismatches;
    EXPECT_EQ(mismatches, 0) << cp;
    // White, so that a sprite's colour tints it.
    const uint8_t* p = &atlas->pixels()[(size_t(g->atlasY) * 256 + size_t(g->atlasX)) * 4];
    EXPECT_EQ(p[0], 255);
  }
}

TEST_F(GlyphAtlas, OutlinedGlyphsAreOnePixelWiderAllRound) {
  PelFontCache* atlas = font->getFontCache(24);
  for (unsigned cp : {unsigned('H'), unsigned('o')}) {
    tgaGlyphData* g = atlas->getGlyph(cp);
    tgaGlyphData* o = atlas->getStrokerGlyph(cp);
    ASSERT_TRUE(g && o) << cp;
    EXPECT_NE(g, o);
    // One pixel on each side makes two in width and height, and moves left by -1 and top by +1.
    // The tolerance of 1 allows for the rounding of the shape to whole pixels.
    EXPECT_NEAR(o->width, g->width + 2, 1) << cp;
    EXPECT_NEAR(o->height, g->height + 2, 1) << cp;
    EXPECT_NEAR(o->left - g->left, -1, 1) << cp;
    EXPECT_NEAR(g->top - o->top, -1, 1) << cp;
    EXPECT_EQ(atlas->getStrokerGlyph(cp), o);
  }
}

TEST_F(GlyphAtlas, GlyphsAreMadeOnceAndTheTextureStaysTheSameObject) {
  PelFontCache* atlas = font->getFontCache(30);
  eng::Texture2D* texture = atlas->getCacheTexture();  // no glyph yet: nothing to build, no crash
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsHigh(), 0u);
  tgaGlyphData* a = atlas->getGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->atlasX, 0);
  EXPECT_EQ(a->atlasY, 0);
  // A new glyph only marks the atlas; fetching the texture brings it up to date and clears the
  // mark. Asking for a glyph already made must not set it again.
  EXPECT_TRUE(atlas->isDirty());
  EXPECT_EQ(atlas->getCacheTexture(), texture);
  EXPECT_FALSE(atlas->isDirty());
  EXPECT_EQ(texture->getPixelsWide(), 256u);
  EXPECT_EQ(atlas->getGlyph('A'), a);
  EXPECT_FALSE(atlas->isDirty());
  // A code point the face lacks draws its missing-glyph shape, remembered under that code point.
  tgaGlyphData* missing = atlas->getGlyph(0x4E2D);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->glyphIndex, 0u);
  EXPECT_EQ(atlas->getGlyph(0x4E2D), missing);
  // Enough large glyphs to grow the buffer: the same texture object takes the new height.
  for (unsigned cp = 'B'; atlas->getCacheSize().height < 512 && cp < 0x250; ++cp) atlas->getGlyph(cp);
  // The loop gives up at U+0250, so this stops the test if the buffer never grew.
  ASSERT_EQ(atlas->getCacheSize().height, 512);
  EXPECT_EQ(atlas->getCacheTexture(), texture);
  EXPECT_EQ(texture->getPixelsHigh(), 512u);
  EXPECT_EQ(a->atlasX, 0);
}

}  // namespace
