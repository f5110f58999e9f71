/*
 * Shares loaded fonts by path and answers size, face, bitmap and glyph requests through the
 * agent's caches. shared() builds and initializes the controller on first use, and getFTObject
 * then loads each font through the same agent. createFontFace is a separate route that opens a
 * face straight from a stream, outside those caches. Init and createFontFace leave their FreeType
 * error in the static m_Error.
 */
#include "ZorFont/FreeTypeController.h"
#include "ResourcesManager/ResourcesManager.h"

FT_Error FreeTypeController::m_Error = 0;

FreeTypeController* FreeTypeController::shared() {
  static FreeTypeController* controller = nullptr;
  if (!controller) {
    controller = new FreeTypeController;
    controller->Init();
  }
  return controller;
}

bool FreeTypeController::Init() {
  const bool ok = m_agent.Init();
  m_Error = PelFontAgent::m_Error;
  return ok;
}

FT_Stroker FreeTypeController::updateStroker(float) { return m_agent.updateStroker(); }

bool FreeTypeController::createFontFace(FT_Face* face, ResourceStream* stream, int size) {
  if (!face || !stream || !*m_agent.getLibrary()) return false;
  // FreeType does not copy a memory face's bytes, so the stream must outlive the face.
  const void* bytes = stream->data();
  if (!bytes) return false;
  if ((m_Error = FT_New_Memory_Face(*m_agent.getLibrary(), static_cast<const FT_Byte*>(bytes),
                                    static_cast<FT_Long>(stream->getSize()), 0, face)) != 0)
    return false;
  // Character sizes are in 1/64 point: size 12 passes 768, which at 72 dpi is 12 pixels per em.
  if ((m_Error = FT_Select_Charmap(*face, FT_ENCODING_UNICODE)) != 0 ||
      (m_Error = FT_Set_Char_Size(*face, FT_F26Dot6(size) * 64, FT_F26Dot6(size) * 64, 72, 72)) != 0) {
    // The face is already open, so it is closed and cleared before reporting failure.
    FT_Done_Face(*face);
    *face = nullptr;
    return false;
  }
  return true;
}

FreeTypeObject* FreeTypeController::getFTObject(const char* path) {
  if (!path) return nullptr;
  if (FreeTypeObject* found = m_objects.find(path)) return found;
  PelFont* font = PelFont::Create(path, &m_agent);
  // Failures are not recorded; the next request for this path tries to load it again.
  if (!font) return nullptr;
  FreeTypeObject* object = new FreeTypeObject(font);
  m_objects.add(object, path);
  // m_objects holds the object from here on. The caller gets no reference of its own, on a hit or
  // a first load, and must retain what it keeps.
  object->release();
  return object;
}

FreeTypeObject::FreeTypeObject(PelFont* font) : m_font(font) { m_font->retain(); }

FreeTypeObject::~FreeTypeObject() { m_font->release(); }

bool FreeTypeObject::GetFTSize(int pixels, FT_Size* size) {
  // One font serves every pixel size, so without this the lookup would use the size of the
  // previous request.
  SetSize(pixels);
  *size = m_font->GetSize();
  return *size != nullptr;
}

bool FreeTypeObject::GetFace(int pixels, FT_Face* face) {
  SetSize(pixels);
  FTC_Manager manager = m_font->getAgent()->getCacheManager();
  *face = nullptr;
  // FreeType returns 0 on success; with no manager or a failed lookup *face stays null.
  return manager && FTC_Manager_LookupFace(manager, m_font->GetScaler()->face_id, face) == 0 && *face;
}

bool FreeTypeObject::GetSBit(int pixels, FT_UInt glyphIndex, FTC_SBit* sbit) {
  SetSize(pixels);
  *sbit = m_font->GetSBit(glyphIndex);
  return *sbit != nullptr;
}

bool FreeTypeObject::GetGlyph(int pixels, FT_UInt glyphIndex, FT_Glyph* glyph) {
  SetSize(pixels);
  *glyph = m_font->GetGlyph(glyphIndex);
  return *glyph != nullptr;
}
