/*
 * Starts FreeType with its caches, installs font files by name and looks up glyphs for them.
 * Installing a font opens each face once to check it and keeps only a record; the record's address
 * is the face id, and the cache manager calls FaceRequester with it when it needs the real face. A
 * PelFont passes its own scaler to the agent's lookups and holds one atlas per pixel size. Fonts
 * point back to their agent and faces read the font's stream in place, so the agent must outlive
 * its fonts and the stream its faces.
 */
#include "pelFont/PelFontAgent.h"
#include <cstring>
#include <string>
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Dictionary.h"
#include "pelFont/PelFontCache.h"
#include "support/Log.h"

FT_Error PelFontAgent::m_Error = 0;

// An agent whose Init failed is still returned, and later calls do not try again; its lookups then
// give null or 0.
PelFontAgent* PelFontAgent::shared() {
  static PelFontAgent* agent = nullptr;
  if (!agent) {
    agent = new PelFontAgent;
    if (!agent->Init()) Dov::XLogError("font service: FreeType did not start (error %d)", m_Error);
  }
  return agent;
}

PelFontAgent::PelFontAgent() {}

PelFontAgent::~PelFontAgent() {
  if (m_fonts) m_fonts->release();  // the fonts take their faces out of the manager
  // Also destroys the image, small-bitmap and charmap caches, which is why they are not freed one
  // by one. The library goes last because the manager and the stroker were made from it.
  if (m_manager) FTC_Manager_Done(m_manager);
  if (m_stroker) FT_Stroker_Done(m_stroker);
  if (m_library) FT_Done_FreeType(m_library);
}

bool PelFontAgent::Init() {
  if ((m_Error = FT_Init_FreeType(&m_library)) != 0) {
    m_library = nullptr;
    return false;
  }
  // The three zeros select FreeType's default limits for open faces, sizes and cached bytes.
  if ((m_Error = FTC_Manager_New(m_library, 0, 0, 0, &PelFontAgent::FaceRequester, nullptr, &m_manager)) != 0) {
    m_manager = nullptr;
    return false;
  }
  if ((m_Error = FTC_SBitCache_New(m_manager, &m_sbitCache)) != 0) return false;
  if ((m_Error = FTC_ImageCache_New(m_manager, &m_imageCache)) != 0) return false;
  if ((m_Error = FTC_CMapCache_New(m_manager, &m_cmapCache)) != 0) return false;
  if (FT_Stroker_New(m_library, &m_stroker) != 0) m_stroker = nullptr;  // outlines are optional
  // Made only after every cache has started, so InstallFont can take a null table as a failed
  // start.
  m_fonts = new eng::Dictionary;
  UpdateFlags();
  return true;
}

bool PelFontAgent::InstallFont(const char* path) {
  if (!path) return false;
  const char* slash = std::strrchr(path, '/');
  if (!slash) return false;
  const char* dot = std::strrchr(path, '.');
  // A dot counts only after the last slash: "fonts/ui.v2.ttf" gives "ui.v2", and "a.b/font" gives
  // "font".
  std::string name = dot && dot > slash ? std::string(slash + 1, dot) : std::string(slash + 1);
  return InstallFont(name.c_str(), path);
}

bool PelFontAgent::InstallFont(const char* name, const char* path) {
  if (!name || !path || !m_fonts) return false;
  if (m_fonts->objectForKey(name)) return true;
  PelFont* font = PelFont::Create(path, this);
  if (!font) {
    Dov::XLogError("font service: %s cannot be loaded as a font", path);
    return false;
  }
  // Create returns the font pending release, so the dictionary's reference is what keeps it alive.
  m_fonts->setObject(font, name);
  return true;
}

PelFont* PelFontAgent::getFont(const char* name) const {
  if (!name || !m_fonts) return nullptr;
  return static_cast<PelFont*>(m_fonts->objectForKey(name));
}

FT_UInt PelFontAgent::GetIndex(FTC_FaceID faceId, uint32_t codePoint) {
  if (!m_cmapCache || !faceId) return 0;
  const TFont_* face = static_cast<const TFont_*>(faceId);
  // The face id is a TFont_ address, which is how the charmap index is found. A result of 0 means
  // the face has no glyph for the code point.
  return FTC_CMapCache_Lookup(m_cmapCache, faceId, face->charmapIndex, codePoint);
}

FT_Size PelFontAgent::GetSize(FTC_Scaler scaler) {
  if (!m_manager || !scaler->face_id) return nullptr;
  FT_Size size = nullptr;
  if ((m_Error = FTC_Manager_LookupSize(m_manager, scaler, &size)) != 0) return nullptr;
  return size;
}

FT_Glyph PelFontAgent::GetGlyph(FTC_Scaler scaler, FT_UInt glyphIndex) {
  if (!m_imageCache || !scaler->face_id) return nullptr;
  FT_Glyph glyph = nullptr;
  // The null node argument takes no hold on the cache entry. The glyph stays the cache's property
  // and a later lookup may evict it, so copy it before changing or keeping it.
  m_Error = FTC_ImageCache_LookupScaler(m_imageCache, scaler, static_cast<FT_ULong>(m_loadFlags), glyphIndex, &glyph,
                                        nullptr);
  return m_Error ? nullptr : glyph;
}

FTC_SBit PelFontAgent::GetSBit(FTC_Scaler scaler, FT_UInt glyphIndex) {
  if (!m_sbitCache || !scaler->face_id) return nullptr;
  FTC_SBit sbit = nullptr;
  m_Error = FTC_SBitCache_LookupScaler(m_sbitCache, scaler, static_cast<FT_ULong>(m_loadFlags), glyphIndex, &sbit,
                                       nullptr);
  return m_Error ? nullptr : sbit;
}

// Rebuilds the load flags from the switches. With the member defaults (hinting, anti-aliasing,
// forced autohinter, LCD mode 1) the result is the autohint flag plus the light target; mode 0
// adds no target, since the normal one is zero. For modes 0 to 5 the target has to match
// getRenderMode, so change both together.
void PelFontAgent::UpdateFlags() {
  FT_Int32 flags = 0;
  if (m_forceAutohint) flags |= FT_LOAD_FORCE_AUTOHINT;
  if (!m_embeddedBitmaps) flags |= FT_LOAD_NO_BITMAP;
  if (m_hinting) {
    if (m_antialias) {
      switch (m_lcdMode) {
        case 1: flags |= FT_LOAD_TARGET_LIGHT; break;
        case 2:
        case 3: flags |= FT_LOAD_TARGET_LCD; break;
        case 4:
        case 5: flags |= FT_LOAD_TARGET_LCD_V; break;
        default: break;
      }
    } else {
      flags |= FT_LOAD_TARGET_MONO;
    }
  } else {
    flags |= FT_LOAD_NO_HINTING;
  }
  m_loadFlags = flags;
}

FT_Render_Mode PelFontAgent::getRenderMode() const {
  if (!m_antialias) return FT_RENDER_MODE_MONO;
  switch (m_lcdMode) {
    case 0: return FT_RENDER_MODE_NORMAL;
    case 1: return FT_RENDER_MODE_LIGHT;
    case 2:
    case 3: return FT_RENDER_MODE_LCD;
    default: return FT_RENDER_MODE_LCD_V;
  }
}

FT_Stroker PelFontAgent::updateStroker() {
  // The radius is in 26.6 fixed point: 64 / 64 is one pixel.
  if (m_stroker) FT_Stroker_Set(m_stroker, 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 1);
  return m_stroker;
}

FT_Error PelFontAgent::FaceRequester(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face) {
  const TFont_* record = static_cast<const TFont_*>(faceId);
  const void* bytes = record->stream->data();
  if (!bytes) return FT_Err_Cannot_Open_Stream;
  // FreeType does not copy the bytes, so the stream must stay loaded while the face is open.
  FT_Error error = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(bytes),
                                      static_cast<FT_Long>(record->stream->getSize()), record->faceIndex, face);
  if (error == 0 && (*face)->num_charmaps > 0 && record->charmapIndex < (*face)->num_charmaps) {
    FT_Set_Charmap(*face, (*face)->charmaps[record->charmapIndex]);
  }
  return error;
}

PelFont* PelFont::Create(const char* path, PelFontAgent* agent) {
  if (!agent) agent = PelFontAgent::shared();
  if (!path || !agent->isStarted()) return nullptr;
  ResourceStream* stream = ResourcesManager::LoadFile(path);
  if (!stream) return nullptr;
  const FT_Byte* bytes = static_cast<const FT_Byte*>(stream->data());
  const FT_Long length = static_cast<FT_Long>(stream->getSize());
  FT_Library library = *agent->getLibrary();
  FT_Face first = nullptr;
  if (!bytes || FT_New_Memory_Face(library, bytes, length, 0, &first) != 0) {
    delete stream;
    return nullptr;
  }
  const FT_Long count = first->num_faces;
  std::vector<TFont_*> records;
  // Closes the face in hand, then frees the records and the one stream they share. By the time a
  // later face is refused, the first has already been closed.
  auto refuse = [&](FT_Face face) {
    FT_Done_Face(face);
    for (TFont_* r : records) delete r;
    delete stream;
    return nullptr;
  };
  for (FT_Long i = 0; i < count; ++i) {
    FT_Face face = first;
    // Face 0 reuses the probe opened above. A later face that does not open is skipped, so a
    // record's position can differ from its faceIndex.
    if (i > 0 && FT_New_Memory_Face(library, bytes, length, i, &face) != 0) continue;
    if (FT_Select_Charmap(face, agent->getEncoding()) != 0) return refuse(face);
    TFont_* record = new TFont_;
    if (!record) return refuse(face);
    record->faceIndex = static_cast<int>(i);
    record->charmapIndex = face->charmap ? FT_Get_Charmap_Index(face->charmap) : 0;
    record->stream = stream;
    // This face served only for checking; the cache manager opens its own through FaceRequester.
    FT_Done_Face(face);
    records.push_back(record);
  }
  PelFont* font = new PelFont(agent, std::move(records));
  if (!font) {
    for (TFont_* r : records) delete r;
    delete stream;
    return nullptr;
  }
  return eng::autoreleased(font);
}

PelFont::PelFont(PelFontAgent* agent, std::vector<TFont_*> faces) : m_agent(agent), m_faces(std::move(faces)) {
  std::memset(&m_scaler, 0, sizeof m_scaler);
  // Lookups use the first face. The scaler's size stays zero until SetSize or SetCharsSize is
  // called.
  m_scaler.face_id = m_faces.empty() ? nullptr : m_faces.front();
}

PelFont::~PelFont() {
  // The order matters: atlases were built with a pointer to this font, so they go first. Each face
  // id leaves the manager before its record is deleted, and the stream goes last because cached
  // faces read from it. Its pointer is fetched early, while the records still exist.
  m_atlases.clear();
  ResourceStream* stream = m_faces.empty() ? nullptr : m_faces.front()->stream;
  for (TFont_* face : m_faces) {
    if (m_agent->getCacheManager()) FTC_Manager_RemoveFaceID(m_agent->getCacheManager(), face);
    delete face;
  }
  delete stream;
}

void PelFont::SetSize(int pixels) {
  m_scaler.width = m_scaler.height = static_cast<FT_UInt>(pixels);
  // Marks width and height as whole pixels, so the resolution has no effect. The font has one
  // scaler, so the size set last applies to every later lookup.
  m_scaler.pixel = 1;
  m_scaler.x_res = m_scaler.y_res = 72;
}

void PelFont::SetCharsSize(int size, int dpi) {
  const unsigned clamped = size < 0 ? 0u : (static_cast<unsigned>(size) > 0xFFFFFu ? 0xFFFFFu : unsigned(size));
  m_scaler.width = m_scaler.height = clamped;
  // Here the size is in 1/64 points, scaled by the resolution: 768 at 72 dpi is 12 points, or 12
  // pixels.
  m_scaler.pixel = 0;
  m_scaler.x_res = m_scaler.y_res = static_cast<FT_UInt>(dpi);
}

bool PelFont::updateStroker() { return m_agent->updateStroker() != nullptr; }

bool PelFont::GlyphStroke(FT_Glyph* glyph) {
  if (!glyph || !*glyph || !m_agent->getStroker()) return false;
  // The final 1 makes FreeType destroy the source glyph on success and put the outline in its
  // place. Pass a copy the caller owns, not a glyph straight from GetGlyph, which belongs to the
  // cache.
  return FT_Glyph_Stroke(glyph, m_agent->getStroker(), 1) == 0;
}

// Builds the atlas on the first request for a size and returns the same one afterwards. The font
// owns it, so the pointer is valid only as long as the font.
PelFontCache* PelFont::getFontCache(int pixelSize) {
  auto found = m_atlases.find(pixelSize);
  if (found != m_atlases.end()) return found->second.get();
  std::unique_ptr<PelFontCache> atlas(new PelFontCache(this, pixelSize));
  if (!atlas) return nullptr;
  PelFontCache* result = atlas.get();
  m_atlases.emplace(pixelSize, std::move(atlas));
  return result;
}
