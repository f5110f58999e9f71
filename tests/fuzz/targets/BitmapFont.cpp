// A ".pelf" glyph table through the font manager into a bitmap-font label, as a screen builds
// one: the first byte sets the label's options, the text runs up to the next NUL and the rest is
// the font file. Its three pages are PNG files in the bundle, loaded through the texture cache
// (the font's path is cut at its first '.', so they are "fuzz_<j>.png").
#include <string>
#include <vector>
#include "engine/ReleasePool.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "fuzz/FuzzTarget.h"
#include "pelFont/LabelPelBFont.h"

namespace {

const char* const kFont = "fuzz.d/font.pelf";

std::string input(uint8_t options, const std::string& text, const zortest::PelfFont& font) {
  return std::string(1, char(options)) + text + std::string(1, '\0') + zortest::writePelf(font);
}

zorfuzz::Seeds seeds() {
  zortest::PelfFont one;
  one.glyphs = {{'A', 0, 0, 0, 6, 6, 0, 0, 1, 8, 7}};
  zortest::PelfFont many;
  many.baseline = -3;
  many.lineHeight = 24;
  many.pageCount = 3;
  for (uint32_t c = 0x4E00; c < 0x4E20; ++c)
    many.glyphs.push_back({c, int(c % 3), int(c % 3) * 20, int(c % 2) * 20, 18, 20, 1, 0, -1, 19, 22});
  zortest::PelfFont wide;
  wide.lineHeight = 0x8000;
  wide.glyphs = {{'W', 0, 0, 0, 1, 1, 0, 0, 0, 0, 0x8000}, {'n', 0, 2, 0, 2, 2, 0, 0, 0, 0, -0x8000}};
  return {
      input(0x00, "AAA A\nA", one),
      input(0x5B, "\xE4\xB8\x80\xE4\xB8\x81 \xE4\xB8\x82\r\n\xE4\xB8\x83\xF0\x9F\x98\x80", many),
      input(0x2D, "WWWW    nnn\n\nW", wide),
  };
}

const std::string& page(int j) {
  static const std::string pages[3] = {
      zortest::pngFromRgba(64, 64, std::vector<uint8_t>(64 * 64 * 4, 0x3F)),
      zortest::pngFromRgba(64, 64, std::vector<uint8_t>(64 * 64 * 4, 0x7F)),
      zortest::pngFromRgba(32, 16, std::vector<uint8_t>(32 * 16 * 4, 0xBF)),
  };
  return pages[j];
}

void one(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const uint8_t options = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string text = rest.substr(0, nul);
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  resources->files[kFont] = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
  for (int j = 0; j < 3; ++j) resources->files["fuzz_" + std::to_string(j) + ".png"] = page(j);

  const eng::Size maxSize = options & 0x40 ? eng::Size(40, 30) : eng::Size();
  LabelPelBFont* label = LabelPelBFont::create(text.c_str(), kFont, (options >> 1) & 3, (options >> 3) & 3,
                                               options & 1, maxSize, options & 0x20);
  if (label) {
    // A screen's later changes: the other alignment, a new text over the same sprites, a width.
    label->setTextAlignment(2 - ((options >> 1) & 3), (options >> 3) & 3);
    label->SetText(std::string(text.rbegin(), text.rend()).c_str());
    label->setWarppedEnabled(!(options & 1));
    label->setMaxSize(eng::Size(float(options & 0x1F), 20), false);
    label->setOpacity(0x80);
    label->getLines();
  }
  eng::ReleasePool::current().drain();
  PelBFontManager::shared()->removeAllForTesting();
  zortest::MemoryResources::uninstall();
}

}  // namespace

ZOR_FUZZ_TARGET(BitmapFont, seeds, one)
