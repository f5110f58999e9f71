// Sprite-frame sheets, animation sets and property lists into the engine's caches: the first
// byte picks the format, the rest is the XML text. Sheets go onto a texture without pixels;
// animation sets find the frames "f1" and "f2" cached.
#include <tinyxml2.h>
#include "engine/Animation.h"
#include "engine/Dictionary.h"
#include "engine/ReleasePool.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "fuzz/FuzzTarget.h"

namespace {

zorfuzz::Seeds seeds() {
  return {
      std::string("\0", 1) +
          R"(<Frames Name="a" Pos="{1,2}" Size="{3.5,-4e1}" Rotate="true"/><Frames Name="b" Rotate="no"/>
             <Frames Pos="{0,0}"/><Other/>)",
      std::string("\1", 1) +
          R"(<spritesheets Value="x.sp"/><Animations Name="w" delayUnits="0.1" Loop="1" RestoreOriginalFrame="true">
             <spriteframe Value="f1"/><spriteframe Value="nope"/><spriteframe Value="f2"/></Animations>
             <Animations Name="e"/><Animations delayUnits="x"><spriteframe/></Animations>)",
      std::string("\2", 1) +
          R"(<plist><dict><key>frames</key><dict><key>p</key><dict><key>frame</key><string>{{0,0},{2,2}}</string>
             <key>rotated</key><true/></dict></dict><key>metadata</key><dict><key>format</key>
             <integer>2</integer></dict><key>k</key></dict></plist>)",
  };
}

void one(const uint8_t* data, size_t size) {
  if (size == 0) return;
  tinyxml2::XMLDocument document;
  if (document.Parse(reinterpret_cast<const char*>(data + 1), size - 1) != tinyxml2::XML_SUCCESS) return;
  eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
  eng::Texture2D* texture = new eng::Texture2D;
  switch (data[0] % 3) {
    case 0:
      frames->addSpriteFramesWithXml(&document, texture);
      frames->removeSpriteFramesFromXml(&document, texture);
      break;
    case 1:
      for (const char* name : {"f1", "f2"})
        frames->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 1, 1)), name);
      eng::AnimationCache::shared()->addAnimationsWithXml(&document);
      eng::AnimationCache::shared()->removeAllAnimations();
      break;
    default: {
      const tinyxml2::XMLElement* plist = document.FirstChildElement("plist");
      eng::Dictionary* dictionary = eng::Dictionary::create();
      eng::Dictionary::addValueToDictonary(dictionary, plist ? plist->FirstChildElement("dict") : nullptr);
      frames->addSpriteFramesWithDictionary(dictionary, texture);
      break;
    }
  }
  frames->removeSpriteFrames();
  texture->release();
  eng::ReleasePool::current().drain();
}

}  // namespace

ZOR_FUZZ_TARGET(SpriteSheets, seeds, one)
