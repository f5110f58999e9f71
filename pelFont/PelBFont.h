// Prebuilt bitmap fonts: a ".pelf" glyph table from the resource bundle plus PNG pages loaded
// through the texture cache, and the manager that loads each font file once. The table comes
// from the bundle or the download overlay, so every size and record is checked before use.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "engine/NamedObjects.h"
#include "engine/Object.h"
#include "engine/Geometry.h"

namespace eng {
class Texture2D;
}

// The header after the magic, as stored (little-endian).
struct PelBFontInfo {
  int32_t unused0;
  int32_t baseline;    // subtracted from every glyph's vertical position
  int32_t lineHeight;  // half of it is the width of a character without a glyph
  int32_t unused1;
  int32_t glyphCount;
  int32_t pageCount;
};
static_assert(sizeof(PelBFontInfo) == 24, "header layout");

// One glyph record, as stored (little-endian).
struct CharGlyph {
  uint16_t codePoint;
  uint8_t page;
  uint8_t unused0;
  int32_t x, y;  // top-left of the rectangle in the page, y from the page's top
  int32_t width, height;
  int32_t extraWidth, extraHeight;
  int32_t xOffset;  // added to the pen position
  int32_t yOffset;  // the glyph's top above the line's base position
  int32_t advance;
  int32_t unused1;
};
static_assert(sizeof(CharGlyph) == 44, "record layout");

class PelBFont : public eng::Object {
public:
  static const uint32_t kMagic = 0x70656C66;  // "flep" on disk
  static const size_t kHeaderSize = 28;
  // A page number is one byte.
  static const int32_t kMaxPages = 256;
  // Far beyond any GL texture: a larger metric can only come from a damaged file.
  static const int32_t kMaxMetric = 0x8000;

  // Null when the file cannot be read as a font. The caller owns the reference.
  static PelBFont* create(const char* path);
  ~PelBFont() override;

  bool Init(const char* path);
  const CharGlyph* getCharGlyph(uint32_t codePoint) const;
  bool isExist(uint32_t codePoint) const { return getCharGlyph(codePoint) != nullptr; }
  eng::Texture2D* getTexture(uint32_t codePoint) const { return getTexture(getCharGlyph(codePoint)); }
  // Null also when the record's rectangle does not lie inside its page.
  eng::Texture2D* getTexture(const CharGlyph* glyph) const;
  static eng::Size getGlyphSize(const CharGlyph& glyph);
  int getMaxLineHeight() const { return m_info.lineHeight; }
  int getSpaceWidth() const { return m_info.lineHeight / 2; }
  const PelBFontInfo& getInfo() const { return m_info; }
  const std::vector<CharGlyph>& getGlyphs() const { return m_glyphs; }
  // Page j of a font: the path cut at its first '.', then "_j.png".
  static std::string pagePath(const std::string& fontPath, int page);

  // No part of the system builds glyphs at run time.
  CharGlyph* createGlyph() { return nullptr; }
  bool InitGlyph() { return true; }

  // Checks a whole table file; on success fills the header and the records.
  static bool parse(const void* data, size_t size, PelBFontInfo* info, std::vector<CharGlyph>* glyphs);

private:
  PelBFont() {}

  PelBFontInfo m_info{};
  std::vector<CharGlyph> m_glyphs;
  std::map<uint16_t, size_t> m_byCodePoint;  // index into m_glyphs
  std::map<int, eng::Texture2D*> m_pages;    // one reference each
};

class PelBFontManager {
public:
  static PelBFontManager* shared();
  // The font of the path, case-folded; null when it cannot be read (tried again next time).
  PelBFont* getPelBFont(const char* path);
  // The client keeps every font for the process; a fuzz run reads millions through one.
  void removeAllForTesting() { m_fonts.clear(); }

private:
  PelBFontManager() {}
  eng::NamedObjects<PelBFont> m_fonts;
};
