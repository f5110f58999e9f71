/*
 * Each maker looks its name up through frameNamed and builds only from a frame the shared cache
 * gave back, so a failed lookup ends as null.
 */
#include "GameUI/FrameSprites.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace zorui {

namespace {
eng::SpriteFrame* frameNamed(const char* name) {
  return name && *name ? eng::SpriteFrameCache::shared()->spriteFrameByName(name) : nullptr;
}
}  // namespace

bool hasFrame(const char* name) { return frameNamed(name) != nullptr; }

eng::Sprite* frameSprite(const char* name) {
  eng::SpriteFrame* frame = frameNamed(name);
  return frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
}

// Only the texture, rectangle and rotation go over, so the trim offset and the untrimmed size
// never reach the sprite.
eng::Sprite* trimmedFrameSprite(const char* name) {
  eng::SpriteFrame* frame = frameNamed(name);
  return frame ? eng::Sprite::createWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated()) : nullptr;
}

eng::Scale9Sprite* nineSliceSprite(const char* name) {
  eng::SpriteFrame* frame = frameNamed(name);
  return frame ? eng::Scale9Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace zorui
