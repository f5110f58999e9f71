/*
 * Looks glyphs up by code point and, on a miss, has FreeType rasterise one, finds it a place in
 * the pixel buffer and copies it there as white with varying alpha. Requests pass from the public
 * getters through _createGlyph to CreateGlyphToBitmap, where the plain and outlined paths meet,
 * then to getCache and Convert. Both kinds share one buffer and one shelf cursor but are kept in
 * separate maps. New glyphs only set m_dirty; the texture receives them when getCacheTexture is
 * next called, so call it after fetching glyphs and before drawing.
 */
#include "pelFont/PelFontCache.h"
#include <GLES2/gl2.h>
#include <algorithm>
#include <cstring>
#include <new>
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "pelFont/PelFontAgent.h"
#include "support/Assert.h"
#include "support/Log.h"

namespace {

const size_t kSide = PelFontCache::g_FontCacheImageSize;
// Added to the right of and below each bitmap, so the widest one accepted is 256 - 2 = 254 pixels.
const size_t kGap = 2;
size_t g_testHeightLimit = 0;

}  // namespace

PelFontCache::PelFontCache(PelFont* font, int pixelSize)
    : m_font(font), m_pixelSize(pixelSize), m_texture(new eng::Texture2D) {
  m_font->SetSize(m_pixelSize);
  // FreeType metrics are 26.6 fixed point, so >> 6 gives whole pixels, and the descender is
  // negative below the baseline. With ascender 1216 (19) and descender -320 (-5) the line height
  // is 19 - (-5) = 24. Without a size both stay 0.
  if (FT_Size size = m_font->GetSize()) {
    m_descenderHeight = static_cast<int>(size->metrics.descender >> 6);
    m_maxLineHeight = static_cast<int>(size->metrics.ascender >> 6) - m_descenderHeight;
  }
}

PelFontCache::~PelFontCache() {
  if (m_texture) m_texture->release();
}

size_t PelFontCache::heightLimit() {
  if (g_testHeightLimit) return g_testHeightLimit;
  // glGetIntegerv needs a current context, so it is asked only once the renderer is up. max stays
  // 0 if the query fails, and the fixed limit then applies.
  if (eng::Renderer::isReady()) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    if (max > 0) return static_cast<size_t>(max);
  }
  return 4096;
}

void PelFontCache::setHeightLimitForTesting(size_t rows) { g_testHeightLimit = rows; }

tgaGlyphData* PelFontCache::getGlyph(uint32_t codePoint) {
  if (tgaGlyphData* known = _getGlyph(codePoint)) return known;
  return _createGlyph(codePoint, false);
}

tgaGlyphData* PelFontCache::getStrokerGlyph(uint32_t codePoint) {
  if (tgaGlyphData* known = _getStrokerGlyph(codePoint)) return known;
  return _createGlyph(codePoint, true);
}

tgaGlyphData* PelFontCache::_getGlyph(uint32_t codePoint) {
  auto found = m_glyphs.find(codePoint);
  return found == m_glyphs.end() ? nullptr : found->second.get();
}

tgaGlyphData* PelFontCache::_getStrokerGlyph(uint32_t codePoint) {
  auto found = m_strokerGlyphs.find(codePoint);
  return found == m_strokerGlyphs.end() ? nullptr : found->second.get();
}

tgaGlyphData* PelFontCache::_createGlyph(uint32_t codePoint, bool outlined) {
  // The size is state of the font, not of this cache, so it is set again before each
  // rasterisation.
  m_font->SetSize(m_pixelSize);
  FT_Size size = m_font->GetSize();
  if (!size) return nullptr;
  std::unique_ptr<tgaGlyphData> record(new tgaGlyphData);
  if (!record) return nullptr;
  record->codePoint = codePoint;
  record->glyphIndex = m_font->GetIndex(codePoint);
  const bool made = outlined ? CreateGlyphToOutline(size->face, record->glyphIndex, record.get())
                             : CreateIndexToBitmap(record->glyphIndex, record.get());
  // A failed glyph is not stored in either map, so the next request for the same code point tries
  // again.
  if (!made) return nullptr;
  m_dirty = true;
  // The raw pointer is taken before the move empties record. The map owns the glyph, and callers
  // may keep the pointer while the cache lives, since entries are not removed.
  tgaGlyphData* result = record.get();
  (outlined ? m_strokerGlyphs : m_glyphs)[codePoint] = std::move(record);
  return result;
}

bool PelFontCache::CreateIndexToBitmap(FT_UInt index, tgaGlyphData* record) {
  FT_Glyph glyph = m_font->GetGlyph(index);
  return glyph && CreateGlyphToBitmap(glyph, record);
}

bool PelFontCache::CreateGlyphToOutline(FT_Face face, FT_UInt index, tgaGlyphData* record) {
  PelFontAgent* agent = m_font->getAgent();
  if (!m_font->updateStroker()) return false;
  // FT_LOAD_NO_BITMAP keeps FreeType from answering with an embedded bitmap, because the stroker
  // works only on outlines. The format check below refuses whatever still is not one.
  if (FT_Load_Glyph(face, index, agent->getLoadFlags() | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return false;
  // The 0 asks for the outside border, and the 1 lets FreeType destroy the source glyph and put
  // the stroked one in its place. On failure the source is still there, so it has to be freed
  // here.
  if (FT_Glyph_StrokeBorder(&glyph, agent->getStroker(), 0, 1) != 0) {
    FT_Done_Glyph(glyph);
    return false;
  }
  const bool made = CreateGlyphToBitmap(glyph, record);
  FT_Done_Glyph(glyph);
  return made;
}

bool PelFontCache::CreateGlyphToBitmap(FT_Glyph glyph, tgaGlyphData* record) {
  FT_Glyph converted = glyph;
  bool ours = false;
  if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The final 0 keeps the source glyph alive: it belongs to the caller, and its advance is read
    // below. Only the converted copy is freed here, which is what ours records.
    if (FT_Glyph_To_Bitmap(&converted, m_font->getAgent()->getRenderMode(), nullptr, 0) != 0) return false;
    ours = true;
  }
  bool made = false;
  if (converted->format != FT_GLYPH_FORMAT_BITMAP) {
    PEL_ASSERT_AT(false, "CreateGlyphToBitmap", __LINE__);
  } else {
    FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(converted);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    record->left = bitmapGlyph->left;
    record->top = bitmapGlyph->top;
    record->width = static_cast<int>(bitmap.width);
    record->height = static_cast<int>(bitmap.rows);
    // Glyph advances are 16.16 fixed point, and adding 0x8000 rounds to the nearest pixel: 9.5 is
    // 0x98000, which becomes 0xA0000 and then 10.
    record->advanceX = static_cast<int>((glyph->advance.x + 0x8000) >> 16);
    record->advanceY = static_cast<int>((glyph->advance.y + 0x8000) >> 16);
    size_t x = 0, y = 0;
    // An empty bitmap, such as a space, also gets a place, costing a 2 x 2 gap. It still counts as
    // made, so its advance is cached.
    if (getCache(bitmap.width, bitmap.rows, &x, &y)) {
      record->atlasX = static_cast<int>(x);
      record->atlasY = static_cast<int>(y);
      Convert(bitmap, x, y);
      made = true;
    }
  }
  if (ours) FT_Done_Glyph(converted);
  return made;
}

bool PelFontCache::getCache(size_t w, size_t h, size_t* x, size_t* y) {
  const size_t limit = heightLimit();
  // Limits are checked before the gap is added, so a huge size cannot overflow w2 or h2. The min
  // keeps the subtraction from wrapping when the limit is below the gap.
  if (w > kSide - kGap || h > limit - std::min(limit, kGap)) {
    Dov::XLogError("glyph atlas: a %zux%zu glyph does not fit an atlas %zu wide", w, h, kSide);
    return false;
  }
  const size_t w2 = w + kGap, h2 = h + kGap;
  // Placement works on copies, so each refusal below leaves the shelves as they were. With the
  // cursor at 240, a 20 pixel wide glyph needs 240 + 22 = 262 > 256 and opens a new shelf below
  // the tallest cell of the current one.
  size_t cursorX = m_cursorX, shelfY = m_shelfY, shelfHeight = m_shelfHeight;
  if (cursorX + w2 > kSide) {
    shelfY += shelfHeight;
    cursorX = 0;
    shelfHeight = 0;
  }
  size_t height = m_height ? m_height : kSide;
  while (shelfY + h2 > height) height += kSide;
  if (height > limit) {
    Dov::XLogError("glyph atlas: growing to %zu rows would pass the texture limit of %zu", height, limit);
    return false;
  }
  // Rows are only appended and the width is fixed, so existing pixels keep their offsets and
  // stored atlas positions stay valid. m_height changes after the resize has succeeded, so it
  // always matches the buffer.
  if (height != m_height) {
    try {
      m_pixels.resize(kSide * height * 4, 0);  // new rows are transparent
    } catch (const std::bad_alloc&) {
      Dov::XLogError("glyph atlas: no memory to grow to %zu rows", height);
      return false;
    }
    m_width = kSide;
    m_height = height;
  }
  m_cursorX = cursorX + w2;
  m_shelfY = shelfY;
  m_shelfHeight = std::max(shelfHeight, h2);
  *x = cursorX;
  *y = shelfY;
  return true;
}

void PelFontCache::Convert(const FT_Bitmap& bitmap, size_t x, size_t y) {
  if (bitmap.rows == 0 || bitmap.width == 0) return;
  const int pitch = bitmap.pitch;
  // An upward-flowing bitmap starts at its bottom row in memory.
  const uint8_t* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer + static_cast<size_t>(-pitch) * (bitmap.rows - 1);
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    // Adding the signed pitch moves one row down in either layout. With pitch -8 and 10 rows, top
    // is buffer + 72 and row 1 is at buffer + 64.
    const uint8_t* src = top + static_cast<ptrdiff_t>(r) * pitch;
    uint8_t* dst = &m_pixels[((y + r) * kSide + x) * 4];
    for (unsigned j = 0; j < bitmap.width; ++j, dst += 4) {
      uint8_t alpha;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Mono rows hold eight pixels a byte, leftmost in the highest bit: pixel 10 is byte 1,
        // mask 0x20.
        alpha = (src[j >> 3] & (0x80 >> (j & 7))) ? 255 : 0;
        if (!alpha) {
          std::memset(dst, 0, 4);
          continue;
        }
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        alpha = src[j];
      } else {
        return;
      }
      dst[0] = dst[1] = dst[2] = 255;
      dst[3] = alpha;
    }
  }
}

eng::Texture2D* PelFontCache::getCacheTexture() {
  // Also after the drawing context went and came back: the texture lost its pixels.
  const bool lost = m_texture && !m_texture->getName() && eng::Renderer::isReady();
  // m_dirty starts out true, so the check for an empty buffer is what prevents an upload before
  // the first glyph.
  if ((m_dirty || lost) && !m_pixels.empty() && m_texture) {
    eng::Image* image = new eng::Image;
    if (image && image->initWithRawData(m_pixels.data(), m_pixels.size(), int(m_width), int(m_height)) &&
        m_texture->initWithImage(image)) {
      // Filtering is state of the GL texture, so it is set again after each upload. m_dirty is
      // cleared only on success, so a failed upload is retried on the next call.
      m_texture->setAliasTexParameters();
      m_dirty = false;
    }
    if (image) image->release();
  }
  return m_texture;
}
