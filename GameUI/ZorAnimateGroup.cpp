/*
 * Stores retained animations by key and runs one at a time under a fixed tag. startup picks the
 * looping main key; playAnimate with another key plays once, then fallBack tells the script and
 * resumes the main animation.
 */
#include "GameUI/ZorAnimateGroup.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Factory.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "support/Assert.h"

CZorAnimateGroup* CZorAnimateGroup::create() { return eng::createWith<CZorAnimateGroup>(); }

CZorAnimateGroup::~CZorAnimateGroup() {
  for (auto& kv : m_animations) kv.second->release();
}

void CZorAnimateGroup::setAnimation(int key, const char* name) {
  PEL_ASSERT(name);
  if (!name) return;
  setAnimation(key, eng::AnimationCache::shared()->animationByName(name));
}

void CZorAnimateGroup::setAnimation(int key, eng::Animation* animation) {
  if (!animation) return;
  eng::Animation*& slot = m_animations[key];
  eng::assignRetained(slot, animation);
}

bool CZorAnimateGroup::startup(int key) {
  // Set before playing, because playAnimate compares against it to choose the loop. It stays set
  // even if the key has no animation yet.
  m_mainKey = key;
  return playAnimate(key);
}

bool CZorAnimateGroup::playAnimate(int key) {
  auto it = m_animations.find(key);
  if (it == m_animations.end()) return false;
  // Comes after the lookup, so an unknown key leaves the current animation running.
  stopActionByTag(kAnimateTag);
  eng::Animate* animate = eng::Animate::create(it->second);
  eng::Action* action;
  // With main key 0, playAnimate(3) runs animation 3 once and then fallBack, which plays 0 in a
  // loop.
  if (key == m_mainKey)
    action = eng::RepeatForever::create(animate);
  else
    action = eng::Sequence::create({animate, eng::CallFunc::create(this, eng::method(&CZorAnimateGroup::fallBack))});
  if (!action) return false;
  action->setTag(kAnimateTag);
  runAction(action);
  return true;
}

void CZorAnimateGroup::fallBack() {
  eng::Retained hold(this);  // the script may remove the group
  // The finished action is forgotten first: a script that starts another animation in its
  // handler keeps it, instead of the main one starting over it.
  eng::Action* finished = getActionByTag(kAnimateTag);
  if (finished) finished->setTag(-1);
  if (int handler = getScriptEvent(AnimateGroupEvent_ChangeAnimate)) {
    if (eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine())
      engine->executeFunction(handler, static_cast<eng::Object*>(this));
  }
  // A tagged action here was started by the handler and is left to run.
  if (!getActionByTag(kAnimateTag)) playAnimate(m_mainKey);
}
