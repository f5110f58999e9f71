// The second font engine's FreeType service: its own FreeType library, caches and stroker
// (the font service's agent, a second instance), and the font files it has loaded by path.
// FreeTypeObject is one loaded file, sized per request.
#pragma once
#include <string>
#include "engine/NamedObjects.h"
#include "engine/Object.h"
#include "pelFont/PelFontAgent.h"

class FreeTypeObject;

class FreeTypeController {
public:
  static FreeTypeController* shared();

  bool Init();
  static FT_Error FaceRequester(FTC_FaceID faceId, FT_Library library, FT_Pointer data, FT_Face* face) {
    return PelFontAgent::FaceRequester(faceId, library, data, face);
  }
  void UpdateFlags() { m_agent.UpdateFlags(); }
  FT_Int32 GetLoadFlags() { return m_agent.getLoadFlags(); }
  FTC_Manager GetCache() const { return m_agent.getCacheManager(); }
  FTC_ImageCache GetImageCache() const { return m_agent.getImageCache(); }
  FTC_CMapCache GetMapCache() const { return m_agent.getCMapCache(); }
  FTC_SBitCache GetSBitCache() const { return m_agent.getSBitCache(); }
  // The radius is not used: strokes are one pixel wide.
  FT_Stroker updateStroker(float radius);
  FT_Render_Mode getRenderMode() const { return m_agent.getRenderMode(); }
  // Face 0 of the stream with the Unicode charmap at size x 64 in both directions, 72 dpi.
  bool createFontFace(FT_Face* face, ResourceStream* stream, int size);
  // Loaded once per path; null when the file is missing or no face has the charmap.
  FreeTypeObject* getFTObject(const char* path);
  PelFontAgent* getAgent() { return &m_agent; }

  static FT_Error m_Error;

private:
  FreeTypeController() {}
  PelFontAgent m_agent;
  eng::NamedObjects<FreeTypeObject> m_objects;
};

class FreeTypeObject : public eng::Object {
public:
  // Keeps a reference to the font.
  explicit FreeTypeObject(PelFont* font);
  ~FreeTypeObject() override;

  void SetSize(int pixels) { m_font->SetSize(pixels); }
  void SetCharsSize(int size, int dpi) { m_font->SetCharsSize(size, dpi); }
  FT_UInt GetIndex(uint32_t codePoint) { return m_font->GetIndex(codePoint); }
  // Each sizes the scaler first; the caches own what they hand out.
  bool GetFTSize(int pixels, FT_Size* size);
  bool GetFace(int pixels, FT_Face* face);
  bool GetSBit(int pixels, FT_UInt glyphIndex, FTC_SBit* sbit);
  bool GetGlyph(int pixels, FT_UInt glyphIndex, FT_Glyph* glyph);
  size_t getFaceCount() const { return m_font->getFaceCount(); }
  const TFont_* getFace(size_t i) const { return m_font->getFace(i); }

private:
  PelFont* m_font;
};
