// The shared sprite-frame cache: frames by name (one reference each), filled one by one or
// from a property-list dictionary in the engine's frame formats 0 to 3:
//   "frames": { name: { frame keys }, ... }, "metadata": { "format": "N", ... }
// Format 0 gives x, y, width, height, offsetX, offsetY, originalWidth, originalHeight; 1 and 2
// give "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}" and (2) "rotated";
// 3 gives "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated". Values are
// text (as property lists are read); an entry whose rectangle does not read is skipped.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "engine/Geometry.h"
#include "engine/NamedObjects.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/WeakRef.h"

namespace tinyxml2 {
class XMLDocument;
}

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
  // Every removal (and a replacement) of a frame a loaded file added also forgets that the
  // file is loaded, so that its next load reads it again.
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromDictionary(Dictionary* dictionary);
  void removeSpriteFramesFromTexture(Texture2D* texture);
  // Frames only the cache holds, except those of held sheets.
  void removeUnusedSpriteFrames();
  void removeSpriteFrames();

  // A held sheet keeps its frames through removeUnusedSpriteFrames until its holder removes
  // it (the screens' resource counter holds the sheets they list). Not counted.
  void holdSheet(const std::string& path) { m_heldSheets.insert(path); }
  void releaseSheet(const std::string& path) { m_heldSheets.erase(path); }

  // Sheets in the system's XML format: top-level "Frames" elements (Name, Pos "{x,y}",
  // Size "{w,h}", Rotate "true"), drawn from the texture at the sheet's path with ".png" in
  // place of its last extension. A sheet is read once; the first frame of a name stays.
  // The flag goes to the texture load, where it has no effect.
  bool addSpriteFramesWithPel(const char* path, bool flag = false);
  void addSpriteFramesWithXml(tinyxml2::XMLDocument* document, Texture2D* texture);
  // Removes the frames a loaded sheet added (frames of the same name from other sheets stay).
  void removeSpriteFramesFromXml(const char* path);
  // Removes the named frames that are cached; with a texture, only those drawn from it.
  void removeSpriteFramesFromXml(tinyxml2::XMLDocument* document, Texture2D* texture = nullptr);
  // A property-list file of the engine's frame formats, read through the resources; its
  // texture is "metadata"."textureFileName" or the path with ".png" in place of its extension.
  void addSpriteFramesWithFile(const char* path);
  unsigned count() const { return m_frames.count(); }

  // Files whose frames were loaded (exact comparison); the file loaders fill it.
  std::set<std::string>& loadedFileNames() { return m_loadedFileNames; }

private:
  SpriteFrameCache() {}
  void recordFrames(const std::string& path, const std::vector<std::string>& names);
  void forgetFile(const std::string& path);
  void forgetFilesMissingFrames();
  NamedObjects<SpriteFrame> m_frames;
  std::set<std::string> m_loadedFileNames;
  // The texture each loaded XML sheet drew from; not kept alive (its frames keep it).
  std::map<std::string, WeakRef<Texture2D>> m_sheetTextures;
  // The frames each loaded file added, to tell when one of them has left the cache.
  std::map<std::string, std::vector<std::pair<std::string, WeakRef<SpriteFrame>>>> m_fileFrames;
  std::set<std::string> m_heldSheets;
};

// The sheet's path up to its last '.', then ".png"; false when the path has no '.'.
bool sheetTexturePath(const std::string& path, std::string* out);

// "{x,y}" and "{{x,y},{w,h}}" as in property lists; false when the text is not of that form.
bool pointFromString(const std::string& text, Point* out);
bool sizeFromString(const std::string& text, Size* out);
bool rectFromString(const std::string& text, Rect* out);

}  // namespace eng
