/*
 * The constructor fixes how the root is anchored; init then copies the director's window size into
 * its content size.
 */
#include "engine/Scene.h"
#include "engine/Director.h"
#include "engine/Factory.h"

namespace eng {

Scene* Scene::create() { return createWith<Scene>(); }

Scene::Scene() {
  m_ignoreAnchor = true;
  setAnchorPoint(Point(0.5f, 0.5f));
}

bool Scene::init() {
  setContentSize(Director::shared()->getWinSize());
  return true;
}

}  // namespace eng
