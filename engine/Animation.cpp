#include "engine/Animation.h"
#include <cmath>
#include "engine/Dictionary.h"
#include "engine/Factory.h"
#include "engine/SpriteFrame.h"

namespace eng {

namespace {
AnimationCache* g_cache = nullptr;

// Negative, infinite or NaN lengths would make an animation that never ends or divides by 0.
float sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, Dictionary* userInfo) {
  return createWith<AnimationFrame>(frame, delayUnits, userInfo);
}

AnimationFrame::~AnimationFrame() {
  if (m_frame) m_frame->release();
  if (m_userInfo) m_userInfo->release();
}

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits, Dictionary* userInfo) {
  if (frame) frame->retain();
  if (userInfo) userInfo->retain();
  m_frame = frame;
  m_userInfo = userInfo;
  m_delayUnits = sane(delayUnits);
  return true;
}

Animation* Animation::create() { return createWith<Animation>(std::vector<AnimationFrame*>(), 0.0f, 1u); }

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
  return createWith<Animation>(frames, delayPerUnit, loops);
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay) {
  Animation* a = create();
  for (SpriteFrame* f : frames) a->addSpriteFrame(f);
  a->setDelayPerUnit(delay);
  return a;
}

Animation::~Animation() {
  for (AnimationFrame* f : m_frames) f->release();
}

bool Animation::init(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
  for (AnimationFrame* f : frames) {
    if (!f) continue;
    f->retain();
    m_frames.push_back(f);
    m_totalDelayUnits += f->getDelayUnits();
  }
  setDelayPerUnit(delayPerUnit);
  m_loops = loops;
  return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  AnimationFrame* f = AnimationFrame::create(frame, 1, nullptr);
  f->retain();
  m_frames.push_back(f);
  m_totalDelayUnits += 1;
}

void Animation::setDelayPerUnit(float delay) { m_delayPerUnit = sane(delay); }

AnimationCache* AnimationCache::shared() {
  if (!g_cache) g_cache = new AnimationCache;
  return g_cache;
}

void AnimationCache::purgeSharedAnimationCache() {
  delete g_cache;
  g_cache = nullptr;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) { m_animations.add(animation, name); }
Animation* AnimationCache::animationByName(const std::string& name) const { return m_animations.find(name); }
void AnimationCache::removeAnimationByName(const std::string& name) { m_animations.remove(name); }
void AnimationCache::removeAllAnimations() { m_animations.clear(); }

}  // namespace eng
