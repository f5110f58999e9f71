#include "engine/SystemFont.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace eng {

namespace {

const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The faces stay loaded for the process: labels are made and remade all the time.
struct Faces {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> byFile;  // null: the file could not be loaded (logged once)

  Faces() {
    if (FT_Init_FreeType(&library) != 0) {
      eng::logError("system font: FreeType does not start");
      library = nullptr;
    }
  }
  ~Faces() {
    for (auto& kv : byFile)
      if (kv.second) FT_Done_Face(kv.second);
    if (library) FT_Done_FreeType(library);
  }
  FT_Face face(const char* file) {
    auto it = byFile.find(file);
    if (it != byFile.end()) return it->second;
    FT_Face f = nullptr;
    if (!library || FT_New_Face(library, file, 0, &f) != 0) {
      eng::logError("system font: cannot load %s", file);
      f = nullptr;
    }
    byFile[file] = f;
    return f;
  }
  // Setting a size throws away the face's scaled metrics and hinting: only when it changes.
  void setPixelSize(FT_Face f, FT_UInt px) {
    FT_UInt& current = pixelSizes[f];
    if (current == px) return;
    FT_Set_Pixel_Sizes(f, 0, px);
    current = px;
  }
  std::map<FT_Face, FT_UInt> pixelSizes;  // 0: not set yet
};

Faces& faces() {
  static Faces instance;
  return instance;
}

// A glyph's coverage as FreeType rendered it.
struct Coverage {
  int left = 0, top = 0;
  unsigned width = 0, rows = 0;
  size_t pitch = 0;  // bytes from one row to the next
  const uint8_t* pixels = nullptr;
};

struct Glyph {
  FT_Face face;
  unsigned index;
  uint32_t codePoint;
  int advance;  // pixels
  int bitmap;   // into the loader's kept glyphs, or one of the values below
};
constexpr int kNothingToDraw = -1;
constexpr int kRenderWhenDrawn = -2;  // past the loader's budget

// Loads and renders each glyph of a text once, however often it occurs, and keeps the
// coverage for drawing: the hinting interpreter is most of the cost. What it keeps is
// bounded; glyphs past the budget are rendered again when drawn, one at a time.
class GlyphLoader {
public:
  static constexpr size_t kBudgetBytes = 8u << 20;

  void load(Glyph& g) {
    auto found = m_byGlyph.find({g.face, g.index});
    if (found != m_byGlyph.end()) {
      g.advance = found->second.first;
      g.bitmap = found->second.second;
      return;
    }
    g.bitmap = kNothingToDraw;
    Coverage c;
    if (FT_Load_Glyph(g.face, g.index, FT_LOAD_RENDER) == 0) {
      g.advance = static_cast<int>((g.face->glyph->advance.x + 32) >> 6);
      if (coverageOf(g.face->glyph, &c)) g.bitmap = keep(c);
    } else if (FT_Load_Glyph(g.face, g.index, FT_LOAD_DEFAULT) == 0) {
      g.advance = static_cast<int>((g.face->glyph->advance.x + 32) >> 6);  // placed, not drawn
    }
    m_byGlyph[{g.face, g.index}] = {g.advance, g.bitmap};
  }

  // False when the glyph draws nothing.
  bool coverage(const Glyph& g, Coverage* out) const {
    if (g.bitmap >= 0) {
      const Kept& k = m_kept[static_cast<size_t>(g.bitmap)];
      *out = k.view;
      out->pixels = k.pixels.data();
      return true;
    }
    return g.bitmap == kRenderWhenDrawn && FT_Load_Glyph(g.face, g.index, FT_LOAD_RENDER) == 0 &&
           coverageOf(g.face->glyph, out);
  }

private:
  struct Kept {
    Coverage view;
    std::vector<uint8_t> pixels;
  };

  static bool coverageOf(FT_GlyphSlot slot, Coverage* out) {
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.pitch < 0) return false;
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->width = bm.width;
    out->rows = bm.rows;
    out->pixels = bm.buffer;
    out->pitch = static_cast<size_t>(bm.pitch);
    return true;
  }

  int keep(const Coverage& c) {
    size_t bytes = static_cast<size_t>(c.width) * c.rows;
    if (m_keptBytes + bytes > kBudgetBytes) return kRenderWhenDrawn;
    Kept k;
    k.view = c;
    k.pixels.resize(bytes);
    for (unsigned row = 0; row < c.rows; ++row)
      std::memcpy(&k.pixels[static_cast<size_t>(row) * c.width], c.pixels + static_cast<size_t>(row) * c.pitch,
                  c.width);
    k.view.pitch = c.width;
    m_keptBytes += bytes;
    m_kept.push_back(std::move(k));
    return static_cast<int>(m_kept.size() - 1);
  }

  std::map<std::pair<FT_Face, unsigned>, std::pair<int, int>> m_byGlyph;  // advance, bitmap
  std::vector<Kept> m_kept;
  size_t m_keptBytes = 0;
};

bool isCjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// One line of glyphs and its width.
struct Line {
  std::vector<Glyph> glyphs;
  int width = 0;
};

std::vector<uint32_t> decode(const std::string& text) {
  std::vector<uint32_t> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    int c = utf8Next(&p, end);
    if (c < 0) {
      ++p;
      continue;
    }
    out.push_back(static_cast<uint32_t>(c));
  }
  return out;
}

// Breaks at line feeds, and where a width is set, before a word (or a CJK character) that
// would pass it; a word longer than the width is broken where it must.
std::vector<Line> layOut(const std::vector<Glyph>& glyphs, int maxWidth) {
  std::vector<Line> lines(1);
  size_t lastBreak = 0;  // in the current line: glyphs before it can stay, the rest moves
  bool haveBreak = false;
  for (const Glyph& g : glyphs) {
    if (g.codePoint == '\n') {
      lines.emplace_back();
      haveBreak = false;
      continue;
    }
    Line& line = lines.back();
    if (maxWidth > 0 && !line.glyphs.empty() && line.width + g.advance > maxWidth && g.codePoint != ' ') {
      Line next;
      if (haveBreak && lastBreak > 0 && lastBreak < line.glyphs.size()) {
        next.glyphs.assign(line.glyphs.begin() + static_cast<long>(lastBreak), line.glyphs.end());
        line.glyphs.resize(lastBreak);
      }
      // Spaces at the break are dropped from both lines.
      while (!line.glyphs.empty() && line.glyphs.back().codePoint == ' ') line.glyphs.pop_back();
      while (!next.glyphs.empty() && next.glyphs.front().codePoint == ' ') next.glyphs.erase(next.glyphs.begin());
      line.width = 0;
      for (const Glyph& k : line.glyphs) line.width += k.advance;
      for (const Glyph& k : next.glyphs) next.width += k.advance;
      lines.push_back(std::move(next));
      haveBreak = false;
    }
    Line& current = lines.back();
    if (g.codePoint == ' ' || isCjk(g.codePoint)) {
      lastBreak = current.glyphs.size() + (g.codePoint == ' ' ? 1 : 0);
      haveBreak = true;
    }
    current.glyphs.push_back(g);
    current.width += g.advance;
    if (isCjk(g.codePoint)) {
      lastBreak = current.glyphs.size();
      haveBreak = true;
    }
  }
  return lines;
}

}  // namespace

const char* SystemFont::fileForName(const std::string& fontName) {
  std::string lower;
  for (char c : fontName) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("bold") != std::string::npos ? kBold : kRegular;
}

bool SystemFont::render(const std::string& utf8, const std::string& fontName, float pixelSize, int boxWidth,
                        int boxHeight, TextAlignment align, VerticalTextAlignment valign, TextBitmap* out) {
  *out = TextBitmap();
  FT_Face primary = faces().face(fileForName(fontName));
  FT_Face fallback = faces().face(kCjk);
  if (!primary) primary = fallback;
  if (!primary) return false;
  if (!(pixelSize >= 1)) pixelSize = 1;  // also NaN
  pixelSize = std::min(pixelSize, kMaxPixelSize);
  FT_UInt px = static_cast<FT_UInt>(std::lround(pixelSize));
  faces().setPixelSize(primary, px);
  if (fallback && fallback != primary) faces().setPixelSize(fallback, px);
  boxWidth = std::max(0, std::min(boxWidth, kMaxSide));
  boxHeight = std::max(0, std::min(boxHeight, kMaxSide));

  GlyphLoader loader;
  std::vector<Glyph> glyphs;
  for (uint32_t c : decode(utf8)) {
    if (c == '\r') continue;
    Glyph g{primary, 0, c, 0, kNothingToDraw};
    if (c != '\n') {
      g.index = FT_Get_Char_Index(primary, c);
      if (g.index == 0 && fallback) {
        unsigned alt = FT_Get_Char_Index(fallback, c);
        if (alt != 0) g = Glyph{fallback, alt, c, 0, kNothingToDraw};
      }
      loader.load(g);
    }
    glyphs.push_back(g);
  }
  std::vector<Line> lines = layOut(glyphs, boxWidth);

  int ascender = static_cast<int>((primary->size->metrics.ascender + 63) >> 6);
  int lineHeight = static_cast<int>((primary->size->metrics.height + 63) >> 6);
  if (lineHeight <= 0) lineHeight = static_cast<int>(px);
  int textWidth = 0;
  for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
  long textHeight = static_cast<long>(lineHeight) * static_cast<long>(lines.size());
  int width = boxWidth > 0 ? boxWidth : std::min(textWidth, kMaxSide);
  int height = boxHeight > 0 ? boxHeight : static_cast<int>(std::min<long>(textHeight, kMaxSide));
  if (width <= 0 || height <= 0) return true;  // nothing to show: an empty bitmap
  out->width = width;
  out->height = height;
  out->coverage.assign(static_cast<size_t>(width) * height, 0);

  long top = 0;
  if (valign == VerticalTextAlignment::Center) top = (height - textHeight) / 2;
  if (valign == VerticalTextAlignment::Bottom) top = height - textHeight;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    long baseline = top + static_cast<long>(li) * lineHeight + ascender;
    if (baseline - ascender >= height) break;
    long x = 0;
    if (align == TextAlignment::Center) x = (width - line.width) / 2;
    if (align == TextAlignment::Right) x = width - line.width;
    for (const Glyph& g : line.glyphs) {
      if (x >= width) break;
      Coverage bm;
      if (loader.coverage(g, &bm)) {
        for (unsigned r = 0; r < bm.rows; ++r) {
          long y = baseline - bm.top + static_cast<long>(r);
          if (y < 0 || y >= height) continue;
          for (unsigned c = 0; c < bm.width; ++c) {
            long xx = x + bm.left + static_cast<long>(c);
            if (xx < 0 || xx >= width) continue;
            uint8_t v = bm.pixels[static_cast<size_t>(r) * bm.pitch + c];
            uint8_t& dst = out->coverage[static_cast<size_t>(y) * width + static_cast<size_t>(xx)];
            dst = std::max(dst, v);
          }
        }
      }
      x += g.advance;
    }
  }
  return true;
}

}  // namespace eng
