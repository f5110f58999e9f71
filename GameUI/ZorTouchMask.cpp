/*
 * Judges each touch against the current mode and turns an accepted one into a delayed script
 * event. touchBegan claims a touch that starts in the right place, touchMoved records what it did,
 * and touchEnded either reports its point or moves it off screen. Reports go through setHandlePos,
 * which holds one point until the scheduled onTouchHandleCall fires the event. In slide mode the
 * drag control must also announce itself through onDragBegin, or the drag does not count.
 */
#include "GameUI/ZorTouchMask.h"
#include <cmath>
#include "GameUI/ZorDragControl.h"
#include "engine/Factory.h"
#include "support/Assert.h"
#include "support/ScreenHelper.h"

namespace {
constexpr int kMaskPriority = -260;
const eng::Point kOutside(-100, -100);  // where a blocked touch ends, so nothing below takes it

// The drag control's box comes out of a world conversion: equal within half a point.
bool sameBox(const eng::Rect& a, const eng::Rect& b) {
  return std::fabs(a.origin.x - b.origin.x) <= 0.5f && std::fabs(a.origin.y - b.origin.y) <= 0.5f &&
         std::fabs(a.size.width - b.size.width) <= 0.5f && std::fabs(a.size.height - b.size.height) <= 0.5f;
}
}  // namespace

CZorTouchMask* CZorTouchMask::create() { return eng::createWith<CZorTouchMask>(); }

bool CZorTouchMask::init() { return CZorControl::init() && InitControl(); }

bool CZorTouchMask::InitControl() {
  setTouchSwallows(false);
  setTouchEnabled(true);
  setTouchPriority(kMaskPriority);
  setContentSize(ScreenHelper::viewSize());
  m_moved = m_slid = m_reportPending = false;
  m_dragControl = nullptr;
  return true;
}

void CZorTouchMask::setTouchHitBox(const eng::Rect& rect) {
  m_mode = ModeHitBox;
  m_hitRect = rect;
}

void CZorTouchMask::setTouchSlideBox(const eng::Rect& start, const eng::Rect& end) {
  m_mode = ModeSlide;
  m_slideStart = start;
  m_slideEnd = end;
  // Slide touches are tested against the two rectangles separately; this union only feeds
  // getHitRect. A start spanning x 0 to 50 and an end spanning 200 to 250 give 0 to 250.
  m_hitRect = start;
  m_hitRect.superimposed(end);
}

bool CZorTouchMask::touchBegan(eng::Touch* touch) {
  // While a report waits, a new touch is accepted but not claimed, so touchMoved ignores it.
  if (m_claimed.contains(touch) || m_reportPending) return true;
  eng::Point at = touch->getLocation();
  switch (m_mode) {
    case ModeTarget:
      touch->Ignore();
      setHandlePos(at);
      return false;
    case ModeHitBox:
      if (!m_hitRect.containsPoint(at)) {
        touch->Ignore();
        return false;
      }
      m_moved = false;
      m_claimed.add(touch);
      return true;
    case ModeSlide:
      if (!m_slideStart.containsPoint(at)) {
        touch->Ignore();
        return false;
      }
      m_moved = false;
      m_slid = false;
      m_claimed.add(touch);
      return true;
    default:
      return true;
  }
}

void CZorTouchMask::touchMoved(eng::Touch* touch) {
  if (!m_claimed.contains(touch)) return;
  if (m_mode == ModeHitBox) {
    // A single move event is enough to spoil a tap, even if the finger stays inside the rectangle.
    m_moved = true;
    touch->modifyPoint(kOutside);
  } else if (m_mode == ModeSlide) {
    m_moved = false;
    m_slid = true;
  }
}

void CZorTouchMask::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  m_claimed.remove(touch);
  // A cancelled touch gives up its claim without producing a report.
  if (touchCancelling()) {
    CZorControl::touchEnded(touch);
    return;
  }
  eng::Point at = touch->getLocation();
  if (m_mode == ModeHitBox) {
    if (m_hitRect.containsPoint(at) && !m_moved)
      setHandlePos(at);
    else
      touch->modifyPoint(kOutside);
  } else if (m_mode == ModeSlide) {
    // In slide mode m_moved means failure: it is set when the finger never moved or no matching
    // drag control began a drag.
    if (!m_slid || !m_dragControl) m_moved = true;
    if (!m_moved) {
      if (m_slideEnd.containsPoint(at))
        setHandlePos(at);
      else
        touch->modifyPoint(kOutside);
      // Forgotten after each judged drag, so the next one needs its own onDragBegin.
      m_dragControl = nullptr;
    } else {
      touch->modifyPoint(kOutside);
    }
  }
  CZorControl::touchEnded(touch);
}

void CZorTouchMask::onDragBegin(CZorDragControl* control) {
  // Only a control lying on the start rectangle counts: with a start x of 100, a box at 100.4
  // matches and one at 100.6 does not.
  if (control && sameBox(control->getBoundingBoxToWorld(), m_slideStart)) m_dragControl = control;
}

void CZorTouchMask::setHandlePos(const eng::Point& point) {
  // The first point wins; later ones are dropped until the waiting report has gone out.
  if (m_reportPending) return;
  m_reportPending = true;
  m_reportPoint = point;
  schedule(eng::method(&CZorTouchMask::onTouchHandleCall), 0);
}

void CZorTouchMask::onTouchHandleCall(float) {
  eng::Retained hold(this);
  PEL_ASSERT_AT(m_reportPending, "onTouchHandleCall", 89);
  // Cleared before the event fires, so a handler that leads back to setHandlePos can queue a new
  // report.
  m_reportPending = false;
  unschedule(eng::method(&CZorTouchMask::onTouchHandleCall));
  onTouchHandle(m_reportPoint);
}

void CZorTouchMask::onTouchHandle(const eng::Point& point) { fireControlEvent(TouchHandleEvent, point.x, point.y); }

void CZorTouchMask::onExit() {
  eng::Retained hold(this);
  m_claimed.clear();
  // A waiting report is delivered at once on leaving the scene, and its timer is dropped so it
  // cannot fire twice.
  if (m_reportPending) {
    m_reportPending = false;
    unschedule(eng::method(&CZorTouchMask::onTouchHandleCall));
    onTouchHandle(m_reportPoint);
  }
  CZorControl::onExit();
}

void CZorTouchMask::draw() { CZorControl::draw(); }
