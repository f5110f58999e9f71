// The guide layer of tutorial steps: an invisible full-screen control asked before every
// other control, which decides by its mode which touches reach the controls below and which
// touch is reported to the scripts as the step's "done" point. Target mode blocks and reports
// every touch; hit-box mode passes and reports only a tap inside one rectangle; slide mode
// passes and reports only a drag from a start rectangle to an end rectangle. The report comes
// one frame later. It never swallows what it lets through.
#pragma once
#include "GameUI/ZorControl.h"
#include "engine/Touch.h"
#include "engine/WeakRef.h"

class CZorDragControl;

enum TouchMaskEvent { TouchHandleEvent = 0 };

class CZorTouchMask : public CZorControl {
public:
  enum Mode { ModeTarget = 0, ModeHitBox = 1, ModeSlide = 2 };

  static CZorTouchMask* create();
  bool init() override;
  bool InitControl() override;

  void setTouchTarget() { m_mode = ModeTarget; }
  void setTouchHitBox(const eng::Rect& rect);
  void setTouchSlideBox(const eng::Rect& start, const eng::Rect& end);
  int getMode() const { return m_mode; }
  const eng::Rect& getHitRect() const { return m_hitRect; }
  void setHandlePos(const eng::Point& point);
  bool isReportPending() const { return m_reportPending; }
  unsigned claimedCount() const { return m_claimed.count(); }
  virtual void onTouchHandle(const eng::Point& point);

  void onDragBegin(CZorDragControl* control);
  void onDragMoveing(CZorDragControl*) {}
  void onDragEnd(CZorDragControl*) {}

  void onExit() override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;
  void draw() override;

private:
  void onTouchHandleCall(float dt);

  int32_t m_mode = ModeTarget;
  eng::Rect m_hitRect;
  eng::Rect m_slideStart;
  eng::Rect m_slideEnd;
  eng::TouchSet m_claimed;
  bool m_moved = false;
  bool m_slid = false;
  eng::WeakRef<eng::Object> m_dragControl;  // only tested for presence
  bool m_reportPending = false;
  eng::Point m_reportPoint;
};
