// The map view: a full-screen control whose one scrolled and zoomed child, the container,
// holds the background (an image or a tile map), the tappable objects, decorations and UI
// nodes. One finger drags (a fling slows down by a fixed factor per frame), two fingers pinch
// between the zoom limits, a tap finds the first registered visible object under it, and a
// push past a view edge lights that edge's glow. A GUI overlay above the map fades out while
// the map is dragged.
//
// Hostile numbers never stick: non-finite offsets and scales are refused, a pinch that starts
// on one spot takes its first real distance as its base, and leaving the stage drops every
// held touch and the fling, so the map is never left locked.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "GameUI/ZorControl.h"
#include "engine/ActionTween.h"
#include "engine/Color.h"
#include "engine/Touch.h"

class CGameScheme;
class CMapObject;
class CMapScene;

namespace eng {
class Sprite;
}

enum MapEvent { MapEvent_ObjectChicked = 0, MapEvent_MoveEnd = 1 };

class CMapBase : public CZorControl, public eng::ActionTweenDelegate {
public:
  static constexpr int kGlowTag = 200;  // + edge: 0 right, 1 top, 2 left, 3 bottom
  static constexpr int kGUITag = 100;
  static constexpr int kFadeTag = 123;
  static constexpr float kAnimatedSeconds = 0.15f;

  // Pending release, or null when the image or the tile map cannot be loaded.
  static CMapBase* create(const char* image);
  static CMapBase* createWithTile(const char* directory);

  CMapBase();
  ~CMapBase() override;
  // A null scene makes a new one. False without a background, for a background or scene that
  // already has a parent, or on a second Init.
  bool Init(eng::Node* background, CMapScene* scene);
  bool InitWithTextrue(const char* image, CMapScene* scene);
  bool InitWithTile(const char* directory, CMapScene* scene);

  // Non-positive or non-finite limits are refused; the current zoom stays.
  void setMinScale(float scale);
  void setMaxScale(float scale);
  float getMinScale() const { return m_minScale; }
  float getMaxScale() const { return m_maxScale; }
  float getZoomScale() const;
  void setZoomScale(float scale);
  void setZoomScale(float scale, bool animated);
  void setZoomScaleInDuration(float scale, float seconds);
  void setContentOffset(const eng::Point& offset, bool animated);
  // Neither clamped nor lighting the glow.
  void setContentOffsetInDuration(const eng::Point& offset, float seconds);
  eng::Point getContentOffset() const;
  eng::Point minContainerOffset() const;
  eng::Point maxContainerOffset() const { return eng::Point(0, 0); }
  // p in the container's unscaled space.
  void FocusPosition(const eng::Point& p, bool animated = true);
  void FocusObject(CMapObject* object, bool animated = true);

  void setBounceShow(const eng::Color4B& color, float width);

  // Map points are measured from the centre of the map. Null for an id in use or without a
  // normal picture.
  CMapObject* createObject(int id, const eng::Point& p, const char* normal, const char* selected,
                           const char* disabled, int zOrder = 0);
  CMapObject* createObject(int id, int x, int y, const char* normal, const char* selected, const char* disabled,
                           int zOrder = 0);
  CMapObject* createObject(int id, const eng::Point& p, eng::Sprite* normal, eng::Sprite* selected,
                           eng::Sprite* disabled, int zOrder = 0);
  CMapObject* createObject(int id, const eng::Point& p, eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                           int zOrder = 0);
  CMapObject* getObject(int id) const;
  // In insertion order.
  std::vector<CMapObject*> getObjects() const;
  void removeObjectForId(int id);
  // Every child of the container goes: background, objects, decorations and UI nodes.
  void removeAllObject();
  void AddNodeWithOutClick(eng::Node* node, int zOrder = 0);
  void AddUINodeToScene(eng::Node* node, int zOrder = 1);
  CMapScene* getScene() const { return m_container; }
  // The node's box moved by the container's offset; the zoom is not applied.
  eng::Rect GetMapObjectRectToScreen(eng::Node* node);

  void setGUINode(eng::Node* node, int zOrder = 0);
  // A screen built from its description; one that cannot be built changes nothing.
  void setGUIScheme(const char* file, int zOrder = 0);
  void setGUIScheme(CGameScheme* scheme, int zOrder = 0);
  void HideGUI();
  void ShowGUI();
  bool isGUIHidden() const { return m_guiHidden; }

  // Gesture state, for the tests and the scripts' debugging.
  unsigned heldTouches() const { return m_touches.count(); }
  bool isDragging() const { return m_dragging; }
  bool isTouchMoved() const { return m_touchMoved; }
  bool isDecelerating() const { return m_decelerating; }
  const eng::Point& getScrollDistance() const { return m_scrollDistance; }

  virtual void onChicked(const eng::Point& p);
  virtual void onObjectChicked(CMapObject* object);

  void onEnter() override;
  void onExit() override;
  void registerWithTouchDispatcher() override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;
  void touchCancelled(eng::Touch* touch) override;
  void updateTweenAction(float value, const std::string& key) override;

private:
  eng::Rect worldFrame();
  eng::Point clampOffset(const eng::Point& offset) const;
  float containerDistance(eng::Touch* a, eng::Touch* b);
  void showGlow(int edge);
  void fadeGUI(bool in);
  void raiseMoveEnd();
  void deaccelerateScrolling(float dt);
  void stopDeceleration();
  void relocateContainer();
  void clearGesture();

  CMapScene* m_container = nullptr;  // held
  float m_minScale = 0.5f;
  float m_maxScale = 1.0f;
  eng::TouchSet m_touches;
  bool m_touchMoved = false;
  eng::Point m_touchPoint;
  eng::Point m_scrollDistance;
  bool m_dragging = false;
  float m_touchLength = 0;
  bool m_glowEnabled = false;
  eng::Color4B m_glowColor;
  float m_glowWidth = 0;
  std::vector<std::pair<int, CMapObject*>> m_objects;  // insertion order, one reference each
  bool m_guiHidden = false;
  bool m_decelerating = false;
};
