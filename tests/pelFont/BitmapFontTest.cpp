/*
 * Tests bitmap fonts made of a binary file of glyph records and numbered page images. The font
 * bytes are built in memory and served through the resource fixture, while the page textures are
 * put into the texture cache under the paths the font will ask for. The tests follow a font from
 * refusing malformed files, through looking up glyphs and their pages, to the shared manager that
 * keeps loaded fonts by path.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/EngineFixture.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "fixtures/RenderFixture.h"
#include "pelFont/PelBFont.h"

namespace {

using zortest::PelfFont;
using zortest::PelfGlyph;

PelfFont twoGlyphs() {
  PelfFont f;
  f.baseline = 3;
  f.lineHeight = 17;
  f.pageCount = 2;
  // After the code point come page, x, y, width, height, extra width, extra height, x offset, y
  // offset and advance. Fields left out at the end, as in the second glyph, keep their defaults.
  f.glyphs = {{'A', 0, 1, 2, 3, 4, 1, 2, 5, 6, 7}, {0x4E2D, 1, 0, 0, 8, 8}};
  return f;
}

// Fonts served from memory; pages are stored in the texture cache under their paths.
class BitmapFont : public enginetest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    resources = zortest::MemoryResources::install();
  }
  void TearDown() override {
    zortest::MemoryResources::uninstall();
    EngineTest::TearDown();
  }
  // Stores a blank texture under the path, so a font finds its page without an image file. The
  // tests call it before load.
  eng::Texture2D* page(const std::string& path, int w = 16, int h = 16) {
    eng::Texture2D* t = enginetest::texelTexture(w, h, std::vector<eng::Color4B>(size_t(w * h)));
    eng::TextureCache::shared()->addTexture(t, path);
    return t;
  }
  // Replaces the bytes at the path and creates a font from them. The fixture keeps a font that
  // loads and releases it later, so tests must not release the result.
  PelBFont* load(const std::string& path, const std::string& bytes) {
    resources->files[path] = bytes;
    PelBFont* font = PelBFont::create(path.c_str());
    if (font) fonts.emplace_back(font);
    return font;
  }
  struct Owned {
    explicit Owned(PelBFont* f) : font(f) {}
    // Empties the source, so that a vector moving its elements as it grows does not release a font
    // twice.
    Owned(Owned&& o) : font(o.font) { o.font = nullptr; }
    ~Owned() {
      if (font) font->release();
    }
    PelBFont* font;
  };
  zortest::MemoryResources* resources = nullptr;
  // Released when the fixture object is destroyed, which googletest does after TearDown, so the
  // memory files are already uninstalled by then.
  std::vector<Owned> fonts;
};

TEST_F(BitmapFont, FilesOfTheWrongShapeAreRefused) {
  const std::string good = zortest::writePelf(twoGlyphs());
  // A 28-byte header and two records of 44 bytes: 28 + 2 * 44 = 116. The cases below are cut or
  // stretched around this size.
  ASSERT_EQ(good.size(), 116u);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"the header alone", good.substr(0, 28)},
      {"one byte short", good.substr(0, 115)},
      {"one byte long", good + "x"},
      {"nothing", ""},
      {"another magic", [] { PelfFont f = twoGlyphs(); f.magic = "pelf"; return zortest::writePelf(f); }()},
      {"no glyphs", [] { PelfFont f = twoGlyphs(); f.glyphs.clear(); f.glyphCount = 0; return zortest::writePelf(f) + std::string(44, '\0'); }()},
      {"a negative count", [] { PelfFont f = twoGlyphs(); f.glyphCount = -2; return zortest::writePelf(f); }()},
      // 28 + 44 x this count is 116 in 32-bit arithmetic.
      {"a count that wraps onto the size", [] { PelfFont f = twoGlyphs(); f.glyphCount = 2 + (int64_t(1) << 30); return zortest::writePelf(f); }()},
      {"a negative page count", [] { PelfFont f = twoGlyphs(); f.pageCount = -1; return zortest::writePelf(f); }()},
      {"an absurd page count", [] { PelfFont f = twoGlyphs(); f.pageCount = 0x7FFFFFFF; return zortest::writePelf(f); }()},
      {"a negative line height", [] { PelfFont f = twoGlyphs(); f.lineHeight = -20; return zortest::writePelf(f); }()},
      {"an absurd baseline", [] { PelfFont f = twoGlyphs(); f.baseline = 1 << 30; return zortest::writePelf(f); }()},
  };
  for (const Case& c : cases) EXPECT_EQ(load("font/bad.pelf", c.bytes), nullptr) << c.name;
  EXPECT_EQ(PelBFont::create("font/missing.pelf"), nullptr);
  EXPECT_EQ(PelBFont::create(nullptr), nullptr);
  // The unaltered bytes do load, so the refusals above come from what each case changed.
  EXPECT_NE(load("font/good.pelf", good), nullptr);
}

TEST_F(BitmapFont, ReadsTheHeaderAndTheRecords) {
  eng::Texture2D* page0 = page("font/a_0.png");
  eng::Texture2D* page1 = page("font/a_1.png");
  PelBFont* font = load("font/a.pelf", zortest::writePelf(twoGlyphs()));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getInfo().baseline, 3);
  EXPECT_EQ(font->getInfo().glyphCount, 2);
  EXPECT_EQ(font->getInfo().pageCount, 2);
  EXPECT_EQ(font->getMaxLineHeight(), 17);
  EXPECT_EQ(font->getSpaceWidth(), 8);

  const CharGlyph* a = font->getCharGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->page, 0);
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(a->y, 2);
  EXPECT_EQ(a->xOffset, 5);
  EXPECT_EQ(a->yOffset, 6);
  EXPECT_EQ(a->advance, 7);
  // The size includes the extra width and height of the record: 3 + 1 = 4 and 4 + 2 = 6.
  EXPECT_EQ(PelBFont::getGlyphSize(*a), eng::Size(4, 6));
  EXPECT_EQ(font->getTexture('A'), page0);
  EXPECT_EQ(font->getTexture(0x4E2D), page1);
  // Above 0xFFFF only the low 16 bits count.
  EXPECT_EQ(font->getCharGlyph(0x10041), a);
  EXPECT_FALSE(font->isExist('B'));
  EXPECT_EQ(font->getTexture('B'), nullptr);
  EXPECT_EQ(font->getTexture(static_cast<const CharGlyph*>(nullptr)), nullptr);
  EXPECT_EQ(font->createGlyph(), nullptr);
  EXPECT_TRUE(font->InitGlyph());
}

TEST_F(BitmapFont, PagesAreNamedAfterThePathCutAtItsFirstDot) {
  EXPECT_EQ(PelBFont::pagePath("Font/An_huang.pelf", 1), "Font/An_huang_1.png");
  EXPECT_EQ(PelBFont::pagePath("res.old/Font/a.pelf", 0), "res_0.png");
  EXPECT_EQ(PelBFont::pagePath("noext", 2), "noext_2.png");

  // The first dot is in the directory name, so both the rest of the directory and the file name
  // drop out of the page's path.
  eng::Texture2D* page1 = page("res_1.png");
  PelBFont* font = load("res.old/font/b.pelf", zortest::writePelf(twoGlyphs()));
  ASSERT_NE(font, nullptr);
  // Page 0 is missing: its glyphs have no texture, page 1 keeps its number.
  EXPECT_EQ(font->getTexture('A'), nullptr);
  EXPECT_EQ(font->getTexture(0x4E2D), page1);
}

TEST_F(BitmapFont, ALaterRecordOfTheSameCodePointWins) {
  PelfFont f = twoGlyphs();
  // The first record for 'A' has x = 1 and this one x = 9, so the lookup shows which of them was
  // kept.
  f.glyphs.push_back({'A', 0, 9, 9, 1, 1});
  PelBFont* font = load("font/dup.pelf", zortest::writePelf(f));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getCharGlyph('A')->x, 9);
}

TEST_F(BitmapFont, GlyphRectanglesOutsideReasonOrTheirPageAreNotDrawn) {
  // Right and bottom edges are judged against this 16 x 8 page: 'a' ends exactly on them and is
  // allowed, 'b' reaches 10 + 7 = 17.
  page("font/r_0.png", 16, 8);
  PelfFont f;
  f.glyphs = {
      {'a', 0, 0, 0, 16, 8},        // fills the page
      {'b', 0, 10, 0, 7, 4},        // one column beyond
      {'c', 0, 0, 4, 4, 4, 0, 1},   // one row beyond with its extra height
      {'d', 0, -1, 0, 2, 2},        // left of the page
      {'e', 0, 0, 0, -3, 2},        // negative width
      {'f', 0, 0x7FFFFFF0, 0, 0x20, 2},  // wraps in 32 bits
      {'g', 0, 0, 0, 2, 2, 0, 0, 0, 0, 0x7FFFFFFF},  // an advance that overflows the pen
  };
  PelBFont* font = load("font/r.pelf", zortest::writePelf(f));
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->getTexture('a'), nullptr);
  for (char c : std::string("bcdefg")) EXPECT_EQ(font->getTexture(uint32_t(c)), nullptr) << c;
  // These four are wrong whatever the page's size and have no glyph at all. 'b' and 'c' are wrong
  // only against their page, so only their texture is checked.
  for (char c : std::string("defg")) EXPECT_FALSE(font->isExist(uint32_t(c))) << c;
}

TEST_F(BitmapFont, TheManagerLoadsAFileOnceWhateverItsCase) {
  PelBFontManager* manager = PelBFontManager::shared();
  EXPECT_EQ(manager, PelBFontManager::shared());
  EXPECT_EQ(manager->getPelBFont(nullptr), nullptr);
  // A failed path is tried again.
  EXPECT_EQ(manager->getPelBFont("Font/Once.pelf"), nullptr);
  // The file is stored under its lower-case name and still found when asked for with capitals. The
  // null from the call before must not have been remembered.
  resources->files["font/once.pelf"] = zortest::writePelf(twoGlyphs());
  PelBFont* font = manager->getPelBFont("Font/Once.pelf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(manager->getPelBFont("font/once.pelf"), font);
  EXPECT_EQ(manager->getPelBFont("FONT/ONCE.PELF"), font);
  // With the file gone, the last request can succeed only from the font the manager kept. The test
  // does not release that font.
  resources->files.erase("font/once.pelf");
  EXPECT_EQ(manager->getPelBFont("font/once.pelf"), font);
}

}  // namespace
