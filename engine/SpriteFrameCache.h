// The shared sprite-frame cache: frames by name (one reference each), filled one by one or
// from a property-list dictionary in the engine's frame formats 0 to 3:
//   "frames": { name: { frame keys }, ... }, "metadata": { "format": "N", ... }
// Format 0 gives x, y, width, height, offsetX, offsetY, originalWidth, originalHeight; 1 and 2
// give "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}" and (2) "rotated";
// 3 gives "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated". Values are
// text (as property lists are read); an entry whose rectangle does not read is skipped.
#pragma once
#include <set>
#include <string>
#include "engine/Geometry.h"
#include "engine/NamedObjects.h"
#include "engine/SpriteFrame.h"

namespace eng {

class Dictionary;
class Texture2D;

class SpriteFrameCache {
public:
  static SpriteFrameCache* shared();
  static void purgeSharedSpriteFrameCache();

  void addSpriteFrame(SpriteFrame* frame, const std::string& name);  // replaces
  // Null, silently, for an unknown name.
  SpriteFrame* spriteFrameByName(const std::string& name) const;
  // Frames of the dictionary on the texture; names already cached are replaced. The number
  // of frames added.
  unsigned addSpriteFramesWithDictionary(Dictionary* dictionary, Texture2D* texture);
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromDictionary(Dictionary* dictionary);
  void removeSpriteFramesFromTexture(Texture2D* texture);
  void removeUnusedSpriteFrames();  // frames only the cache holds
  void removeSpriteFrames();
  unsigned count() const { return m_frames.count(); }

  // Files whose frames were loaded (exact comparison); the file loaders fill it.
  std::set<std::string>& loadedFileNames() { return m_loadedFileNames; }

private:
  SpriteFrameCache() {}
  NamedObjects<SpriteFrame> m_frames;
  std::set<std::string> m_loadedFileNames;
};

// "{x,y}" and "{{x,y},{w,h}}" as in property lists; false when the text is not of that form.
bool pointFromString(const std::string& text, Point* out);
bool sizeFromString(const std::string& text, Size* out);
bool rectFromString(const std::string& text, Rect* out);

}  // namespace eng
