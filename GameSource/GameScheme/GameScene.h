// A screen run as a scene: the scene the game manager hands to the director, with the screen
// as its child, centred on the visible area. Every game scene that enters the stage runs the
// manager's replace-scene handle. Also the six scene transitions the scripts choose by number.
#pragma once
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/WeakRef.h"

class CGameScheme;

enum GameSceneTransition : int {
  GameSceneTransition_Invalid = 0,
  GameSceneTransition_Backward = 1,
  GameSceneTransition_Forward = 2,
  GameSceneTransition_FadeTR = 3,
  GameSceneTransition_FadeBL = 4,
  GameSceneTransition_FadeUp = 5,
  GameSceneTransition_FadeDown = 6,
};

class CGameScene : public eng::Scene {
public:
  // Null for a null screen or one that already has a parent (it could not be shown here).
  static CGameScene* create(CGameScheme* scheme);
  bool Init(CGameScheme* scheme);
  // Null once the screen has been taken out of the scene and destroyed.
  CGameScheme* getScheme() const { return m_scheme.get(); }

  void onEnter() override;

private:
  eng::WeakRef<CGameScheme> m_scheme;  // the child keeps it
};

class PageTransitionForward {
public:
  static eng::TransitionScene* create(float seconds, eng::Scene* scene);
};

class PageTransitionBackward {
public:
  static eng::TransitionScene* create(float seconds, eng::Scene* scene);
};

// The transition of the type wrapping the scene; null for GameSceneTransition_Invalid and any
// value outside 1 to 6.
eng::TransitionScene* createTransition(GameSceneTransition type, float seconds, eng::Scene* scene);
