/*
 * Loads sprite frames from property lists and XML sheets, and keeps them by name. A file load
 * finds the texture, turns each entry into a frame, marks the path as loaded and records which
 * frames it supplied. Those records are weak, so they keep no frame alive, and they are checked
 * after removals and replacements: a file whose frames are no longer all cached loses its loaded
 * mark and can be read again. Property lists replace frames of the same name, while XML sheets
 * leave them as they are.
 */
#include "engine/SpriteFrameCache.h"
#include <cmath>
#include <cstdlib>
#include "engine/Dictionary.h"
#include <tinyxml2.h>
#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/Log.h"

namespace eng {

namespace {

SpriteFrameCache* g_cache = nullptr;

// Reads exactly `count` numbers laid out as the pattern, where 'n' stands for a number and
// every other character must appear as it is (spaces allowed around numbers).
bool readNumbers(const std::string& text, const char* pattern, float* out) {
  // The array must have room for one float per 'n' in the pattern. On failure it may be partly
  // filled, which is why callers read into a local array first.
  const char* p = text.c_str();
  int n = 0;
  for (const char* q = pattern; *q; ++q) {
    while (*p == ' ') ++p;
    if (*q == 'n') {
      char* end = nullptr;
      float v = std::strtof(p, &end);
      // The first test catches text with no number at this spot, the second "inf" and "nan", which
      // strtof accepts.
      if (end == p || !std::isfinite(v)) return false;
      out[n++] = v;
      p = end;
    } else if (*p++ != *q) {
      // Text that ends early also lands here: its terminator differs from the expected character,
      // so nothing past the end is read.
      return false;
    }
  }
  while (*p == ' ') ++p;
  // Anything left over is refused: "{3, 4}" reads, "{3,4}x" does not.
  return *p == '\0';
}

// Accepts a null dictionary, as do the helpers below, so lookups can be nested without checking
// each level.
const Dictionary* dictAt(const Dictionary* d, const char* key) { return d ? d->dictionaryForKey(key) : nullptr; }

bool textAt(const Dictionary* d, const char* key, std::string* out) { return d && d->textForKey(key, out); }

float floatAt(const Dictionary* d, const char* key) { return d ? d->floatForKey(key) : 0; }

bool boolAt(const Dictionary* d, const char* key) {
  std::string t;
  // "true" and "1" are true; "0" and words such as "yes" are false, since atoi gives 0 for them.
  return textAt(d, key, &t) && (t == "true" || std::atoi(t.c_str()) != 0);
}

// One frame entry in the given format; false when its rectangle does not read.
bool readFrame(const Dictionary* f, int format, Rect* rect, bool* rotated, Point* offset, Size* original) {
  std::string t;
  *rotated = false;
  // Format 0 stores separate numbers and has no rotation. The original size is taken as absolute,
  // so -64 counts as 64.
  if (format == 0) {
    *rect = Rect(floatAt(f, "x"), floatAt(f, "y"), floatAt(f, "width"), floatAt(f, "height"));
    *offset = Point(floatAt(f, "offsetX"), floatAt(f, "offsetY"));
    *original = Size(std::fabs(floatAt(f, "originalWidth")), std::fabs(floatAt(f, "originalHeight")));
    return true;
  }
  // Formats 1 and 2 share the same keys, but rotation is read only from format 2 on; format 3 uses
  // its own names.
  const bool three = format == 3;
  // The rectangle is the one required value; the rest have defaults.
  if (!textAt(f, three ? "textureRect" : "frame", &t) || !rectFromString(t, rect)) return false;
  *rotated = format >= 2 && boolAt(f, three ? "textureRotated" : "rotated");
  *offset = Point();
  // The parser writes only on success, so an absent or malformed offset stays (0,0).
  if (textAt(f, three ? "spriteOffset" : "offset", &t)) pointFromString(t, offset);
  *original = rect->size;
  // Likewise, without a readable source size the frame counts as untrimmed, with the rectangle's
  // size.
  if (textAt(f, three ? "spriteSourceSize" : "sourceSize", &t)) sizeFromString(t, original);
  return true;
}

}  // namespace

bool pointFromString(const std::string& text, Point* out) {
  float v[2];
  if (!readNumbers(text, "{n,n}", v)) return false;
  *out = Point(v[0], v[1]);
  return true;
}

bool sizeFromString(const std::string& text, Size* out) {
  float v[2];
  if (!readNumbers(text, "{n,n}", v)) return false;
  *out = Size(v[0], v[1]);
  return true;
}

bool rectFromString(const std::string& text, Rect* out) {
  float v[4];
  if (!readNumbers(text, "{{n,n},{n,n}}", v)) return false;
  *out = Rect(v[0], v[1], v[2], v[3]);
  return true;
}

SpriteFrameCache* SpriteFrameCache::shared() {
  if (!g_cache) g_cache = new SpriteFrameCache;
  return g_cache;
}

void SpriteFrameCache::purgeSharedSpriteFrameCache() {
  // Pointers obtained from shared() are dead after this; the next call makes a new, empty cache.
  delete g_cache;
  g_cache = nullptr;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  // Has to be looked up before the add, after which the name would find the new frame.
  const bool replaces = frame && m_frames.find(name);
  m_frames.add(frame, name);
  if (replaces) forgetFilesMissingFrames();
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const { return m_frames.find(name); }

unsigned SpriteFrameCache::addSpriteFramesWithDictionary(Dictionary* dictionary, Texture2D* texture) {
  const Dictionary* frames = dictAt(dictionary, "frames");
  if (!frames) return 0;
  int format = 0;
  std::string t;
  // A missing format entry leaves 0, the layout of separate numbers.
  if (textAt(dictAt(dictionary, "metadata"), "format", &t)) format = std::atoi(t.c_str());
  if (format < 0 || format > 3) {
    eng::logError("sprite frames: property-list format %d is not known", format);
    return 0;
  }
  unsigned added = 0;
  for (const std::string& name : frames->stringKeys()) {
    Rect rect;
    bool rotated = false;
    Point offset;
    Size original;
    // One unreadable entry is skipped and the others still load, so the count returned can be
    // lower than the number of keys.
    if (!readFrame(dictAt(frames, name.c_str()), format, &rect, &rotated, &offset, &original)) {
      eng::logError("sprite frames: the frame \"%s\" has no readable rectangle", name.c_str());
      continue;
    }
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect, rotated, offset, original), name);
    ++added;
  }
  return added;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  m_frames.remove(name);
  forgetFilesMissingFrames();
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(Dictionary* dictionary) {
  const Dictionary* frames = dictAt(dictionary, "frames");
  if (!frames) return;
  // Removes by name alone, whichever texture or file the frame came from.
  for (const std::string& name : frames->stringKeys()) m_frames.remove(name);
  forgetFilesMissingFrames();
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
  m_frames.removeIf([texture](SpriteFrame* f) { return f->getTexture() == texture; });
  forgetFilesMissingFrames();
}

// Drops frames that nobody but the cache holds, except those recorded for a path in m_heldSheets.
// A sprite showing a frame does not count as a holder, since it copies the frame's values; it goes
// on drawing after the frame is gone.
void SpriteFrameCache::removeUnusedSpriteFrames() {
  // Collected before removing anything, so each frame can be tested with a single lookup.
  std::set<SpriteFrame*> held;
  for (const std::string& path : m_heldSheets) {
    auto file = m_fileFrames.find(path);
    if (file == m_fileFrames.end()) continue;
    for (const auto& frame : file->second)
      if (SpriteFrame* f = frame.second.get()) held.insert(f);
  }
  m_frames.removeIf([&held](SpriteFrame* f) { return f->retainCount() == 1 && !held.count(f); });
  forgetFilesMissingFrames();
}

void SpriteFrameCache::removeSpriteFrames() {
  m_frames.clear();
  m_loadedFileNames.clear();
  m_sheetTextures.clear();
  m_fileFrames.clear();
}

// Remembers the frame objects as well as their names, so that a later frame under the same name
// can be told from this file's own. Names that are not cached are left out.
void SpriteFrameCache::recordFrames(const std::string& path, const std::vector<std::string>& names) {
  auto& frames = m_fileFrames[path];
  frames.clear();
  for (const std::string& name : names)
    if (SpriteFrame* f = m_frames.find(name)) frames.emplace_back(name, WeakRef<SpriteFrame>(f));
}

// The three tables are keyed by the same path and must be cleared together, or a stale record
// would outlive the loaded mark.
void SpriteFrameCache::forgetFile(const std::string& path) {
  m_loadedFileNames.erase(path);
  m_sheetTextures.erase(path);
  m_fileFrames.erase(path);
}

// A file with a frame gone (or replaced under its name) is no longer loaded: marked as loaded,
// its next load would add nothing.
void SpriteFrameCache::forgetFilesMissingFrames() {
  // Paths are gathered first because forgetFile erases from the map being walked.
  std::vector<std::string> gone;
  for (const auto& file : m_fileFrames) {
    for (const auto& frame : file.second) {
      SpriteFrame* f = frame.second.get();
      // Catches a frame that was destroyed, one removed from the cache but still held elsewhere,
      // and one whose name now finds another object.
      if (!f || m_frames.find(frame.first) != f) {
        gone.push_back(file.first);
        break;
      }
    }
  }
  for (const std::string& path : gone) forgetFile(path);
}

// Swaps the extension: "ui/hero.plist" gives "ui/hero.png". Without a dot it fails and leaves the
// output untouched.
bool sheetTexturePath(const std::string& path, std::string* out) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  *out = path.substr(0, dot) + ".png";
  return true;
}

namespace {

// "{x,y}" as a pair of numbers; anything else reads as (0, 0).
Point pairAttribute(const tinyxml2::XMLElement* element, const char* name) {
  Point p;
  const char* text = element->Attribute(name);
  if (!text || !pointFromString(text, &p)) return Point();
  return p;
}

// The system's sprite-frame sheet format: top-level "Frames" elements, one a frame, without a
// root element; the texture is named by the sheet's own path.
struct SpriteFrameSheetXml {
  static constexpr const char* kFrame = "Frames";
  static constexpr const char* kName = "Name";
  static constexpr const char* kPos = "Pos";    // "{x,y}"
  static constexpr const char* kSize = "Size";  // "{w,h}"
  static constexpr const char* kRotate = "Rotate";

  template <class Visit>
  static void forEachFrame(tinyxml2::XMLDocument* document, Visit visit) {
    for (tinyxml2::XMLElement* e = document->FirstChildElement(kFrame); e; e = e->NextSiblingElement(kFrame)) visit(e);
  }
};

// The names of the sheet's frames that are cached; with a texture, only those drawn from it.
std::vector<std::string> cachedSheetFrames(tinyxml2::XMLDocument* document, const NamedObjects<SpriteFrame>& cached,
                                           Texture2D* texture) {
  std::vector<std::string> names;
  SpriteFrameSheetXml::forEachFrame(document, [&](tinyxml2::XMLElement* e) {
    const char* name = e->Attribute(SpriteFrameSheetXml::kName);
    SpriteFrame* frame = name ? cached.find(name) : nullptr;
    // The texture test keeps a sheet from claiming a frame of the same name that another sheet
    // supplied.
    if (frame && (!texture || frame->getTexture() == texture)) names.push_back(name);
  });
  return names;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithPel(const char* path, bool flag) {
  ENG_ASSERT(path);
  if (!path) return false;
  // A loaded sheet is not parsed again. This holds only while all its recorded frames are cached,
  // since losing one clears the mark.
  if (m_loadedFileNames.count(path)) return true;
  tinyxml2::XMLDocument document;
  if (!FileUtils::loadXml(path, document)) return false;
  std::string texturePath;
  if (!sheetTexturePath(path, &texturePath)) {
    eng::logError("sprite frames: the sheet \"%s\" names no texture (no extension)", path);
    return false;
  }
  Texture2D* texture = TextureCache::shared()->addImage(texturePath, flag);
  if (!texture) return false;
  // The frames must be in the cache before recordFrames runs, because it looks them up by name.
  addSpriteFramesWithXml(&document, texture);
  m_loadedFileNames.insert(path);
  m_sheetTextures[path] = texture;
  // Filtering by texture leaves out names already taken by another sheet; otherwise removing that
  // other frame would also unload this sheet.
  recordFrames(path, cachedSheetFrames(&document, m_frames, texture));
  return true;
}

void SpriteFrameCache::addSpriteFramesWithXml(tinyxml2::XMLDocument* document, Texture2D* texture) {
  if (!document || !texture) return;
  using Sheet = SpriteFrameSheetXml;
  Sheet::forEachFrame(document, [&](tinyxml2::XMLElement* e) {
    const char* name = e->Attribute(Sheet::kName);
    const char* rotate = e->Attribute(Sheet::kRotate);
    // Name and Rotate are required; an unreadable Pos or Size falls back to (0,0) instead.
    if (!name || !rotate) {
      eng::logError("sprite frames: a frame without %s is skipped (line %d)", name ? "\"Rotate\"" : "\"Name\"",
                     e->GetLineNum());
      return;
    }
    // The first frame under a name wins, including between two elements of one sheet.
    if (m_frames.find(name)) return;
    const Point pos = pairAttribute(e, Sheet::kPos);
    const Point size = pairAttribute(e, Sheet::kSize);
    const Size original(size.x, size.y);
    // The format carries no trim, so the offset is zero and the original size equals Size: Pos
    // "{10,20}" with Size "{30,40}" gives the rectangle (10,20,30,40). Only the exact text "true"
    // rotates.
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(pos.x, pos.y, size.x, size.y),
                                                  std::string(rotate) == "true", Point(), original),
                   name);
  });
}

void SpriteFrameCache::removeSpriteFramesFromXml(const char* path) {
  if (!path || !m_loadedFileNames.count(path)) return;
  tinyxml2::XMLDocument document;
  // The names to remove come from the file itself, so if it cannot be read the frames and the
  // loaded mark both stay.
  if (!FileUtils::loadXml(path, document)) return;
  // A property list recorded under this path has no texture here and no "Frames" elements.
  auto sheet = m_sheetTextures.find(path);
  if (sheet != m_sheetTextures.end() && sheet->second) removeSpriteFramesFromXml(&document, sheet->second.get());
  // Done even when no frame was removed, so the next load reads the file again.
  forgetFile(path);
}

void SpriteFrameCache::removeSpriteFramesFromXml(tinyxml2::XMLDocument* document, Texture2D* texture) {
  if (!document) return;
  // With a null texture each name in the document is removed, whatever texture its frame uses.
  for (const std::string& name : cachedSheetFrames(document, m_frames, texture)) m_frames.remove(name);
  forgetFilesMissingFrames();
}

void SpriteFrameCache::addSpriteFramesWithFile(const char* path) {
  if (!path || m_loadedFileNames.count(path)) return;
  Dictionary* dictionary = Dictionary::createWithResource(path);
  if (!dictionary) return;
  std::string texturePath;
  // A texture name in the metadata wins and is used as written; only without one is the name
  // derived from the list's own path.
  if (!textAt(dictAt(dictionary, "metadata"), "textureFileName", &texturePath) &&
      !sheetTexturePath(path, &texturePath)) {
    eng::logError("sprite frames: the property list \"%s\" names no texture", path);
    return;
  }
  Texture2D* texture = TextureCache::shared()->addImage(texturePath);
  if (!texture) return;
  addSpriteFramesWithDictionary(dictionary, texture);
  // Marked and recorded after the frames are in, so that replacements made during this load are
  // checked only against files loaded earlier or an older record of this path.
  m_loadedFileNames.insert(path);
  if (const Dictionary* frames = dictAt(dictionary, "frames")) recordFrames(path, frames->stringKeys());
}

}  // namespace eng
