// The font service: the process-wide agent that owns FreeType (library, cache manager with its
// image, small-bitmap and charmap caches, one stroker) and the fonts installed by name, and the
// font object over one font file from the resource bundle. Rasterising is the glyph atlas's job
// (PelFontCache). Every call survives a FreeType start that failed: it then finds nothing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include "PelMemory/PelMemoryObject.h"
#include "engine/Object.h"

namespace eng {
class Dictionary;
}
class ResourceStream;
class PelFont;
class PelFontCache;
class PelFontDelegate;

// One usable face of a font file; its address is the face id the cache manager asks for.
struct TFont_ : public PelMemoryObject {
  int faceIndex = 0;
  int charmapIndex = 0;
  unsigned numIndices = 0x110000;
  ResourceStream* stream = nullptr;  // shared by every face of one file; the font owns it
};

class PelFontAgent {
public:
  static PelFontAgent* shared();
  // Public so that tests can hold an agent whose start failed (or never ran).
  PelFontAgent();
  virtual ~PelFontAgent();

  bool Init();
  // The name is the file name without its extension; false for a path without '/'.
  bool InstallFont(const char* path);
  // False when the file cannot be loaded as a font; a name already taken keeps its font.
  bool InstallFont(const char* name, const char* path);
  PelFont* getFont(const char* name) const;
  void setGlobalDelegate(PelFontDelegate* delegate) { m_globalDelegate = delegate; }
  PelFontDelegate* getGlobalDelegate() const { return m_globalDelegate; }

  FT_UInt GetIndex(FTC_FaceID faceId, uint32_t codePoint);
  FT_Size GetSize(FTC_Scaler scaler);
  FT_Glyph GetGlyph(FTC_Scaler scaler, FT_UInt glyphIndex);
  FTC_SBit GetSBit(FTC_Scaler scaler, FT_UInt glyphIndex);

  void UpdateFlags();
  FT_Int32 getLoadFlags() {
    UpdateFlags();
    return m_loadFlags;
  }
  FT_Library* getLibrary() { return &m_library; }
  FT_Encoding getEncoding() const { return m_encoding; }
  bool isPreload() const { return m_preload; }
  FT_Stroker getStroker() const { return m_stroker; }
  bool isUsesbitsCache() const { return m_useSBitCache; }
  bool isAntialias() const { return m_antialias; }
  int getLCDMode() const { return m_lcdMode; }
  FTC_Manager getCacheManager() const { return m_manager; }
  FTC_ImageCache getImageCache() const { return m_imageCache; }
  FTC_SBitCache getSBitCache() const { return m_sbitCache; }
  FTC_CMapCache getCMapCache() const { return m_cmapCache; }
  // The render mode the anti-aliasing and LCD switches give.
  FT_Render_Mode getRenderMode() const;
  // One pixel wide, round caps and joins; null when the stroker did not start.
  FT_Stroker updateStroker();
  bool isStarted() const { return m_manager && m_imageCache && m_cmapCache; }

  static FT_Error FaceRequester(FTC_FaceID faceId, FT_Library library, FT_Pointer requestData, FT_Face* face);

  static FT_Error m_Error;

private:
  PelFontDelegate* m_globalDelegate = nullptr;
  FT_Library m_library = nullptr;
  FTC_Manager m_manager = nullptr;
  FTC_ImageCache m_imageCache = nullptr;
  FTC_SBitCache m_sbitCache = nullptr;
  FTC_CMapCache m_cmapCache = nullptr;
  FT_Encoding m_encoding = FT_ENCODING_UNICODE;
  FT_Stroker m_stroker = nullptr;
  bool m_hinting = true;
  bool m_antialias = true;
  bool m_embeddedBitmaps = true;
  bool m_forceAutohint = true;
  int m_lcdMode = 1;
  bool m_preload = true;
  bool m_useSBitCache = false;
  FT_Int32 m_loadFlags = 0;
  eng::Dictionary* m_fonts = nullptr;
};

class PelFont : public eng::Object {
public:
  // Pending release; null when the file is missing, unreadable as a font, or has a face
  // without a Unicode charmap. Without an agent the shared one is used.
  static PelFont* Create(const char* path, PelFontAgent* agent = nullptr);
  ~PelFont() override;

  void SetSize(int pixels);
  void SetCharsSize(int size, int dpi);
  FTC_Scaler GetScaler() { return &m_scaler; }
  FT_Size GetSize() { return m_agent->GetSize(&m_scaler); }
  FT_Glyph GetGlyph(FT_UInt glyphIndex) { return m_agent->GetGlyph(&m_scaler, glyphIndex); }
  FTC_SBit GetSBit(FT_UInt glyphIndex) { return m_agent->GetSBit(&m_scaler, glyphIndex); }
  FT_UInt GetIndex(uint32_t codePoint) { return m_agent->GetIndex(m_scaler.face_id, codePoint); }
  bool updateStroker();
  bool GlyphStroke(FT_Glyph* glyph);
  PelFontCache* getFontCache(int pixelSize);

  PelFontAgent* getAgent() const { return m_agent; }
  size_t getFaceCount() const { return m_faces.size(); }
  const TFont_* getFace(size_t i) const { return m_faces[i]; }

private:
  PelFont(PelFontAgent* agent, std::vector<TFont_*> faces);

  PelFontAgent* m_agent;
  std::vector<TFont_*> m_faces;
  FTC_ScalerRec m_scaler;
  std::map<int, std::unique_ptr<PelFontCache>> m_atlases;
};
