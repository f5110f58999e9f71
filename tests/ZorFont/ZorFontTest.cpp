/*
 * Tests font loading, glyph rendering and page layout, largely by comparing the engine's results
 * with a FreeType face of the same font file. A test gets a font from the cache by path and size,
 * lets prepareLetters render a text into 512 by 512 pages, and then reads the letter table, the
 * page buffer or the written font.png. The controller and the cache live on between tests, so a
 * size used twice would bring along the letters and pages of the earlier test.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <cstdio>
#include <string>
#include <vector>
#include "ZorFont/FreeTypeController.h"
#include "ZorFont/ZorFont.h"
#include "ZorFont/ZorFontFreeType.h"
#include "engine/Texture2D.h"
#include "support/FileSystem.h"
#include "tests/ZorFont/ZorFontFixture.h"

namespace {

String text(const char* utf8) { return String::createWithUtf8(utf8); }

// RGBA pixels of a PNG file, decoded by libpng itself.
std::vector<uint8_t> readPng(const std::string& path, int* w, int* h) {
  png_image image{};
  // libpng checks this field, so it has to be set before the first call. A failure returns an
  // empty vector and leaves w and h as they were, which is why the caller starts them at 0.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *w = int(image.width);
  *h = int(image.height);
  return pixels;
}

bool exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Fonts of the second engine over DejaVu Sans and the WenQuanYi collection; every test gets a
// size of its own, so the process-wide cache hands each test fresh pages.
class SecondEngine : public zorfonttest::Fixture {
protected:
  void TearDown() override {
    for (ZorFont* f : owned) f->release();
    Fixture::TearDown();
  }
  ZorFontFreeType* font(int size, const char* path = "font/dejavu.ttf") {
    ZorFont* f = ZorFontCache::getFontTTF(path, size);
    // Each successful call adds a reference, so a font fetched twice is listed and released twice.
    if (f) owned.push_back(f);
    return static_cast<ZorFontFreeType*>(f);
  }
  std::string fontPng() const { return GetDocumentPath() + "font.png"; }
  std::vector<ZorFont*> owned;
};

TEST_F(SecondEngine, FontFilesAreLoadedOncePerPath) {
  FreeTypeController* controller = FreeTypeController::shared();
  EXPECT_EQ(FreeTypeController::m_Error, 0);
  EXPECT_NE(controller->GetCache(), nullptr);
  EXPECT_NE(controller->GetImageCache(), nullptr);
  EXPECT_NE(controller->GetMapCache(), nullptr);
  EXPECT_NE(controller->GetSBitCache(), nullptr);
  EXPECT_EQ(controller->GetLoadFlags(), FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_LIGHT);
  EXPECT_EQ(controller->getRenderMode(), FT_RENDER_MODE_LIGHT);
  EXPECT_NE(controller->updateStroker(3), nullptr);

  FreeTypeObject* dejavu = controller->getFTObject("font/dejavu.ttf");
  ASSERT_NE(dejavu, nullptr);
  EXPECT_EQ(controller->getFTObject("font/dejavu.ttf"), dejavu);
  EXPECT_EQ(dejavu->getFaceCount(), 1u);
  FreeTypeObject* wqy = controller->getFTObject("font/wqy.ttc");
  ASSERT_NE(wqy, nullptr);
  EXPECT_EQ(wqy->getFaceCount(), 2u);
  // Glyph index 0 is FreeType's missing glyph. This character is in the collection but not in
  // DejaVu Sans, which is why later tests use it as the absent letter.
  EXPECT_NE(wqy->GetIndex(0x4E2D), 0u);
  EXPECT_EQ(dejavu->GetIndex(0x4E2D), 0u);

  zortest::MemoryResources::install()->files["font/junk.ttf"] = "not a font";
  EXPECT_EQ(controller->getFTObject("font/junk.ttf"), nullptr);
  EXPECT_EQ(controller->getFTObject("font/none.ttf"), nullptr);
  EXPECT_EQ(controller->getFTObject(nullptr), nullptr);
  EXPECT_EQ(ZorFontCache::getFontTTF("font/none.ttf", 20), nullptr);
  EXPECT_EQ(ZorFont::createWithFNT(), nullptr);
}

TEST_F(SecondEngine, CreatesAFaceOfAStream) {
  zortest::MemoryResources::install()->files["font/d.ttf"] = fonttest::fileBytes(fonttest::kDejaVuFile);
  ResourceStream* stream = ResourcesManager::LoadFile("font/d.ttf");
  ASSERT_NE(stream, nullptr);
  FT_Face face = nullptr;
  ASSERT_TRUE(FreeTypeController::shared()->createFontFace(&face, stream, 30));
  EXPECT_EQ(face->size->metrics.x_ppem, 30);
  EXPECT_EQ(face->charmap->encoding, FT_ENCODING_UNICODE);
  // The face may still read the stream's bytes, so it is closed before the stream is deleted.
  FT_Done_Face(face);
  delete stream;
}

TEST_F(SecondEngine, TheCacheKeepsFontsByPathAndSize) {
  ZorFont* a = font(21);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(font(21), a);
  ZorFontFreeType* b = font(42);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  // One loaded file, each size rendered at its own.
  EXPECT_EQ(b->getFTObject(), static_cast<ZorFontFreeType*>(a)->getFTObject());
  EXPECT_GT(b->getLineHeight(), static_cast<ZorFontFreeType*>(a)->getLineHeight());
  EXPECT_EQ(ZorFontCache::generateFontName("font/a.ttf", 20), "font/a.ttf_20");

  // Every caller's reference gone: the cache still holds the font.
  for (ZorFont* f : owned) f->release();
  owned.clear();
  EXPECT_TRUE(a->prepareLetters(text("a"), false, false));
  EXPECT_TRUE(a->isExistLetter('a', LEETER_EFFECT_NORMAL));

  // Paths that differ only past 255 characters are two fonts.
  const std::string stem = "font/" + std::string(300, 'x');
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  resources->files[stem + "1.ttf"] = fonttest::fileBytes(fonttest::kDejaVuFile);
  resources->files[stem + "2.ttf"] = fonttest::fileBytes(fonttest::kWqyFile);
  ZorFontFreeType* long1 = font(20, (stem + "1.ttf").c_str());
  ZorFontFreeType* long2 = font(20, (stem + "2.ttf").c_str());
  ASSERT_NE(long1, nullptr);
  ASSERT_NE(long2, nullptr);
  EXPECT_NE(long1, long2);
}

TEST_F(SecondEngine, MetricsFollowTheScaledFace) {
  for (int size : {13, 32}) {
    ZorFontFreeType* f = font(size);
    ASSERT_NE(f, nullptr);
    fonttest::ReferenceFace ref(fonttest::kDejaVuFile, size);
    const FT_Fixed scale = ref.face->size->metrics.y_scale;
    // FT_MulFix gives 1/64 pixels, and adding 63 before the shift rounds up: 650 becomes 713 >> 6
    // = 11, and a descender of -130 becomes -67 >> 6 = -2. The underline position gets no 63 and
    // rounds down, so -70 becomes -2.
    EXPECT_EQ(f->getAscender(), float((FT_MulFix(ref.face->ascender, scale) + 63) >> 6)) << size;
    EXPECT_EQ(f->getDescender(), float((FT_MulFix(ref.face->descender, scale) + 63) >> 6)) << size;
    EXPECT_EQ(f->getLineHeight(), f->getAscender() - f->getDescender()) << size;
    EXPECT_EQ(f->getUnderlinePosition(), int(FT_MulFix(ref.face->underline_position, scale) >> 6)) << size;
    EXPECT_GE(f->getUnderlineThickness(), 1) << size;
  }
}

TEST_F(SecondEngine, LettersAreRenderedOnceAndTheirPageWrittenAsFontPng) {
  ZorFontFreeType* f = font(23);
  ASSERT_NE(f, nullptr);
  // Of the five code points only a and b become letters. The line feed, the marker and the unknown
  // character are passed over without making the call fail.
  String s = text("ab\n");
  s += static_cast<CEGUI::utf32>(0xF0FF8000u);  // a colour marker
  s += static_cast<CEGUI::utf32>(0x4E2D);       // not in the font
  ASSERT_TRUE(f->prepareLetters(s, false, false));
  EXPECT_EQ(f->getLetterCount(LEETER_EFFECT_NORMAL), 2u);
  EXPECT_TRUE(f->isExistLetter('b', LEETER_EFFECT_NORMAL));
  EXPECT_FALSE(f->isExistLetter(0x4E2D, LEETER_EFFECT_NORMAL));
  EXPECT_FALSE(f->isExistLetter('a', LEETER_EFFECT_STROKE));
  eng::Texture2D* page = f->atFontTexture(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getPixelsWide(), 512u);

  int w = 0, h = 0;
  const std::vector<uint8_t> png = readPng(fontPng(), &w, &h);
  // The size has to be right before the comparison below, as a failed read gives an empty vector,
  // which std::equal would accept.
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 512);
  const std::vector<uint32_t>& buffer = f->getPageBuffer();
  EXPECT_TRUE(std::equal(png.begin(), png.end(), reinterpret_cast<const uint8_t*>(buffer.data())));

  // The letter's cell holds FreeType's own coverage as premultiplied white.
  fonttest::ReferenceFace ref(fonttest::kDejaVuFile, 23);
  FT_GlyphSlot slot = ref.render('a');
  ASSERT_NE(slot, nullptr);
  const FontLetter* a = f->atLetterData('a', LEETER_EFFECT_NORMAL);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->valid);
  EXPECT_EQ(a->codePoint, uint32_t('a'));
  EXPECT_EQ(a->width, float(slot->bitmap.width));
  EXPECT_EQ(a->height, float(slot->bitmap.rows));
  EXPECT_EQ(a->xOffset, float(slot->bitmap_left));
  EXPECT_EQ(a->yOffset, float(-slot->bitmap_top));
  EXPECT_EQ(a->x, 9);  // the pen starts at 5 and moves one 5-pixel gap first
  EXPECT_EQ(a->y, 5);
  int differing = 0;
  for (unsigned i = 0; i < slot->bitmap.rows; ++i)
    for (unsigned k = 0; k < slot->bitmap.width; ++k) {
      // The multiplication copies the coverage into all four bytes, so 0x80 gives 0x80808080:
      // white at half strength, already multiplied by alpha.
      const uint32_t want = uint32_t(slot->bitmap.buffer[i * unsigned(slot->bitmap.pitch) + k]) * 0x01010101u;
      // A cell's pixels begin one column right of x, so with x at 9 the first is column 10.
      if (buffer[size_t(a->y + float(i)) * 512 + size_t(a->x + 1 + float(k))] != want) ++differing;
    }
  EXPECT_EQ(differing, 0);

  // The same letters again: nothing is rendered or uploaded.
  const FontLetter before = *f->atLetterData('b', LEETER_EFFECT_NORMAL);
  // The file is written again when a page is uploaded, so its absence after the next call shows
  // that known letters cost no upload, and the new letter c brings it back.
  ASSERT_EQ(std::remove(fontPng().c_str()), 0);
  EXPECT_TRUE(f->prepareLetters(text("ba"), false, false));
  EXPECT_FALSE(exists(fontPng()));
  EXPECT_EQ(f->atLetterData('b', LEETER_EFFECT_NORMAL)->x, before.x);
  EXPECT_TRUE(f->prepareLetters(text("c"), false, false));
  EXPECT_TRUE(exists(fontPng()));
  EXPECT_EQ(f->atFontTexture(0), page);
}

TEST_F(SecondEngine, StrokeAndUnderlineHaveTablesOfTheirOwn) {
  ZorFontFreeType* stroked = font(25);
  // The second argument asks for stroke letters besides the plain ones, the third for underlined
  // ones. With both set, as for size 26 below, only the underline table is filled.
  ASSERT_TRUE(stroked->prepareLetters(text("xy"), true, false));
  EXPECT_EQ(stroked->getLetterCount(LEETER_EFFECT_NORMAL), 2u);
  EXPECT_EQ(stroked->getLetterCount(LEETER_EFFECT_STROKE), 2u);
  EXPECT_EQ(stroked->getLetterCount(LEETER_EFFECT_UNDERLINE), 0u);
  // One pixel outside the outline on every side.
  const float plain = stroked->atLetterData('x', LEETER_EFFECT_NORMAL)->width;
  // One pixel on each side adds 2, and rounding the outline to whole pixels can add one more.
  EXPECT_GE(stroked->atLetterData('x', LEETER_EFFECT_STROKE)->width, plain + 2);
  EXPECT_LE(stroked->atLetterData('x', LEETER_EFFECT_STROKE)->width, plain + 3);

  ZorFontFreeType* under = font(26);
  ASSERT_TRUE(under->prepareLetters(text("xy"), true, true));
  EXPECT_EQ(under->getLetterCount(LEETER_EFFECT_NORMAL), 0u);
  EXPECT_EQ(under->getLetterCount(LEETER_EFFECT_STROKE), 0u);
  EXPECT_EQ(under->getLetterCount(LEETER_EFFECT_UNDERLINE), 2u);
  const FontLetter* x = under->atLetterData('x', LEETER_EFFECT_UNDERLINE);
  const std::vector<uint32_t>& buffer = under->getPageBuffer();
  // The bottom edge of x stands for the baseline, as the letter has no descender. The position
  // counts upwards, so -3 puts the first underline row 3 rows below it.
  const int top = int(x->y + x->height) - under->getUnderlinePosition();
  for (int r = 0; r < under->getUnderlineThickness(); ++r)
    for (int k = 0; k < int(x->width); ++k)
      EXPECT_EQ(buffer[size_t(top + r) * 512 + size_t(x->x + 1) + size_t(k)], 0xFFFFFFFFu) << r << "," << k;
  // Nothing white beyond the underline's rows.
  EXPECT_NE(buffer[size_t(top + under->getUnderlineThickness()) * 512 + size_t(x->x + 1)], 0xFFFFFFFFu);
}

TEST_F(SecondEngine, LettersFillLinesThenPages) {
  ZorFontFreeType* f = font(100);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  ASSERT_TRUE(f->prepareLetters(text(letters), false, false));
  const float lh = f->getLineHeight();
  const FontLetter* prev = nullptr;
  int lineBreaks = 0, pageBreaks = 0;
  for (const char* c = letters; *c; ++c) {
    const FontLetter* l = f->atLetterData(uint32_t(*c), LEETER_EFFECT_NORMAL);
    ASSERT_NE(l, nullptr) << *c;
    EXPECT_LE(l->x + 1 + l->width, 512) << *c;
    EXPECT_LE(l->y + lh, 512) << *c;
    // The page is checked before the row, because a new page can change y as well and would then
    // be counted as a line break.
    if (prev && l->page != prev->page) {
      ++pageBreaks;
      EXPECT_EQ(l->page, prev->page + 1);
      EXPECT_EQ(l->y, 5) << *c;
      // The first pixel is at column 5, so x is 4, unlike the very first letter of a font, whose
      // pen moves a gap first.
      EXPECT_EQ(l->x, 4) << *c;
    } else if (prev && l->y != prev->y) {
      ++lineBreaks;
      EXPECT_EQ(l->y, prev->y + lh + 5) << *c;
      EXPECT_EQ(l->x, 4) << *c;
      // The letter would have started two 5-pixel gaps after the end of the previous one. With x
      // at 400 and widths of 50 and 60 that is 401 + 50 + 10 + 60 = 521, past the 512 columns, so
      // the break was needed.
      EXPECT_GT(prev->x + 1 + 5 + prev->width + 5 + l->width, 512) << *c << " would have fitted";
    } else if (prev) {
      EXPECT_EQ(l->x, prev->x + prev->width + 10) << *c;
    }
    prev = l;
  }
  EXPECT_GE(lineBreaks, 4);
  EXPECT_GE(pageBreaks, 1);
  EXPECT_EQ(f->getCurrentPage(), prev->page);
  for (int p = 0; p <= prev->page; ++p) EXPECT_NE(f->atFontTexture(p), nullptr) << p;
  EXPECT_NE(f->atFontTexture(0), f->atFontTexture(1));
}

TEST_F(SecondEngine, BoundingBoxesComeFromTheGlyphOutline) {
  ZorFontFreeType* f = font(40);
  fonttest::ReferenceFace ref(fonttest::kDejaVuFile, 40);
  ASSERT_EQ(FT_Load_Char(ref.face, 'g', FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_LIGHT), 0);
  FT_Glyph glyph = nullptr;
  ASSERT_EQ(FT_Get_Glyph(ref.face->glyph, &glyph), 0);
  FT_BBox box;
  FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
  FT_Done_Glyph(glyph);
  eng::Rect rect;
  ASSERT_TRUE(f->getBBoxRect('g', &rect));
  // Unscaled boxes are in 1/64 pixels and stay so; the edges are only pushed out to whole pixels.
  // With xMin 70 and xMax 700 they become 64 and 704, a width of 640. The y axis is turned over,
  // so a yMin of -530 becomes -576 and the origin 576.
  EXPECT_EQ(rect.origin.x, float(box.xMin & ~63));
  EXPECT_EQ(rect.origin.y, float(-(box.yMin & ~63)));
  EXPECT_EQ(rect.size.width, float(((box.xMax + 63) & ~63) - (box.xMin & ~63)));
  EXPECT_EQ(rect.size.height, float(((box.yMax + 63) & ~63) - (box.yMin & ~63)));
  EXPECT_FALSE(f->getBBoxRect(0x4E2D, &rect));
}

TEST_F(SecondEngine, APageIsRegisteredOnce) {
  ZorFontFreeType* f = font(27);
  eng::Texture2D* first = eng::autoreleased(new eng::Texture2D);
  eng::Texture2D* second = eng::autoreleased(new eng::Texture2D);
  // Page numbers need not be consecutive: 7 is taken although the test rendered no lower page.
  f->addFontTexture(7, first);
  f->addFontTexture(7, second);  // reported; the first stays
  EXPECT_EQ(f->atFontTexture(7), first);
  EXPECT_EQ(f->atFontTexture(8), nullptr);
}

}  // namespace
