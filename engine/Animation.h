// Frame animations: an animation frame shows a sprite frame for a number of delay units;
// an animation is a list of them with the seconds a unit lasts, a loop count and whether the
// sprite gets its original frame back at the end. The shared animation cache keeps them by
// name (one reference each).
#pragma once
#include <string>
#include <vector>
#include "engine/NamedObjects.h"
#include "engine/Object.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace eng {

class Dictionary;
class SpriteFrame;

class AnimationFrame : public Object {
public:
  // Autoreleased; the user info (may be null) is kept.
  static AnimationFrame* create(SpriteFrame* frame, float delayUnits, Dictionary* userInfo);
  ~AnimationFrame() override;
  bool init(SpriteFrame* frame, float delayUnits, Dictionary* userInfo);
  SpriteFrame* getSpriteFrame() const { return m_frame; }
  float getDelayUnits() const { return m_delayUnits; }
  Dictionary* getUserInfo() const { return m_userInfo; }

private:
  SpriteFrame* m_frame = nullptr;
  float m_delayUnits = 0;
  Dictionary* m_userInfo = nullptr;
};

class Animation : public Object {
public:
  // Autoreleased. A delay per unit that is negative or not a number counts as 0.
  static Animation* create();
  static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
  // Each frame one unit long.
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay);
  ~Animation() override;
  bool init(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops);

  void addSpriteFrame(SpriteFrame* frame);  // one unit
  const std::vector<AnimationFrame*>& getFrames() const { return m_frames; }
  float getDelayPerUnit() const { return m_delayPerUnit; }
  void setDelayPerUnit(float delay);
  float getTotalDelayUnits() const { return m_totalDelayUnits; }
  // Seconds one loop lasts.
  float getDuration() const { return m_totalDelayUnits * m_delayPerUnit; }
  unsigned getLoops() const { return m_loops; }  // kLoopForever repeats without end
  void setLoops(unsigned loops) { m_loops = loops; }
  bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
  void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
  static constexpr unsigned kLoopForever = 0xFFFFFFFFu;

private:
  std::vector<AnimationFrame*> m_frames;
  float m_delayPerUnit = 0;
  float m_totalDelayUnits = 0;
  unsigned m_loops = 1;
  bool m_restoreOriginalFrame = false;
};

class AnimationCache {
public:
  static AnimationCache* shared();
  static void purgeSharedAnimationCache();
  void addAnimation(Animation* animation, const std::string& name);  // replaces
  Animation* animationByName(const std::string& name) const;          // null when unknown
  void removeAnimationByName(const std::string& name);
  void removeAllAnimations();
  unsigned count() const { return m_animations.count(); }

  // Animation sets in the system's XML format: "spritesheets" Value (sheets loaded first) and
  // "Animations" (Name, delayUnits, Loop, RestoreOriginalFrame, "spriteframe" Value children);
  // an element lacking delayUnits, Loop or RestoreOriginalFrame keeps the previous element's.
  // Frames naming no cached sprite frame are skipped, and so is an animation left without any.
  bool addAnimationsWithPel(const char* path);
  bool addAnimationsWithXml(tinyxml2::XMLDocument* document);
  // Removes the set's animations and the frames of every sheet it names.
  void removeAnimationsFromXml(const char* path);

private:
  AnimationCache() {}
  NamedObjects<Animation> m_animations;
};

}  // namespace eng
