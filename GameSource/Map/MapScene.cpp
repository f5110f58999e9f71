/*
 * Holds UI nodes in a zoomed map and scales them against the zoom. A retained array lists them
 * beside the normal children; both ways of removing children update it, and leaving the stage
 * empties it. UpdateGUI reads the scale at the moment of the call, so it must run again after each
 * zoom change.
 */
#include "GameSource/Map/MapScene.h"
#include <cmath>
#include "engine/Array.h"
#include "engine/Factory.h"
#include "support/VisibleRect.h"

CMapScene* CMapScene::create() { return eng::createWith<CMapScene>(); }

CMapScene::CMapScene() : m_uiNodes(eng::Array::create()) { m_uiNodes->retain(); }

CMapScene::~CMapScene() { m_uiNodes->release(); }

void CMapScene::AddUINode(eng::Node* node, int zOrder) {
  if (!node || node->getParent()) return;
  addChild(node, zOrder, 1);
  m_uiNodes->addObject(node);
  UpdateGUI();
}

void CMapScene::UpdateGUI() {
  float screen = VisibleRect::getVisibleRect().size.width;
  float k = 1;
  // At zoom 0.5, a map 2000 wide on a screen 1000 wide gives 1 + 0.5 x 2 = 2, which cancels the
  // zoom exactly.
  if (screen > 0) k = 1 + (1 - getScale()) * getContentSize().width / screen;
  if (!std::isfinite(k)) k = 1;
  for (eng::Object* o : *m_uiNodes) static_cast<eng::Node*>(o)->setScale(k);
}

unsigned CMapScene::getUINodeCount() const { return m_uiNodes->count(); }

void CMapScene::removeChild(eng::Node* child, bool cleanup) {
  if (child) m_uiNodes->removeObject(child);
  eng::Scene::removeChild(child, cleanup);
}

void CMapScene::removeAllChildrenWithCleanup(bool cleanup) {
  m_uiNodes->removeAllObjects();
  eng::Scene::removeAllChildrenWithCleanup(cleanup);
}

void CMapScene::onExit() {
  m_uiNodes->removeAllObjects();
  eng::Scene::onExit();
}

void CMapScene::draw() { eng::Scene::draw(); }
