/*
 * Turns characters into FreeType bitmaps and packs them row by row into a 512-pixel page buffer
 * that is uploaded as a texture. prepareLetters drives the work: a code point without a record is
 * fetched as a glyph, optionally stroked, drawn at the pen and stored with its page and position.
 * Pen, page index, buffer and current texture advance together as shared state. Uploads wait until
 * a page is full or the text is done, and m_dirty carries that need. init has to succeed first,
 * because rows are spaced by the line height it computes.
 */
#include "ZorFont/ZorFontFreeType.h"
#include <algorithm>
#include FT_OUTLINE_H
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "support/Assert.h"
#include "support/FileSystem.h"
#include "support/Log.h"

namespace {

// Values from 0x1000000 up are the label parser's marks, which have no glyph.
// ZorLabel::createSpriteNodes applies the same test, so the two must stay in step.
bool isSkipped(uint32_t c) { return c == '\r' || c == '\n' || c >= 0x1000000u; }
float contentScale() { return eng::Director::shared()->getContentScaleFactor(); }
// Converts 26.6 fixed point to whole pixels, rounding towards positive infinity: 65 gives 2, while
// -65 gives -1.
int roundUp26(FT_Pos v) { return int((v + 63) >> 6); }

}  // namespace

ZorFontFreeType* ZorFontFreeType::create(const char* path, int size) {
  FreeTypeObject* object = FreeTypeController::shared()->getFTObject(path);
  if (!object) return nullptr;
  ZorFontFreeType* font = new ZorFontFreeType(object, size);
  if (font->init()) return font;
  // The constructor has already retained the FreeType object, so a failed font is dropped through
  // release and its destructor gives that reference back.
  font->release();
  return nullptr;
}

ZorFontFreeType::ZorFontFreeType(FreeTypeObject* object, int size)
    : m_object(object), m_pixelSize(size), m_buffer(size_t(kPageSide) * kPageSide, 0) {
  m_object->retain();
}

ZorFontFreeType::~ZorFontFreeType() { m_object->release(); }

bool ZorFontFreeType::init() {
  FT_Size size = nullptr;
  if (m_pixelSize <= 0 || !m_object->GetFTSize(m_pixelSize, &size)) return false;
  const FT_Face face = size->face;
  const FT_Fixed yScale = size->metrics.y_scale;
  // Font units multiplied by the 16.16 scale give 26.6 pixels. A descender below the baseline is
  // negative, so an ascender of 20 and a descender of -5 make a line height of 25.
  m_ascender = float(roundUp26(FT_MulFix(face->ascender, yScale)));
  m_descender = float(roundUp26(FT_MulFix(face->descender, yScale)));
  m_lineHeight = m_ascender - m_descender;
  m_underlinePosition = int(FT_MulFix(face->underline_position, yScale) >> 6);
  m_underlineThickness = int(FT_MulFix(face->underline_thickness, yScale) >> 6);
  // At small sizes the shift can give 0, and renderUnderline would then draw no rows.
  if (m_underlineThickness < 1) m_underlineThickness = 1;
  return true;
}

bool ZorFontFreeType::prepareLetters(const String& text, bool stroke, bool underline) {
  for (String::size_type i = 0; i < text.length(); ++i) {
    const uint32_t c = text[i];
    if (isSkipped(c)) continue;
    // Underline takes precedence over stroke here. Stroked text needs the normal letter as well,
    // since the label looks up both.
    if (underline) {
      prepareLetterData(c, LEETER_EFFECT_UNDERLINE);
    } else {
      prepareLetterData(c, LEETER_EFFECT_NORMAL);
      if (stroke) prepareLetterData(c, LEETER_EFFECT_STROKE);
    }
  }
  // One upload serves all letters added by this text; pages that filled up on the way were already
  // uploaded by prepareGlyph.
  if (m_dirty) {
    updatePageTexture();
    m_dirty = false;
  }
  return true;
}

bool ZorFontFreeType::prepareLetterData(uint32_t codePoint, LEETER_EFFECT effect) {
  if (isExistLetter(codePoint, effect)) return true;
  FontLetter letter;
  letter.codePoint = codePoint;
  bool ok = false;
  switch (effect) {
    case LEETER_EFFECT_NORMAL: ok = prepareLetterDataNormal(codePoint, &letter); break;
    case LEETER_EFFECT_STROKE: ok = prepareLetterDataStroke(codePoint, &letter); break;
    case LEETER_EFFECT_UNDERLINE: ok = prepareLetterDataUnderline(codePoint, &letter); break;
  }
  // A letter that failed leaves no record, so a later text can try it again.
  if (ok) letters(effect)[codePoint] = letter;
  return ok;
}

bool ZorFontFreeType::glyphOf(uint32_t codePoint, FT_Glyph* glyph) {
  const FT_UInt index = m_object->GetIndex(codePoint);
  // Index 0 is FreeType's missing glyph; refusing it keeps placeholder boxes off the page.
  return index != 0 && m_object->GetGlyph(m_pixelSize, index, glyph);
}

bool ZorFontFreeType::prepareLetterDataNormal(uint32_t codePoint, FontLetter* letter) {
  FT_Glyph glyph = nullptr;
  return glyphOf(codePoint, &glyph) && prepareGlyph(letter, glyph, false);
}

bool ZorFontFreeType::prepareLetterDataStroke(uint32_t codePoint, FontLetter* letter) {
  FT_Glyph cached = nullptr;
  if (!glyphOf(codePoint, &cached)) return false;
  FT_Stroker stroker = FreeTypeController::shared()->updateStroker(1.0f);
  FT_Glyph copy = nullptr;
  if (!stroker || FT_Glyph_Copy(cached, &copy) != 0) return false;
  // Stroking replaces and destroys the glyph it is given, so it works on a copy and the fetched
  // glyph stays usable for the other effects. On failure the copy still exists and must be freed
  // here. Bitmap glyphs have no outline and go on unstroked.
  if (copy->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_StrokeBorder(&copy, stroker, 0, 1) != 0) {
    FT_Done_Glyph(copy);
    return false;
  }
  const bool ok = prepareGlyph(letter, copy, false);
  FT_Done_Glyph(copy);
  return ok;
}

bool ZorFontFreeType::prepareLetterDataUnderline(uint32_t codePoint, FontLetter* letter) {
  FT_Glyph glyph = nullptr;
  return glyphOf(codePoint, &glyph) && prepareGlyph(letter, glyph, true);
}

bool ZorFontFreeType::prepareGlyph(FontLetter* letter, FT_Glyph glyph, bool underline) {
  if (!glyph) return false;
  // Conversion leaves the source glyph alone and yields a new one, which this method must free. A
  // glyph that is already a bitmap stays the caller's, hence the comparisons with glyph below.
  FT_Glyph converted = glyph;
  if (glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
      FT_Glyph_To_Bitmap(&converted, FreeTypeController::shared()->getRenderMode(), nullptr, 0) != 0)
    return false;
  if (converted->format != FT_GLYPH_FORMAT_BITMAP) {
    PEL_ASSERT(!"letter is not a bitmap");
    if (converted != glyph) FT_Done_Glyph(converted);
    return false;
  }
  const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(converted);
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  const int width = int(bitmap.width), height = int(bitmap.rows);
  letter->valid = true;
  letter->xOffset = float(bitmapGlyph->left);
  letter->yOffset = float(-bitmapGlyph->top);
  letter->width = float(width);
  letter->height = float(height);

  // The gap is added before and after a letter: on a new font a letter 20 wide is drawn at 10, the
  // pen stops at 35 and the next letter starts at 40.
  m_penX += m_gap;
  // At pen 500 a width of 20 would reach 520, past 512, so a new row begins; with a line height of
  // 30 the first wrap moves m_penY from 5 to 40.
  if (m_penX + float(width) > m_pageWidth) {
    m_penY += m_lineHeight + m_gap;
    m_penX = m_gap;
    if (m_penY + m_lineHeight > m_pageHeight) {
      // The upload must come before the buffer is cleared and the index raised, or the finished
      // letters would be lost or filed under the wrong page. Clearing m_pageTexture afterwards
      // makes the next upload create a fresh texture.
      updatePageTexture();  // the finished page
      m_penY = m_gap;
      std::fill(m_buffer.begin(), m_buffer.end(), 0u);
      m_pageTexture = nullptr;
      ++m_pageIndex;
    }
  }
  renderLetter(bitmap, int(m_penX), int(m_penY), m_buffer.data());
  // The underline reads the letter's width and height in pixels, so it has to be drawn before they
  // are divided by the content scale.
  if (underline) renderUnderline(int(m_penX), int(m_penY), *letter, m_buffer.data());

  const float scale = contentScale();
  letter->x = (m_penX - 1) / scale;
  letter->y = m_penY / scale;
  letter->page = m_pageIndex;
  letter->width /= scale;
  letter->height /= scale;
  if (converted != glyph) FT_Done_Glyph(converted);
  m_dirty = true;
  // In pixels: the packing must not depend on the content scale.
  m_penX += float(width) + m_gap;
  return true;
}

bool ZorFontFreeType::renderLetter(const FT_Bitmap& bitmap, int x, int y, uint32_t* buffer) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  const int pitch = bitmap.pitch;
  for (unsigned i = 0; i < bitmap.rows; ++i) {
    const int py = y + int(i);
    if (py < 0 || py >= kPageSide) continue;
    // A negative pitch means the rows are stored bottom first: of 10 rows, row 0 is then read 9
    // strides into the buffer.
    const unsigned char* row =
        pitch >= 0 ? bitmap.buffer + size_t(i) * size_t(pitch) : bitmap.buffer + size_t(bitmap.rows - 1 - i) * size_t(-pitch);
    for (unsigned k = 0; k < bitmap.width; ++k) {
      const int px = x + int(k);
      if (px < 0 || px >= kPageSide) continue;
      // Copies the coverage into all four channels, so 0x80 becomes 0x80808080: white
      // premultiplied by its alpha, whatever the byte order.
      buffer[size_t(py) * kPageSide + size_t(px)] = uint32_t(row[k]) * 0x01010101u;
    }
  }
  return true;
}

void ZorFontFreeType::renderUnderline(int x, int y, const FontLetter& letter, uint32_t* buffer) {
  // Counted from the bottom of the bitmap; a negative position moves the line down, so y 5, height
  // 20 and position -2 start it at row 27.
  const int top = y + int(letter.height) - m_underlinePosition;
  for (int r = 0; r < m_underlineThickness; ++r) {
    const int py = top + r;
    if (py < 0 || py >= kPageSide) continue;
    for (int k = 0; k < int(letter.width); ++k) {
      const int px = x + k;
      if (px >= 0 && px < kPageSide) buffer[size_t(py) * kPageSide + size_t(px)] = 0xFFFFFFFFu;
    }
  }
}

void ZorFontFreeType::updatePageTexture() {
  // The texture is created once per page. Later uploads refill the same object, so pointers handed
  // out for that page stay valid.
  if (!m_pageTexture) {
    m_pageTexture = new eng::Texture2D;
    addFontTexture(m_pageIndex, m_pageTexture);
    m_pageTexture->release();  // the page table keeps it
  }
  eng::Image* image = new eng::Image;
  if (image->initWithRawData(reinterpret_cast<const uint8_t*>(m_buffer.data()), m_buffer.size() * 4, kPageSide,
                             kPageSide, 8)) {
    const std::string documents = GetDocumentPath();
    FileSystem::CreateDirectory(documents, true);
    // Every upload writes the same file name, so the file shows the latest page. A failed write is
    // logged and the texture is still filled.
    if (!image->saveToFile(documents + "font.png")) Dov::XLogError("second font engine: font.png not written");
    m_pageTexture->initWithImage(image);
  }
  image->release();
}

bool ZorFontFreeType::getBBoxRect(uint32_t codePoint, eng::Rect* rect) {
  FT_Glyph glyph = nullptr;
  if (!rect || !glyphOf(codePoint, &glyph)) return false;
  FT_BBox box;
  FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
  // Widens the box to whole pixels, 64 units each: 70 drops to 64 and 130 rises to 192, giving a
  // width of 128.
  const FT_Pos xMin = box.xMin & ~63, yMin = box.yMin & ~63;
  const FT_Pos xMax = (box.xMax + 63) & ~63, yMax = (box.yMax + 63) & ~63;
  *rect = eng::Rect(float(xMin), float(-yMin), float(xMax - xMin), float(yMax - yMin));
  return true;
}
