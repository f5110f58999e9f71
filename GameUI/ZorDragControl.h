// Drag and drop. Every place an item can be dragged from or dropped on is a drag control: a
// press held for 0.1 s starts a drag of it, it accepts drags of one type while the finger is
// over it, and it reports plain taps. The one drag manager follows the running drag: it shows
// the node the scripts chose on top of the main scene, finds the target under the finger and
// tells targets when the finger enters, leaves and drops. The drag's state travels in a
// drag event that every handler receives.
//
// The manager acts only for the drag's source; a cancelled touch ends a drag without a drop;
// targets are tried in the order the controls were made and must be visible from the root.
#pragma once
#include <map>
#include "GameUI/ZorControl.h"
#include "engine/WeakRef.h"

class CZorTouchMask;
class CZorDragManager;

enum DragEvent {
  DragBegin = 0,
  DragMoveing = 1,
  DragEnd = 2,
  DragEnter = 3,
  DragLeave = 4,
  DragAccept = 5,
  DragHandle = 6,
  DragClicked = 7,
};

class CZorDragEvent : public eng::Object {
public:
  const eng::Point& getPos() const { return m_pos; }
  void setPos(const eng::Point& p) { m_pos = p; }
  void reset();
  void set(int type, int value) {
    m_type = type;
    m_value = value;
  }
  int getState() const { return m_state; }
  bool isIgore() const { return m_state == 2; }
  void accept() { m_state = 1; }
  void ignore() { m_state = 2; }
  int getType() const { return m_type; }
  int getValue() const { return m_value; }
  void setDragNode(eng::Node* node) { m_dragNode = node; }
  eng::Node* getDragNode() const { return m_dragNode.get(); }

private:
  int m_state = 0;
  eng::Point m_pos;
  int m_type = 0;
  int m_value = 0;
  eng::WeakRef<eng::Node> m_dragNode;  // the scripts' node; the main scene keeps it while shown
};

class CZorDragControl : public CZorControl {
public:
  static CZorDragControl* create();
  CZorDragControl();
  ~CZorDragControl() override;
  bool init() override;
  bool InitControl() override;

  void setDragType(int type, int value);
  int getDragType() const { return m_dragType; }
  int getDragValue() const { return m_dragValue; }
  void setAcceptDrag(int type) { m_acceptType = type; }
  int getAcceptType() const { return m_acceptType; }
  void setDragEanble(bool on) { m_dragEnabled = on; }
  bool IsDragEanble() const { return m_dragEnabled; }
  void setClickedEnabled(bool on) { m_clickEnabled = on; }
  bool IsClickedEnble() const { return m_clickEnabled; }
  void setAcceptEnable(bool on) { m_acceptEnabled = on; }
  bool IsAcceptEnable() const { return m_acceptEnabled; }
  const eng::Point& getDragPos() const { return m_event->getPos(); }
  CZorDragEvent* getDragEvent() const { return m_event; }
  bool isDragging() const { return m_dragging; }
  bool isTouchActive() const { return m_touchActive; }

  virtual void OnDragBegin();
  virtual void OnDragMove();
  virtual void OnDragEnd();
  virtual void OnDragEnter(CZorDragEvent* event);
  virtual void OnDragLeave(CZorDragEvent* event);
  virtual void OnDragAccept(CZorDragEvent* event);
  virtual void OnDragHande();
  virtual void OnDragClicked();

  void onEnter() override;
  void onExit() override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

private:
  void longPress(float dt);
  void stopWaiting();

  bool m_dragEnabled = true;
  bool m_clickEnabled = true;
  bool m_acceptEnabled = true;
  int m_dragType = -1;
  int m_dragValue = 0;
  int m_acceptType = -1;
  bool m_dragging = false;
  bool m_touchActive = false;
  bool m_moved = false;
  bool m_waiting = false;
  eng::Rect m_startRect;
  eng::Point m_currentPos;
  CZorDragManager* m_manager = nullptr;
  CZorDragEvent* m_event;  // owned
};

class CZorDragManager : public eng::Object {
public:
  static CZorDragManager* shread();

  void setMainScene(eng::Node* scene) { m_mainScene = scene; }
  eng::Node* getMainScene() const { return m_mainScene.get(); }
  void setTouchMask(CZorTouchMask* mask);
  CZorTouchMask* getTouchMask() const;
  void addDragItem(CZorDragControl* control);
  void removeDragItem(CZorDragControl* control);
  CZorDragControl* getSource() const { return m_source; }
  CZorDragControl* getTarget() const { return m_target; }
  eng::Node* getShownNode() const { return m_shown.get(); }

  void onDragBegin(CZorDragControl* control);
  void onDragMoveing(CZorDragControl* control);
  void onHitDrag(CZorDragControl* control, CZorDragEvent* event);
  void onDragHandle(CZorDragControl* control);
  void onDragEnd(CZorDragControl* control);

private:
  CZorDragManager();
  ~CZorDragManager() override;

  eng::WeakRef<eng::Node> m_mainScene;
  eng::WeakRef<eng::Node> m_shown;
  eng::WeakRef<eng::Object> m_touchMask;
  // Creation order (object ids): the first qualifying target is the same on every run.
  std::map<uint64_t, CZorDragControl*> m_registry;
  CZorDragControl* m_source = nullptr;  // registered controls only: leaving forgets them
  CZorDragControl* m_target = nullptr;
};
