// The glyph atlas of one font at one pixel size: glyphs rasterised on demand (normal, and
// outlined one pixel wider with the agent's stroker), shelf-packed with 2-pixel gaps into one
// RGBA buffer 256 pixels wide that grows by 256 rows, and one engine texture re-initialised in
// place from it whenever glyphs were added. Glyph sizes come from scripts' font sizes, so a glyph
// that cannot fit (wider than the atlas, or growth beyond the GL texture limit) is refused,
// never written outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include "PelMemory/PelMemoryObject.h"
#include "engine/Geometry.h"

namespace eng {
class Texture2D;
}
class PelFont;

struct tgaGlyphData : public PelMemoryObject {
  uint32_t codePoint = 0;
  uint32_t glyphIndex = 0;
  int left = 0, top = 0;        // bitmap bearings, top upwards from the baseline
  int width = 0, height = 0;    // bitmap size
  int atlasX = 0, atlasY = 0;   // top-left pixel in the buffer, row 0 on top
  int advanceX = 0, advanceY = 0;
};

class PelFontCache : public PelMemoryObject {
public:
  static const int g_FontCacheImageSize = 256;

  PelFontCache(PelFont* font, int pixelSize);
  ~PelFontCache();
  PelFontCache(const PelFontCache&) = delete;
  PelFontCache& operator=(const PelFontCache&) = delete;

  tgaGlyphData* getGlyph(uint32_t codePoint);
  tgaGlyphData* getStrokerGlyph(uint32_t codePoint);
  // Rebuilt when glyphs were added; always the same object. Holds no pixels before the first
  // glyph.
  eng::Texture2D* getCacheTexture();
  eng::Size getCacheSize() const { return eng::Size(float(m_width), float(m_height)); }
  int getMaxLineHeight() const { return m_maxLineHeight; }
  int getDescenderHeight() const { return m_descenderHeight; }
  int getPixelSize() const { return m_pixelSize; }
  bool isDirty() const { return m_dirty; }

  // Shelf placement of a w x h bitmap: its top-left corner, or false (nothing changed) when it
  // cannot fit.
  bool getCache(size_t w, size_t h, size_t* x, size_t* y);
  // RGBA bytes, rows of 256 pixels from the top (empty before the first glyph).
  const std::vector<uint8_t>& pixels() const { return m_pixels; }

  // The buffer's height limit: the GL texture limit when drawing is up, else 4096 rows. Tests
  // lower it (0 restores it).
  static size_t heightLimit();
  static void setHeightLimitForTesting(size_t rows);

private:
  tgaGlyphData* _getGlyph(uint32_t codePoint);
  tgaGlyphData* _getStrokerGlyph(uint32_t codePoint);
  tgaGlyphData* _createGlyph(uint32_t codePoint, bool outlined);
  bool CreateIndexToBitmap(FT_UInt index, tgaGlyphData* record);
  bool CreateGlyphToOutline(FT_Face face, FT_UInt index, tgaGlyphData* record);
  bool CreateGlyphToBitmap(FT_Glyph glyph, tgaGlyphData* record);
  void Convert(const FT_Bitmap& bitmap, size_t x, size_t y);

  PelFont* m_font;
  int m_pixelSize;
  std::vector<uint8_t> m_pixels;
  size_t m_width = 0, m_height = 0;
  size_t m_cursorX = 0, m_shelfY = 0, m_shelfHeight = 0;
  eng::Texture2D* m_texture;
  std::map<uint32_t, std::unique_ptr<tgaGlyphData>> m_glyphs;
  std::map<uint32_t, std::unique_ptr<tgaGlyphData>> m_strokerGlyphs;
  bool m_dirty = true;
  int m_maxLineHeight = 0;
  int m_descenderHeight = 0;
};
