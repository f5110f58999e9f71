/*
 * Puts one screen on the stage as a scene and picks the animated change from one scene to the
 * next. create builds the scene and Init adopts the screen as a child, so the node tree keeps the
 * screen alive while the scene itself has just a weak link. On entering the stage the scene runs a
 * script function looked up from the manager at that moment.
 */
#include "GameSource/GameScheme/GameScene.h"
#include "GameSource/GameScheme/GameManager.h"
#include "GameSource/GameScheme/GameScheme.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"

CGameScene* CGameScene::create(CGameScheme* scheme) {
  CGameScene* scene = new CGameScene();
  if (!scene->Init(scheme)) {
    // A new object starts with one reference, so this release destroys the scene that failed to
    // set up; a good one goes to the autorelease pool.
    scene->release();
    return nullptr;
  }
  return eng::autoreleased(scene);
}

bool CGameScene::Init(CGameScheme* scheme) {
  if (!scheme || !eng::Scene::init()) return false;
  if (scheme->getParent()) {
    // Adding it would fail and leave a blank scene on the stage.
    Dov::XLogError("game scene: the screen %s is still shown elsewhere", scheme->getName());
    return false;
  }
  addChild(scheme);
  m_scheme = scheme;
  // The anchor is the screen's middle and counts for the position, so that middle, not a corner,
  // lands on the visible centre.
  scheme->setAnchorPoint(eng::Point(0.5f, 0.5f));
  scheme->ignoreAnchorPointForPosition(false);
  scheme->setPosition(ScreenHelper::GetPoint(ScreenHelper::OrientateCenter));
  return true;
}

void CGameScene::onEnter() {
  eng::Scene::onEnter();
  // 0 stands for no function set. A missing script engine is passed over in the same way.
  const int handler = CGameManager::shread()->getReplaceSceneHandle();
  if (!handler) return;
  if (eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine())
    engine->executeFunction(handler);
}

eng::TransitionScene* PageTransitionForward::create(float seconds, eng::Scene* scene) {
  return eng::TransitionPageTurn::create(seconds, scene, false);
}

eng::TransitionScene* PageTransitionBackward::create(float seconds, eng::Scene* scene) {
  return eng::TransitionPageTurn::create(seconds, scene, true);
}

eng::TransitionScene* createTransition(GameSceneTransition type, float seconds, eng::Scene* scene) {
  using Tiles = eng::TransitionFadeTiles;
  using Rows = eng::TransitionFadeRows;
  switch (type) {
    case GameSceneTransition_Backward: return PageTransitionBackward::create(seconds, scene);
    case GameSceneTransition_Forward: return PageTransitionForward::create(seconds, scene);
    case GameSceneTransition_FadeTR: return Tiles::create(seconds, scene, Tiles::Sweep::TowardTopRight);
    case GameSceneTransition_FadeBL: return Tiles::create(seconds, scene, Tiles::Sweep::TowardBottomLeft);
    case GameSceneTransition_FadeUp: return Rows::create(seconds, scene, Rows::Sweep::Up);
    case GameSceneTransition_FadeDown: return Rows::create(seconds, scene, Rows::Sweep::Down);
    default: return nullptr;
  }
}
