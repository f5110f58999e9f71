/*
 * Turns touches into short-lived sprites, with the delegate node as both listener and parent. A
 * touch passes onTouch, which spends the ready flag and creates an effect; entering the scene
 * starts the effect's fade and shrink, and the end of that sequence removes it. The scheduled
 * refreshEffects sets the flag again, so init must run before touches arrive.
 */
#include "GameUI/MouseEffect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/TouchDispatcher.h"

namespace {
constexpr float kFade = 0.4f;
constexpr float kEndScale = 0.1f;
constexpr float kRefresh = 0.01f;

eng::TouchDispatcher* dispatcher() { return eng::Director::shared()->getTouchDispatcher(); }
}  // namespace

CMouseEffect* CMouseEffect::create(CMouseEffectDelegate* delegate, float x, float y) {
  auto* effect = new CMouseEffect;
  if (!effect->initWithSpriteFrameName(kFrame)) {
    effect->release();
    return nullptr;
  }
  // The parent's reference keeps the effect alive after the autorelease; with a null delegate,
  // nothing here holds it longer.
  if (delegate) delegate->addChild(effect);
  effect->setPosition(x, y);
  return eng::autoreleased(effect);
}

void CMouseEffect::onEnter() {
  eng::Sprite::onEnter();
  runAction(eng::Sequence::create({eng::Spawn::create({eng::FadeOut::create(kFade), eng::ScaleTo::create(kFade, kEndScale)}),
                                   eng::CallFunc::create(this, eng::method(&CMouseEffect::stop))}));
}

void CMouseEffect::stop() { removeFromParentAndCleanup(true); }

CMouseEffectDelegate* CMouseEffectDelegate::create() {
  auto* d = new CMouseEffectDelegate;
  return eng::autoreleased(d);
}

CMouseEffectDelegate::~CMouseEffectDelegate() {
  // Another observer may have taken the slot since init, and it must stay installed.
  if (dispatcher()->getDelegate() == this) dispatcher()->setDelegate(nullptr);
}

bool CMouseEffectDelegate::init() {
  dispatcher()->setDelegate(this);
  schedule(eng::method(&CMouseEffectDelegate::refreshEffects), kRefresh);
  return true;
}

void CMouseEffectDelegate::onTouch(float x, float y) {
  if (!m_ready) return;
  m_ready = false;
  CMouseEffect::create(this, x, y);
}

void CMouseEffectDelegate::refreshEffects(float) { m_ready = true; }
