/*
 * Holds one content node and two optional state frames, and shows the frame that matches
 * m_selected. The list fills a cell with setNode, marks the current one with setSelected, and
 * calls reset when the cell goes back to the pool.
 */
#include "GameUI/ListView/ListViewCell.h"
#include "engine/Factory.h"
#include "engine/Sprite.h"

namespace {
constexpr int kContentOrder = 1;
constexpr int kContentTag = 1;

eng::Node* frameSprite(const char* name) {
  return name && *name ? eng::Sprite::createWithSpriteFrameName(name) : nullptr;
}
}  // namespace

CListViewCell* CListViewCell::create() { return eng::createWith<CListViewCell>(); }

void CListViewCell::setNode(eng::Node* node) {
  eng::Node* held = m_node.get();
  // Stops here for the node already held, which would otherwise be removed with cleanup and added
  // again.
  if (node == held) return;
  if (held) held->removeFromParentAndCleanup(true);
  m_node = node;
  if (!node) return;
  node->setPosition(0, 0);
  node->setAnchorPoint(eng::Point(0, 0));
  addChild(node, kContentOrder, kContentTag);
}

void CListViewCell::setStateFrame(const char* normal, const char* selected) {
  setNormalFrame(normal);
  setSelectedFrame(selected);
}

void CListViewCell::setStateFrame(eng::Node* normal, eng::Node* selected) {
  setNormalFrame(normal);
  setSelectedFrame(selected);
}

void CListViewCell::setNormalFrame(const char* name) { setNormalFrame(frameSprite(name)); }
void CListViewCell::setSelectedFrame(const char* name) { setSelectedFrame(frameSprite(name)); }

void CListViewCell::setNormalFrame(eng::Node* node) {
  if (!node) return;
  m_normal = node;
  // A node that already has a parent stays where it is; the cell then only switches its
  // visibility.
  if (!node->getParent()) addChild(node);
  updateStateFrame();
}

void CListViewCell::setSelectedFrame(eng::Node* node) {
  if (!node) return;
  m_selectedFrame = node;
  if (!node->getParent()) addChild(node);
  updateStateFrame();
}

void CListViewCell::setSelected(bool selected) {
  m_selected = selected;
  updateStateFrame();
}

void CListViewCell::updateStateFrame() {
  if (eng::Node* n = m_normal.get()) n->setVisible(!m_selected);
  if (eng::Node* s = m_selectedFrame.get()) s->setVisible(m_selected);
}

// Only the content leaves; the state frames stay on the cell for its next use.
void CListViewCell::reset() {
  if (eng::Node* held = m_node.get()) held->removeFromParentAndCleanup(true);
  m_node = nullptr;
}
