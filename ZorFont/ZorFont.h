// The second font engine's fonts: letters rendered once per code point and effect into page
// textures, looked up by the second rich-text label; and the cache of fonts by file and size.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "engine/Object.h"
#include "support/String.h"

namespace eng {
class Texture2D;
}

enum LEETER_EFFECT { LEETER_EFFECT_NORMAL = 0, LEETER_EFFECT_STROKE = 1, LEETER_EFFECT_UNDERLINE = 2 };

// Sizes and positions in points.
struct FontLetter {
  uint32_t codePoint = 0;
  int32_t page = 0;
  float x = 0, y = 0;  // top-left of the cell in its page
  float width = 0, height = 0;
  float xOffset = 0, yOffset = 0;  // left bearing, minus top bearing (pixels)
  float unused0 = 0, unused1 = 1.0f;
  bool valid = false;
};

class ZorFont : public eng::Object {
public:
  ~ZorFont() override;

  bool isExistLetter(uint32_t codePoint, LEETER_EFFECT effect) const { return atLetterData(codePoint, effect); }
  const FontLetter* atLetterData(uint32_t codePoint, LEETER_EFFECT effect) const;
  // Keeps a reference; a page registered twice keeps its first texture.
  void addFontTexture(int page, eng::Texture2D* texture);
  eng::Texture2D* atFontTexture(int page) const;
  size_t getLetterCount(LEETER_EFFECT effect) const { return m_letters[effect].size(); }

  // One reference for the caller, or null.
  static ZorFont* createWithTTF(const char* path, int size);
  static ZorFont* createWithFNT() { return nullptr; }

  virtual bool prepareLetters(const String& text, bool stroke, bool underline) = 0;

protected:
  ZorFont() {}
  std::map<uint32_t, FontLetter>& letters(LEETER_EFFECT effect) { return m_letters[effect]; }

private:
  std::map<uint32_t, FontLetter> m_letters[4];  // the fourth is not used
  std::map<int, eng::Texture2D*> m_pages;
};

class ZorFontCache {
public:
  static std::string generateFontName(const char* path, int size);
  // One reference for the caller; the cache keeps one of its own for the process.
  static ZorFont* getFontTTF(const char* path, int size);

  // Never destroyed: fonts live until the process ends.
  static std::map<std::string, ZorFont*>& m_FontMap;
};
