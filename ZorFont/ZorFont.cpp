/*
 * Looks up rendered letters by code point and effect, and page textures by number, and shares
 * fonts by path and size. A font holds one reference to each of its pages and drops them when
 * destroyed. The cache holds one on each font, so a caller's release does not end a cached font.
 */
#include "ZorFont/ZorFont.h"
#include "ZorFont/ZorFontFreeType.h"
#include "engine/Texture2D.h"
#include "support/Assert.h"

std::map<std::string, ZorFont*>& ZorFontCache::m_FontMap = *new std::map<std::string, ZorFont*>;

ZorFont::~ZorFont() {
  for (auto& page : m_pages) page.second->release();
}

const FontLetter* ZorFont::atLetterData(uint32_t codePoint, LEETER_EFFECT effect) const {
  // Keeps the index inside the letter maps; an effect outside 0 to 2 counts as a missing letter.
  if (effect < LEETER_EFFECT_NORMAL || effect > LEETER_EFFECT_UNDERLINE) return nullptr;
  auto it = m_letters[effect].find(codePoint);
  return it == m_letters[effect].end() ? nullptr : &it->second;
}

void ZorFont::addFontTexture(int page, eng::Texture2D* texture) {
  if (!texture) return;
  // Tested before retain, so a refused texture gains no reference.
  if (m_pages.count(page)) {
    PEL_ASSERT(!"page registered twice");
    return;
  }
  texture->retain();
  m_pages[page] = texture;
}

eng::Texture2D* ZorFont::atFontTexture(int page) const {
  auto it = m_pages.find(page);
  return it == m_pages.end() ? nullptr : it->second;
}

ZorFont* ZorFont::createWithTTF(const char* path, int size) { return ZorFontFreeType::create(path, size); }

// The whole key: a length cap would let two long paths collide on one font.
std::string ZorFontCache::generateFontName(const char* path, int size) {
  return std::string(path ? path : "") + "_" + std::to_string(size);
}

ZorFont* ZorFontCache::getFontTTF(const char* path, int size) {
  if (!path) return nullptr;
  // "a.ttf" at size 24 gives "a.ttf_24", so each size is a separate font.
  const std::string key = generateFontName(path, size);
  auto it = m_FontMap.find(key);
  if (it != m_FontMap.end()) {
    it->second->retain();
    return it->second;
  }
  ZorFont* font = ZorFont::createWithTTF(path, size);
  // A failed load is not cached and will be tried again.
  if (!font) return nullptr;
  font->retain();  // the cache's own
  m_FontMap[key] = font;
  return font;
}
