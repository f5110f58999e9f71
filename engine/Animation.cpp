/*
 * Builds frame animations from lists or from an XML set and keeps named ones in one process-wide
 * cache. Objects made here are autoreleased, so a frame lives on only because an animation retains
 * it, and an animation because the cache or a caller does. Loading a set runs in two passes,
 * sheets first and then animations, since the second looks its frames up in the sprite frame cache
 * that the first fills. The sum of delay units is updated with each frame added, because an
 * animation's duration is computed from it.
 */
#include "engine/Animation.h"
#include <cmath>
#include <tinyxml2.h>
#include "engine/FileUtils.h"
#include "engine/Dictionary.h"
#include "engine/Factory.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Log.h"

namespace eng {

namespace {
// Made by the first shared() call and deleted by the purge, after which pointers obtained earlier
// are dead and the next shared() starts an empty cache.
AnimationCache* g_cache = nullptr;

// Negative, infinite or NaN lengths would make an animation that never ends or divides by 0.
float sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// The system's animation set format: top-level "spritesheets" elements naming the sheets
// (SpriteFrameSheetXml files) by "Value", and top-level "Animations" elements, one an
// animation, whose "spriteframe" children name its frames by "Value"; no root element.
struct AnimationSetXml {
  static constexpr const char* kSheet = "spritesheets";
  static constexpr const char* kAnimation = "Animations";
  static constexpr const char* kName = "Name";
  static constexpr const char* kDelay = "delayUnits";
  static constexpr const char* kLoop = "Loop";
  static constexpr const char* kRestore = "RestoreOriginalFrame";
  static constexpr const char* kFrame = "spriteframe";
  static constexpr const char* kValue = "Value";

  template <class Visit>
  static void forEachChild(tinyxml2::XMLNode* parent, const char* name, Visit visit) {
    // The next sibling is read from the element after the visit, so a visitor must not delete the
    // element it is given.
    for (tinyxml2::XMLElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) visit(e);
  }
  // The sheet paths, in document order.
  template <class Visit>
  static void forEachSheet(tinyxml2::XMLDocument* document, Visit visit) {
    // A sheet element without "Value" is passed over here, while a frame without one reaches its
    // visitor as null and is logged there.
    forEachChild(document, kSheet, [&](tinyxml2::XMLElement* e) {
      if (const char* sheet = e->Attribute(kValue)) visit(sheet);
    });
  }
  template <class Visit>
  static void forEachAnimation(tinyxml2::XMLDocument* document, Visit visit) {
    forEachChild(document, kAnimation, visit);
  }
  // The frame names of one "Animations" element (null for a "spriteframe" without "Value").
  template <class Visit>
  static void forEachFrameName(tinyxml2::XMLElement* animation, Visit visit) {
    forEachChild(animation, kFrame, [&](tinyxml2::XMLElement* f) { visit(f->Attribute(kValue)); });
  }
};
}  // namespace

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, Dictionary* userInfo) {
  return createWith<AnimationFrame>(frame, delayUnits, userInfo);
}

AnimationFrame::~AnimationFrame() {
  if (m_frame) m_frame->release();
  if (m_userInfo) m_userInfo->release();
}

// Runs once on a new object, as the pointers are overwritten without a release. A null sprite
// frame is accepted, so getSpriteFrame() can answer null.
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

// Starts from an empty animation that plays once. Four sprite frames with a delay of 0.1 make 4
// units and a loop of 0.4 seconds.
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
  // The new frame is autoreleased; without this reference the list would soon point to a dead
  // object. The destructor gives it back.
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

// False means a null path or a file that did not load. Animations skipped for lack of a name or of
// frames do not change the answer.
bool AnimationCache::addAnimationsWithPel(const char* path) {
  ENG_ASSERT(path);
  if (!path) return false;
  tinyxml2::XMLDocument document;
  if (!FileUtils::loadXml(path, document)) return false;
  return addAnimationsWithXml(&document);
}

bool AnimationCache::addAnimationsWithXml(tinyxml2::XMLDocument* document) {
  if (!document) return true;
  using Set = AnimationSetXml;
  SpriteFrameCache* frames = SpriteFrameCache::shared();
  Set::forEachSheet(document, [&](const char* sheet) { frames->addSpriteFramesWithPel(sheet, false); });
  // These live outside the visitor so that one element's values carry over to the next. If the
  // first says delayUnits 0.1 and Loop true and the second says neither, the second also runs at
  // 0.1 and endlessly. Before any element sets them, the delay is 0 and both flags are false.
  float delay = 0;
  bool loop = false, restore = false;
  Set::forEachAnimation(document, [&](tinyxml2::XMLElement* e) {
    // Values that are absent or unreadable keep the previous element's.
    e->QueryFloatAttribute(Set::kDelay, &delay);
    e->QueryBoolAttribute(Set::kLoop, &loop);
    e->QueryBoolAttribute(Set::kRestore, &restore);
    const char* name = e->Attribute(Set::kName);
    // The check comes after the reads above, so even a skipped element passes its values on to the
    // next one.
    if (!name) {
      eng::logError("animations: an animation without \"Name\" is skipped (line %d)", e->GetLineNum());
      return;
    }
    // Holds no references of its own: the autoreleased frames only have to last until
    // Animation::create retains them below.
    std::vector<AnimationFrame*> shown;
    Set::forEachFrameName(e, [&](const char* value) {
      SpriteFrame* frame = value ? frames->spriteFrameByName(value) : nullptr;
      if (!frame) {
        eng::logError("animations: \"%s\" skips the frame \"%s\", which is not cached", name, value ? value : "");
        return;
      }
      shown.push_back(AnimationFrame::create(frame, 1.0f, nullptr));
    });
    if (shown.empty()) {
      eng::logError("animations: \"%s\" has no cached frames and is skipped", name);
      return;
    }
    // Each frame is one unit long, so delayUnits serves as the seconds per frame: three frames at
    // 0.1 make a loop of 0.3 seconds.
    Animation* animation = Animation::create(shown, delay, loop ? Animation::kLoopForever : 1);
    animation->setRestoreOriginalFrame(restore);
    addAnimation(animation, name);
  });
  return true;
}

// Reads the file again to learn the names, so it must still be loadable. Animations go by name
// alone, even one that was added under that name from elsewhere. An animation still held by
// someone keeps its sprite frames through its own references.
void AnimationCache::removeAnimationsFromXml(const char* path) {
  ENG_ASSERT(path);
  tinyxml2::XMLDocument document;
  if (!path || !FileUtils::loadXml(path, document)) return;
  AnimationSetXml::forEachSheet(&document,
                                [](const char* sheet) { SpriteFrameCache::shared()->removeSpriteFramesFromXml(sheet); });
  AnimationSetXml::forEachAnimation(&document, [&](tinyxml2::XMLElement* e) {
    if (const char* name = e->Attribute(AnimationSetXml::kName)) removeAnimationByName(name);
  });
}

}  // namespace eng
