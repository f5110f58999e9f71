// Sprite-frame sheets, animation sets and property lists from the bundle, through the caches'
// file entries as the client loads them: the input holds four files parted by NUL bytes, the
// animation set "anim/set.anim", the sheets "ui/a.sp" and "ui/b.sp" and the property list
// "ui/p.plist". The set names its sheets (the seeds name these two), whose textures "ui/a.png"
// and "ui/b.png" are in the bundle like "ui/p.png"; then the set is removed again with the frames
// of its sheets, and the caches are emptied for the next input.
#include <string>
#include <vector>
#include "engine/Animation.h"
#include "engine/ReleasePool.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fuzz/FuzzTarget.h"

namespace {

const char* const kFiles[] = {"anim/set.anim", "ui/a.sp", "ui/b.sp", "ui/p.plist"};

std::string input(const std::vector<std::string>& files) {
  std::string out;
  for (size_t i = 0; i < files.size(); ++i) out += (i ? std::string(1, '\0') : std::string()) + files[i];
  return out;
}

zorfuzz::Seeds seeds() {
  const std::string set =
      R"(<spritesheets Value="ui/a.sp"/><spritesheets Value="ui/b.sp"/><spritesheets Value="ui/none.sp"/>
         <Animations Name="w" delayUnits="0.1" Loop="1" RestoreOriginalFrame="true">
         <spriteframe Value="a1"/><spriteframe Value="nope"/><spriteframe Value="b1"/><spriteframe Value="p"/></Animations>
         <Animations Name="e"/><Animations delayUnits="x"><spriteframe/></Animations>
         <Animations Name="p"><spriteframe Value="p"/></Animations>)";
  const std::string a =
      R"(<Frames Name="a1" Pos="{1,2}" Size="{3.5,-4e1}" Rotate="true"/><Frames Name="a2" Rotate="no"/>
         <Frames Pos="{0,0}"/><Other/>)";
  const std::string b = R"(<Frames Name="b1" Pos="{0,0}" Size="{8,8}" Rotate="false"/><Frames Name="a1" Rotate="x"/>)";
  const std::string plist =
      R"(<plist><dict><key>frames</key><dict><key>p</key><dict><key>frame</key><string>{{0,0},{2,2}}</string>
         <key>rotated</key><true/></dict></dict><key>metadata</key><dict><key>format</key>
         <integer>2</integer></dict><key>k</key></dict></plist>)";
  const std::string format0 =
      R"(<plist><dict><key>frames</key><dict><key>q</key><dict><key>x</key><string>1</string><key>y</key>
         <string>2</string><key>width</key><string>3</string><key>height</key><string>4</string></dict></dict>
         <key>metadata</key><dict><key>format</key><integer>0</integer><key>textureFileName</key>
         <string>ui/a.png</string></dict></dict></plist>)";
  return {input({set, a, b, plist}), input({set, a, "", format0}), input({"", "", "", plist})};
}

void one(const uint8_t* data, size_t size) {
  static const std::string texture = zortest::pngFromRgba(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0x80));
  zortest::MemoryResources* bundle = zortest::MemoryResources::install();
  for (const char* name : {"ui/a.png", "ui/b.png", "ui/p.png"}) bundle->files[name] = texture;
  const std::string all(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  for (const char* name : kFiles) {
    if (at > all.size()) break;
    const size_t end = std::min(all.find('\0', at), all.size());
    bundle->files[name] = all.substr(at, end - at);
    at = end + 1;
  }

  eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
  eng::AnimationCache* animations = eng::AnimationCache::shared();
  frames->addSpriteFramesWithFile("ui/p.plist");
  animations->addAnimationsWithPel("anim/set.anim");
  for (const char* name : {"w", "e", "p"})
    if (eng::Animation* animation = animations->animationByName(name)) animation->getFrames();
  animations->removeAnimationsFromXml("anim/set.anim");
  frames->removeSpriteFramesFromXml("ui/p.plist");
  frames->removeUnusedSpriteFrames();

  eng::AnimationCache::purgeSharedAnimationCache();
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  eng::ReleasePool::current().drain();
  zortest::MemoryResources::uninstall();
}

}  // namespace

ZOR_FUZZ_TARGET(SpriteSheets, seeds, one)
