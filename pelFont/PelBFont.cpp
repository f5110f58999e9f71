/*
 * Loads a glyph table and its page textures, then answers lookups by code point. Init reads the
 * file, lets parse check and copy it, indexes the surviving records and takes a reference on each
 * page that loads. A caller gets a record from getCharGlyph and passes it to getTexture, which
 * gives the page only when the rectangle fits. The manager keys loaded fonts by lower-cased path
 * and hands out borrowed pointers.
 */
#include "pelFont/PelBFont.h"
#include <cctype>
#include <cstring>
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "support/Log.h"

namespace {

bool inRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Metrics beyond these bounds would overflow the label's integer pen arithmetic or describe a
// rectangle no page can hold.
bool sane(const CharGlyph& g) {
  // Offsets and the advance may be negative; positions and sizes may not. The page number is not
  // checked here: getTexture gives null for a page the font does not hold.
  const int32_t m = PelBFont::kMaxMetric;
  return inRange(g.x, 0, m) && inRange(g.y, 0, m) && inRange(g.width, 0, m) && inRange(g.height, 0, m) &&
         inRange(g.extraWidth, 0, m) && inRange(g.extraHeight, 0, m) && inRange(g.xOffset, -m, m) &&
         inRange(g.yOffset, -m, m) && inRange(g.advance, -m, m);
}

}  // namespace

bool PelBFont::parse(const void* data, size_t size, PelBFontInfo* info, std::vector<CharGlyph>* glyphs) {
  if (!data || size <= kHeaderSize) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t magic;
  std::memcpy(&magic, bytes, 4);
  if (magic != kMagic) return false;
  // The magic and this struct make up the 28 header bytes, so a file with one record must be
  // exactly 28 + 44 = 72 bytes. info is overwritten even when a later check refuses the file.
  std::memcpy(info, bytes + 4, sizeof(PelBFontInfo));
  // In 64 bits: a crafted count must not wrap onto the real size.
  if (info->glyphCount <= 0 || uint64_t(size) != kHeaderSize + uint64_t(sizeof(CharGlyph)) * uint64_t(info->glyphCount))
    return false;
  if (!inRange(info->pageCount, 0, kMaxPages) || !inRange(info->lineHeight, 0, kMaxMetric) ||
      !inRange(info->baseline, -kMaxMetric, kMaxMetric)) {
    Dov::XLogError("PelBFont: header out of range (pages %d, line height %d, baseline %d)", info->pageCount,
                   info->lineHeight, info->baseline);
    return false;
  }
  glyphs->clear();
  glyphs->reserve(size_t(info->glyphCount));
  for (int32_t i = 0; i < info->glyphCount; ++i) {
    CharGlyph g;
    std::memcpy(&g, bytes + kHeaderSize + sizeof(CharGlyph) * size_t(i), sizeof g);
    // A bad record costs only its own glyph, so glyphs can end up shorter than info->glyphCount.
    if (!sane(g)) {
      Dov::XLogError("PelBFont: glyph %d (U+%04X) has metrics out of range, skipped", i, unsigned(g.codePoint));
      continue;
    }
    glyphs->push_back(g);
  }
  return true;
}

PelBFont* PelBFont::create(const char* path) {
  PelBFont* font = new PelBFont;
  if (font->Init(path)) return font;
  font->release();
  return nullptr;
}

PelBFont::~PelBFont() {
  for (auto& page : m_pages) page.second->release();
}

std::string PelBFont::pagePath(const std::string& fontPath, int page) {
  // Page 2 of "fonts/a.pelf" is "fonts/a_2.png".
  return fontPath.substr(0, fontPath.find('.')) + "_" + std::to_string(page) + ".png";
}

bool PelBFont::Init(const char* path) {
  if (!path) return false;
  ResourceStream* stream = ResourcesManager::LoadFile(path);
  if (!stream) return false;
  CResourceRelease release(stream);
  const size_t size = stream->getSize();
  if (size <= kHeaderSize) return false;
  if (!parse(stream->data(), size, &m_info, &m_glyphs)) return false;
  m_byCodePoint.clear();
  // When two records share a code point, the later one wins.
  for (size_t i = 0; i < m_glyphs.size(); ++i) m_byCodePoint[m_glyphs[i].codePoint] = i;
  // The cache may drop its entry; the font keeps its pages.
  for (int j = 0; j < m_info.pageCount; ++j) {
    eng::Texture2D* texture = eng::TextureCache::shared()->addImage(pagePath(path, j));
    // A missing page does not fail the font: its glyphs are still found, but getTexture gives null
    // for them.
    if (!texture) continue;
    texture->retain();
    m_pages[j] = texture;
  }
  return true;
}

const CharGlyph* PelBFont::getCharGlyph(uint32_t codePoint) const {
  auto it = m_byCodePoint.find(uint16_t(codePoint & 0xFFFF));
  return it == m_byCodePoint.end() ? nullptr : &m_glyphs[it->second];
}

eng::Texture2D* PelBFont::getTexture(const CharGlyph* glyph) const {
  if (!glyph) return nullptr;
  auto it = m_pages.find(glyph->page);
  if (it == m_pages.end()) return nullptr;
  const eng::Size page = it->second->getContentSizeInPixels();
  // parse keeps each term at or below 0x8000, so the sums cannot overflow and are exact as floats.
  if (float(glyph->x + glyph->width + glyph->extraWidth) > page.width ||
      float(glyph->y + glyph->height + glyph->extraHeight) > page.height)
    return nullptr;
  return it->second;
}

eng::Size PelBFont::getGlyphSize(const CharGlyph& glyph) {
  return eng::Size(float(glyph.width + glyph.extraWidth), float(glyph.height + glyph.extraHeight));
}

PelBFontManager* PelBFontManager::shared() {
  static PelBFontManager* manager = new PelBFontManager;
  return manager;
}

PelBFont* PelBFontManager::getPelBFont(const char* path) {
  if (!path) return nullptr;
  std::string lower(path);
  // The cast is needed because tolower is undefined for negative values, which a plain char can
  // hold for bytes above 127.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (PelBFont* font = m_fonts.find(lower)) return font;
  PelBFont* font = PelBFont::create(lower.c_str());
  if (!font) return nullptr;
  m_fonts.add(font, lower);
  // Gives up the reference from create; the manager's table keeps the font, so the caller must not
  // release the result.
  font->release();
  return font;
}
