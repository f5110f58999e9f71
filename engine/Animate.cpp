/*
 * Plays an animation on a sprite by turning time into a fraction of one loop, and that into a
 * frame index. Finite animations use the base step and arrive in update; endless ones keep their
 * own wrapped time in step and are never done. Both end in show, which sets a frame only when the
 * index changes.
 */
#include "engine/Animate.h"
#include <cmath>
#include <limits>
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace eng {

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  Animate* a = new Animate;
  a->init(animation);
  return autoreleased(a);
}

Animate::~Animate() {
  if (m_animation) m_animation->release();
  if (m_original) m_original->release();
}

bool Animate::init(Animation* animation) {
  assignRetained(m_animation, animation);
  // Without frames the loop has no length, so the action cannot count as endless.
  m_oneLoop = animation->getFrames().empty() ? 0 : animation->getDuration();
  float loops = static_cast<float>(animation->getLoops() ? animation->getLoops() : 1);
  return initWithDuration(endless() ? std::numeric_limits<float>::infinity() : m_oneLoop * loops);
}

// The length test also protects step from dividing by zero.
bool Animate::endless() const { return m_animation->getLoops() == Animation::kLoopForever && m_oneLoop > 0; }

bool Animate::isDone() const { return !endless() && ActionInterval::isDone(); }

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No index matches -1, so the first frame is set even after a restart.
  m_shown = -1;
  if (m_original) m_original->release();
  m_original = nullptr;
  Sprite* sprite = dynamic_cast<Sprite*>(target);
  if (sprite && m_animation->getRestoreOriginalFrame()) {
    m_original = sprite->displayFrame();
    m_original->retain();
  }
}

void Animate::stop() {
  Sprite* sprite = dynamic_cast<Sprite*>(m_target);
  // Has to precede the base stop, which clears m_target.
  if (sprite && m_original) sprite->setDisplayFrame(m_original);
  ActionInterval::stop();
}

void Animate::step(float dt) {
  if (!endless()) {
    ActionInterval::step(dt);
    return;
  }
  // A single NaN added to m_elapsed would stay there for good.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  // Kept within one loop: an ever-growing time would lose its precision.
  m_elapsed = std::fmod(m_elapsed + dt, m_oneLoop);
  show(frameAt(m_elapsed / m_oneLoop));
}

void Animate::update(float t) {
  const auto& frames = m_animation->getFrames();
  if (frames.empty()) return;
  unsigned loops = m_animation->getLoops() ? m_animation->getLoops() : 1;
  // At t = 1 the loop fraction would wrap to 0 and show the first frame instead of the last.
  if (!(t < 1) || m_oneLoop <= 0) {  // the end, also for NaN
    show(static_cast<int>(frames.size()) - 1);
    return;
  }
  // With 2 loops, t = 0.75 gives 1.5, which is halfway through the second loop.
  float inLoops = t * static_cast<float>(loops);
  show(frameAt(inLoops - std::floor(inLoops)));
}

int Animate::frameAt(float loopFraction) const {
  const auto& frames = m_animation->getFrames();
  // Delays of 1, 2 and 1 total 4 units: fraction 0.5 gives 2, which is below the second end, 3, so
  // index 1. If rounding passes every end, the last frame is used.
  float units = loopFraction * m_animation->getTotalDelayUnits();
  float end = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    end += frames[i]->getDelayUnits();
    if (units < end) return static_cast<int>(i);
  }
  return static_cast<int>(frames.size()) - 1;
}

void Animate::show(int index) {
  if (index == m_shown || index < 0) return;
  m_shown = index;
  Sprite* sprite = dynamic_cast<Sprite*>(m_target);
  SpriteFrame* frame = m_animation->getFrames()[static_cast<size_t>(index)]->getSpriteFrame();
  if (sprite && frame) sprite->setDisplayFrame(frame);
}

}  // namespace eng
