/*
 * Builds a tappable map node from up to three pictures and switches between them. The static
 * createObject overloads all end in the one taking plain nodes, which runs Init and hands back an
 * autoreleased object. Init and ModifyStateNode test their pictures before they change the object,
 * so a refusal leaves it as it was. Both finish in updateLayout, which picks the visible picture
 * from the enabled flag and the select state.
 */
#include "GameSource/Map/MapObject.h"
#include <algorithm>
#include <initializer_list>
#include <vector>
#include "engine/Sprite.h"

namespace {

eng::Node* spriteOfFrame(const char* name) {
  return name && *name ? eng::Sprite::createWithSpriteFrameName(name) : nullptr;
}

// Grows each axis on its own, so the box may match no single picture: 40 x 10 and 20 x 30 give 40
// x 30.
void widen(eng::Size& box, const eng::Node* node) {
  if (!node) return;
  box.width = std::max(box.width, node->getContentSize().width);
  box.height = std::max(box.height, node->getContentSize().height);
}

// Holds the given nodes (any may be null) for a scope.
class HoldAll {
public:
  HoldAll(std::initializer_list<eng::Node*> nodes) : m_nodes(nodes) {
    for (eng::Node* n : m_nodes)
      if (n) n->retain();
  }
  ~HoldAll() {
    for (eng::Node* n : m_nodes)
      if (n) n->release();
  }
  // A copy would release the nodes a second time for a single retain.
  HoldAll(const HoldAll&) = delete;
  HoldAll& operator=(const HoldAll&) = delete;

private:
  std::vector<eng::Node*> m_nodes;
};

}  // namespace

CMapObject* CMapObject::createObject(int id, eng::Node* normal, eng::Node* selected, eng::Node* disabled) {
  CMapObject* object = new CMapObject;
  if (!object->Init(id, normal, selected, disabled)) {
    object->release();
    return nullptr;
  }
  return eng::autoreleased(object);
}

CMapObject* CMapObject::createObject(int id, eng::Sprite* normal, eng::Sprite* selected, eng::Sprite* disabled) {
  // The cast selects the overload for plain nodes; three sprites would match this same function
  // again and recurse without end.
  return createObject(id, static_cast<eng::Node*>(normal), selected, disabled);
}

CMapObject* CMapObject::createObject(int id, const char* normal, const char* selected, const char* disabled) {
  // A null or empty name gives a null sprite, so the selected and disabled names may be left out,
  // while a missing normal one makes Init fail.
  return createObject(id, spriteOfFrame(normal), spriteOfFrame(selected), spriteOfFrame(disabled));
}

CMapObject* CMapObject::createWithSchemeNode(int, eng::Node*, eng::Node*, eng::Node*) { return nullptr; }

CMapObject::CMapObject() { setAnchorPoint(eng::Point(0.5f, 0.5f)); }

bool CMapObject::Init(int id, eng::Node* normal, eng::Node* selected, eng::Node* disabled) {
  if (!normal) return false;
  for (eng::Node* n : {normal, selected, disabled})
    if (n && n->getParent()) return false;
  // Two absent optional pictures are equal too, both being null, so that pair is compared only
  // when a selected picture exists.
  if (normal == selected || normal == disabled || (selected && selected == disabled)) return false;
  m_id = id;
  m_normal = normal;
  m_selected = selected;
  m_disabled = disabled;
  eng::Size box;
  // The box is complete before anything is placed, so all pictures share one point: a 40 x 30 box
  // with the 0.5 anchor puts each at (20, 15).
  for (eng::Node* n : {normal, selected, disabled}) widen(box, n);
  const eng::Point& a = getAnchorPoint();
  for (eng::Node* n : {normal, selected, disabled}) {
    if (!n) continue;
    addChild(n);
    n->setPosition(box.width * a.x, box.height * a.y);
  }
  updateLayout();
  return true;
}

bool CMapObject::InitWithSchemeNode(int id, eng::Node*, eng::Node* normal, eng::Node* selected,
                                    eng::Node* disabled) {
  if (!normal) return false;
  m_id = id;
  m_normal = normal;
  m_selected = selected;
  m_disabled = disabled;
  return true;
}

void CMapObject::setEnable(bool enabled) {
  m_enabled = enabled;
  updateLayout();
}

void CMapObject::updateLayout() {
  // Hiding all of them first leaves one picture visible at most, whichever branch runs below.
  for (eng::Node* n : {m_normal, m_selected, m_disabled})
    if (n) n->setVisible(false);
  // A disabled object without a disabled picture falls through to the selected or normal one
  // instead of vanishing.
  if (!m_enabled && m_disabled)
    m_disabled->setVisible(true);
  else if (m_selectState == 1 && m_selected)
    m_selected->setVisible(true);
  else if (m_normal)
    m_normal->setVisible(true);
}

bool CMapObject::isStateNode(const eng::Node* node) const {
  return node == m_normal || node == m_selected || node == m_disabled;
}

void CMapObject::ModifyStateNode(eng::Node* normal, eng::Node* selected, eng::Node* disabled) {
  if (!normal || !selected || !disabled) return;
  if (normal == selected || normal == disabled || selected == disabled) return;
  for (eng::Node* n : {normal, selected, disabled})
    if (n->getParent() && !(n->getParent() == this && isStateNode(n))) return;
  // A picture shown now may come back in a new role: it must outlive its removal.
  HoldAll hold{normal, selected, disabled};
  // Old pictures are detached before any is added, so one that is reused has no parent when it
  // reaches addChild.
  for (eng::Node* old : {m_normal, m_selected, m_disabled})
    if (old) removeChild(old, true);
  const eng::Point& a = getAnchorPoint();
  eng::Size box;
  m_normal = normal;
  widen(box, normal);
  setContentSize(normal->getContentSize());
  for (eng::Node* n : {normal, selected, disabled}) {
    widen(box, n);
    n->setPosition(box.width * a.x, box.height * a.y);
    addChild(n);
  }
  // Until these two are assigned the members still point at removed pictures, so updateLayout has
  // to come after them.
  m_selected = selected;
  m_disabled = disabled;
  updateLayout();
}

void CMapObject::ModifyStateNode(eng::Sprite* normal, eng::Sprite* selected, eng::Node* disabled) {
  ModifyStateNode(static_cast<eng::Node*>(normal), static_cast<eng::Node*>(selected), disabled);
}

void CMapObject::ModifyStateNode(const char* normal, const char* selected, const char* disabled) {
  // Unlike in createObject all three names are needed here: one empty name gives a null sprite and
  // the whole change is dropped.
  ModifyStateNode(spriteOfFrame(normal), spriteOfFrame(selected), spriteOfFrame(disabled));
}
