// A ".pelf" glyph table read through the resource facade as a font, every record looked up
// with its page and drawn size.
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "fuzz/FuzzTarget.h"
#include "pelFont/PelBFont.h"

namespace {

zorfuzz::Seeds seeds() {
  zortest::PelfFont one;
  one.glyphs = {{'A', 0, 0, 0, 6, 6, 0, 0, 1, 8, 7}};
  zortest::PelfFont many;
  many.baseline = -3;
  many.lineHeight = 24;
  many.pageCount = 3;
  for (uint32_t c = 0x4E00; c < 0x4E20; ++c)
    many.glyphs.push_back({c, int(c % 3), int(c % 8) * 20, int(c % 5) * 20, 18, 20, 1, 0, -1, 19, 22});
  return {zortest::writePelf(one), zortest::writePelf(many)};
}

void one(const uint8_t* data, size_t size) {
  static zortest::MemoryResources* resources = zortest::MemoryResources::install();
  resources->files["font/fuzz.pelf"] = std::string(reinterpret_cast<const char*>(data), size);
  PelBFont* font = PelBFont::create("font/fuzz.pelf");
  if (!font) return;
  for (const CharGlyph& glyph : font->getGlyphs()) {
    font->getTexture(font->getCharGlyph(glyph.codePoint));
    PelBFont::getGlyphSize(glyph);
  }
  font->getSpaceWidth();
  font->release();
}

}  // namespace

ZOR_FUZZ_TARGET(BitmapFont, seeds, one)
