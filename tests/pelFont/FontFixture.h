// Fonts for the text tests: DejaVu Sans and the WenQuanYi Micro Hei collection (Chinese), served
// from memory through the resource facade under "font/dejavu.ttf" and "font/wqy.ttc", and an
// independent FreeType face of the same file to compare against.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "fixtures/MemoryResources.h"
#include "fixtures/TempDir.h"
#include "pelFont/PelFontAgent.h"

namespace fonttest {

inline const char* kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kWqyFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline const std::string& fileBytes(const char* path) {
  static std::string dejavu = zortest::readFile(kDejaVuFile);
  static std::string wqy = zortest::readFile(kWqyFile);
  return std::string(path) == kDejaVuFile ? dejavu : wqy;
}

// Installs a memory back-end with both fonts; the test adds further files.
inline zortest::MemoryResources* installFontResources() {
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  resources->files["font/dejavu.ttf"] = fileBytes(kDejaVuFile);
  resources->files["font/wqy.ttc"] = fileBytes(kWqyFile);
  return resources;
}

// Installs DejaVu Sans as the font "sans" of the shared font service, for the process (the
// font keeps its file), and leaves no back-end installed: for the fuzz targets, which install
// back-ends of their own per input.
inline bool installSansForProcess() {
  installFontResources();
  const bool installed = PelFontAgent::shared()->InstallFont("sans", "font/dejavu.ttf");
  zortest::MemoryResources::uninstall();
  return installed;
}

// A face opened straight from the file, outside the font service.
class ReferenceFace {
public:
  explicit ReferenceFace(const char* path, int pixels) {
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, path, 0, &face) == 0) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  }
  ~ReferenceFace() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  ReferenceFace(const ReferenceFace&) = delete;
  ReferenceFace& operator=(const ReferenceFace&) = delete;
  // Renders the code point with the service's own load flags and render mode.
  FT_GlyphSlot render(unsigned codePoint) {
    if (FT_Load_Char(face, codePoint, FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return nullptr;
    return face->glyph;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

}  // namespace fonttest
