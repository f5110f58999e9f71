/*
 * Drives a window's life from showing to removal by building actions from the bits in
 * m_showAction. Show and Hide may alternate freely: a tagged hide action lets Show stop a hide in
 * progress, and m_shownScale brings back the size it had. Destroy is final for the current stay in
 * the scene: m_closing blocks further hides and animated closes until onEnter clears it. Touches
 * reach the same closing path through touchBegan, depending on the window type.
 */
#include "GameUI/ZorWindow.h"
#include <vector>
#include "GameUI/RunningNode.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Factory.h"
#include "engine/Touch.h"

namespace {
constexpr int kHideActionTag = 0x5749;  // the running hide, stopped by a show
constexpr int kShowInScreenOrder = 99;

// Joins parts so they run at the same time. Callers add at most one part for each of the three
// action bits, so three is the largest case, and an empty list gives null.
eng::FiniteTimeAction* together(const std::vector<eng::FiniteTimeAction*>& parts) {
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return parts[0];
  if (parts.size() == 2) return eng::Spawn::create({parts[0], parts[1]});
  return eng::Spawn::create({parts[0], parts[1], parts[2]});
}
}  // namespace

CZorWindow* CZorWindow::create() { return create(Window_Normal, 0, eng::Point(), eng::Point(), 1.0f); }

CZorWindow* CZorWindow::create(int type, int showAction, const eng::Point& start, const eng::Point& end,
                               float actionTime) {
  return eng::createWith<CZorWindow>(type, showAction, start, end, actionTime);
}

CZorWindow::CZorWindow() { m_touchPriority = GamePriority_Window; }
CZorWindow::~CZorWindow() {}

bool CZorWindow::init(int type, int showAction, const eng::Point& start, const eng::Point& end,
                      float actionTime) {
  if (!CZorControl::init()) return false;
  m_type = type;
  m_showAction = showAction;
  m_start = start;
  m_end = end;
  m_actionTime = actionTime;
  m_touchPriority = type == Window_Tip ? GamePriority_Tip : GamePriority_Window;
  return true;
}

void CZorWindow::SetWindowType(int type) {
  if (type == m_type) return;
  m_type = type;
  m_touchPriority = type == Window_Normal ? GamePriority_Window : GamePriority_Tip;
  // Turning touches off and on registers the window again under its new priority; it also leaves
  // touches on if they were off before.
  setTouchEnabled(false);
  setTouchEnabled(true);
}

void CZorWindow::Show(eng::FiniteTimeAction* extra) {
  // Without this stop, a hide still running would reach hideDone and make the window invisible
  // again after it was shown.
  stopActionByTag(kHideActionTag);
  if (m_hidden) {
    m_hidden = false;
    setScale(m_shownScale);
  }
  setVisible(true);
  if (m_showAction <= 0 && !extra) return;
  std::vector<eng::FiniteTimeAction*> parts;
  if (m_showAction & WindowShowAction_Size) parts.push_back(eng::ScaleBy::create(m_actionTime, 1.0f));
  if (m_showAction & WindowShowAction_Fade) parts.push_back(eng::FadeIn::create(m_actionTime));
  if (m_showAction & WindowShowAction_Move) {
    // Equal points are read as a relative offset: with both at (0, 50), showing moves the window
    // by (0, 50) and hiding by (0, -50). Different points are absolute, so the window jumps to the
    // start and travels to the end.
    if (m_start == m_end) {
      parts.push_back(eng::MoveBy::create(m_actionTime, m_start));
    } else {
      setPosition(m_start);
      parts.push_back(eng::MoveTo::create(m_actionTime, m_end));
    }
  }
  eng::FiniteTimeAction* combined = together(parts);
  if (combined && extra)
    runAction(eng::Sequence::create({combined, extra}));
  else if (combined)
    runAction(combined);
  else
    runAction(extra);
}

eng::FiniteTimeAction* CZorWindow::makeHideAction() {
  std::vector<eng::FiniteTimeAction*> parts;
  if (m_showAction & WindowShowAction_Size) parts.push_back(eng::ScaleBy::create(m_actionTime, 0.0f));
  if (m_showAction & WindowShowAction_Fade) parts.push_back(eng::FadeOut::create(m_actionTime));
  if (m_showAction & WindowShowAction_Move) {
    if (m_start == m_end) {
      parts.push_back(eng::MoveBy::create(m_actionTime, eng::Point(-m_start.x, -m_start.y)));
    } else {
      // The way out always begins at the end point, even if the window was moved elsewhere in the
      // meantime.
      setPosition(m_end);
      parts.push_back(eng::MoveTo::create(m_actionTime, m_start));
    }
  }
  return together(parts);
}

void CZorWindow::Hide() {
  if (m_closing) return;
  // Recorded only on the first hide. A window at scale 1.5 that is hidden again halfway through
  // shrinking keeps 1.5 rather than the 0.75 it has reached.
  if (!m_hidden) m_shownScale = getScale();
  m_hidden = true;
  eng::FiniteTimeAction* parts = m_showAction ? makeHideAction() : nullptr;
  if (!parts) {
    setVisible(false);
    return;
  }
  eng::Action* seq = eng::Sequence::create({parts, eng::CallFunc::create(this, eng::method(&CZorWindow::hideDone))});
  seq->setTag(kHideActionTag);
  runAction(seq);
}

void CZorWindow::hideDone() { setVisible(false); }

void CZorWindow::Destroy(eng::FiniteTimeAction* extra) {
  if (m_closing || !m_parent) return;
  if (m_showAction == 0 && !extra) {
    Destroy();
    return;
  }
  // Set before the actions start, so a second close or a Hide during the animation returns early.
  m_closing = true;
  stopActionByTag(kHideActionTag);
  eng::FiniteTimeAction* combined = makeHideAction();
  eng::FiniteTimeAction* remove = eng::CallFunc::create(this, eng::method(&CZorWindow::removeSelf));
  // The extra action plays after the window's own parts, and removal comes last so both are seen
  // in full.
  if (combined && extra)
    runAction(eng::Sequence::create({combined, extra, remove}));
  else if (combined)
    runAction(eng::Sequence::create({combined, remove}));
  else
    runAction(eng::Sequence::create({extra, remove}));
}

// Does not test m_closing, so it can cut short a close that is still animating.
void CZorWindow::Destroy() {
  if (!m_parent) return;
  m_closing = true;
  removeFromParentAndCleanup(true);
}

void CZorWindow::removeSelf() {
  // The parent may own the last reference, so the window is held until this call returns.
  eng::Retained hold(this);
  removeFromParentAndCleanup(true);
}

// Adds the window to the running node but does not play the show action; without a running node
// even the position stays unchanged.
void CZorWindow::ShowInScreen(const eng::Point& position) {
  eng::Node* running = zorui::currentRunNode();
  if (!running) return;
  setPosition(position);
  running->addChild(this, kShowInScreenOrder, kShowInScreenOrder);
}

void CZorWindow::onEnter() {
  // Lets a window that was closed and kept by its owner be added and closed again.
  m_closing = false;
  CZorControl::onEnter();
}

void CZorWindow::onExit() { CZorControl::onExit(); }

bool CZorWindow::touchBegan(eng::Touch* touch) {
  if (!isVisibleFromRoot() || !isEnabledFromRoot()) return false;
  // With no show action, Destroy removes the window within this call, so it must be kept alive
  // until the return.
  eng::Retained hold(this);
  switch (m_type) {
    case Window_Pop:
      return true;
    case Window_TipEX:
      // The explicit null picks the overload that plays the closing animation; Destroy() would
      // remove the window at once.
      Destroy(nullptr);
      return true;
    default: {
      bool inside = hitTest(touch->getLocation()) && isTouchInside(touch);
      // The touch that closes a tip is still taken, as the return value is true inside and outside
      // alike.
      if (!inside && m_type == Window_Tip) Destroy(nullptr);
      return true;
    }
  }
}
