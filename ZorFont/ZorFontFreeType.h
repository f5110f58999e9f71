// The FreeType font of the second engine: letters rendered on demand (normal, stroked one
// pixel outside, underlined) and shelf-packed with 5-pixel gaps into 512 x 512 RGBA pages of
// premultiplied white. Each upload also leaves the current page as "font.png" in the documents
// directory.
#pragma once
#include <cstdint>
#include <vector>
#include "ZorFont/FreeTypeController.h"
#include "ZorFont/ZorFont.h"
#include "engine/Geometry.h"

class ZorFontFreeType : public ZorFont {
public:
  // One reference for the caller, or null.
  static ZorFontFreeType* create(const char* path, int size);
  ~ZorFontFreeType() override;

  bool init();
  bool prepareLetters(const String& text, bool stroke, bool underline) override;
  bool prepareLetterData(uint32_t codePoint, LEETER_EFFECT effect);
  bool prepareLetterDataNormal(uint32_t codePoint, FontLetter* letter);
  bool prepareLetterDataStroke(uint32_t codePoint, FontLetter* letter);
  bool prepareLetterDataUnderline(uint32_t codePoint, FontLetter* letter);
  bool prepareGlyph(FontLetter* letter, FT_Glyph glyph, bool underline);
  bool renderLetter(const FT_Bitmap& bitmap, int x, int y, uint32_t* buffer);
  void renderUnderline(int x, int y, const FontLetter& letter, uint32_t* buffer);
  void updatePageTexture();
  // The glyph's control box in 26.6 units, y downwards.
  bool getBBoxRect(uint32_t codePoint, eng::Rect* rect);

  FreeTypeObject* getFTObject() const { return m_object; }
  int getPixelSize() const { return m_pixelSize; }
  float getLineHeight() const { return m_lineHeight; }
  float getAscender() const { return m_ascender; }
  float getDescender() const { return m_descender; }
  int getUnderlinePosition() const { return m_underlinePosition; }
  int getUnderlineThickness() const { return m_underlineThickness; }
  int getCurrentPage() const { return m_pageIndex; }
  float getPenX() const { return m_penX; }
  float getPenY() const { return m_penY; }
  static const int kPageSide = 512;
  const std::vector<uint32_t>& getPageBuffer() const { return m_buffer; }

private:
  ZorFontFreeType(FreeTypeObject* object, int size);
  bool glyphOf(uint32_t codePoint, FT_Glyph* glyph);

  FreeTypeObject* m_object;  // kept
  int m_pixelSize;
  float m_lineHeight = 0, m_ascender = 0, m_descender = 0;
  int m_underlinePosition = 0, m_underlineThickness = 1;
  float m_gap = 5, m_penX = 5, m_penY = 5;
  int m_pageIndex = 0;
  float m_pageWidth = kPageSide, m_pageHeight = kPageSide;
  std::vector<uint32_t> m_buffer;
  eng::Texture2D* m_pageTexture = nullptr;  // the font's page table keeps it
  bool m_dirty = false;
};
