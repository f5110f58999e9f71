// One tappable thing on the map: an id and up to three state pictures (normal, selected,
// disabled) of which exactly one is shown. The pictures are children of the object; nothing
// of the system selects an object, so the selected picture shows only if a subclass sets the
// state.
#pragma once
#include "engine/Node.h"

namespace eng {
class Sprite;
}

class CMapObject : public eng::Node {
public:
  // Pending release, or null without a normal picture.
  static CMapObject* createObject(int id, eng::Node* normal, eng::Node* selected, eng::Node* disabled);
  static CMapObject* createObject(int id, eng::Sprite* normal, eng::Sprite* selected, eng::Sprite* disabled);
  // Each non-empty name becomes a sprite of that sprite frame.
  static CMapObject* createObject(int id, const char* normal, const char* selected, const char* disabled);
  static CMapObject* createWithSchemeNode(int id, eng::Node* node, eng::Node* selected, eng::Node* disabled);

  CMapObject();
  // False without a normal picture, or when a picture already has a parent (or is given twice).
  virtual bool Init(int id, eng::Node* normal, eng::Node* selected, eng::Node* disabled);
  // Keeps the id and the pictures without adding them; the first node is not used.
  virtual bool InitWithSchemeNode(int id, eng::Node* node, eng::Node* normal, eng::Node* selected,
                                  eng::Node* disabled);

  int GetID() const { return m_id; }
  bool isEnable() const { return m_enabled; }
  void setEnable(bool enabled);
  void updateLayout();

  // Replaces the three pictures; changes nothing unless all three are given and each is free
  // (no parent) or one of the pictures shown now.
  void ModifyStateNode(eng::Node* normal, eng::Node* selected, eng::Node* disabled);
  void ModifyStateNode(eng::Sprite* normal, eng::Sprite* selected, eng::Node* disabled);
  void ModifyStateNode(const char* normal, const char* selected, const char* disabled);

  eng::Node* getNormalNode() const { return m_normal; }
  eng::Node* getSelectedNode() const { return m_selected; }
  eng::Node* getDisabledNode() const { return m_disabled; }

protected:
  int m_selectState = 0;  // 1 shows the selected picture

private:
  bool isStateNode(const eng::Node* node) const;

  eng::Node* m_normal = nullptr;  // children of the object
  eng::Node* m_selected = nullptr;
  eng::Node* m_disabled = nullptr;
  int m_id = 0;
  bool m_enabled = true;
};
