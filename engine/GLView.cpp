/*
 * Fits a design area in points into a frame in pixels and keeps the resulting scales and viewport.
 * Both setters end in update, which derives those values afresh from the requested design size;
 * the visible area, the point conversions and the scissor calls then read them. Nested clips are
 * kept as a stack in design points and turned into pixels when applied.
 */
#include "engine/GLView.h"
#include <algorithm>
#include <cmath>
#include "engine/Renderer.h"

namespace eng {

GLView* GLView::shared() {
  static GLView view;
  return &view;
}

void GLView::setFrameSize(float width, float height) {
  m_frame = Size(width, height);
  if (m_requestedDesign.width == 0 || m_requestedDesign.height == 0)
    m_requestedDesign = m_frame;  // no design resolution yet: one point per pixel
  update();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (width <= 0 || height <= 0) return;
  m_requestedDesign = Size(width, height);
  m_policy = policy;
  update();
}

// Starts from the requested size each time, so a side changed by FixedHeight or FixedWidth does
// not carry over to the next frame size. Example: design 480x320 in a 960x720 frame gives scales 2
// and 2.25. ShowAll takes 2, a 960x640 viewport at (0, 40); NoBorder takes 2.25, a 1080x720
// viewport at (-60, 0); FixedWidth keeps 480 and makes the height 360.
void GLView::update() {
  m_design = m_requestedDesign;
  if (m_design.width <= 0 || m_design.height <= 0 || m_frame.width <= 0 || m_frame.height <= 0) {
    // Scales of 1 keep the conversions from dividing by zero while a size is still unset.
    m_scaleX = m_scaleY = 1;
    m_viewPort = Rect(0, 0, m_frame.width, m_frame.height);
    return;
  }
  m_scaleX = m_frame.width / m_design.width;
  m_scaleY = m_frame.height / m_design.height;
  switch (m_policy) {
    case ResolutionPolicy::ExactFit:
      break;
    case ResolutionPolicy::NoBorder:
      m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
      break;
    case ResolutionPolicy::ShowAll:
      m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
      break;
    case ResolutionPolicy::FixedHeight:
      m_scaleX = m_scaleY;
      m_design.width = m_frame.width / m_scaleX;
      break;
    case ResolutionPolicy::FixedWidth:
      m_scaleY = m_scaleX;
      m_design.height = m_frame.height / m_scaleY;
      break;
  }
  float vpW = m_design.width * m_scaleX, vpH = m_design.height * m_scaleY;
  m_viewPort = Rect((m_frame.width - vpW) / 2, (m_frame.height - vpH) / 2, vpW, vpH);
}

Size GLView::getVisibleSize() const {
  if (m_policy == ResolutionPolicy::NoBorder && m_frame.width > 0)
    return Size(m_frame.width / m_scaleX, m_frame.height / m_scaleY);
  return m_design;
}

Point GLView::getVisibleOrigin() const {
  if (m_policy == ResolutionPolicy::NoBorder && m_frame.width > 0) {
    Size v = getVisibleSize();
    // Half of what is cut off on each axis: 480 points wide with about 426.7 visible starts at
    // about 26.7.
    return Point((m_design.width - v.width) / 2, (m_design.height - v.height) / 2);
  }
  return Point();
}

Point GLView::screenToDesign(const Point& s) const {
  // The y axis is flipped first, then the border removed. With ShowAll above, the screen's top
  // left corner gives (0, 340), which lies in the border over the 320-point design.
  return Point((s.x - m_viewPort.origin.x) / m_scaleX,
               (m_frame.height - s.y - m_viewPort.origin.y) / m_scaleY);
}

Point GLView::designToScreen(const Point& d) const {
  return Point(d.x * m_scaleX + m_viewPort.origin.x,
               m_frame.height - (d.y * m_scaleY + m_viewPort.origin.y));
}

// Leaves the clip stack alone, so a later push or pop replaces this scissor.
void GLView::enableScissorInPoints(float x, float y, float width, float height) {
  Renderer::setScissor(static_cast<int>(x * m_scaleX + m_viewPort.origin.x),
                       static_cast<int>(y * m_scaleY + m_viewPort.origin.y),
                       static_cast<int>(width * m_scaleX), static_cast<int>(height * m_scaleY));
}

void GLView::disableScissor() { Renderer::clearScissor(); }

void GLView::applyScissor(const Rect& r) {
  // Edges rounded to whole pixels so that neighbouring clips neither overlap nor leave a gap.
  long x0 = std::lround(r.getMinX() * m_scaleX + m_viewPort.origin.x);
  long y0 = std::lround(r.getMinY() * m_scaleY + m_viewPort.origin.y);
  long x1 = std::lround(r.getMaxX() * m_scaleX + m_viewPort.origin.x);
  long y1 = std::lround(r.getMaxY() * m_scaleY + m_viewPort.origin.y);
  Renderer::setScissor(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                       static_cast<int>(y1 - y0));
}

void GLView::pushScissorInPoints(const Rect& rect) {
  Rect clip = rect;
  if (!m_scissors.empty()) clip = intersection(m_scissors.back(), rect);
  // An empty clip is still pushed, so that each push keeps its matching pop.
  if (!(clip.size.width > 0 && clip.size.height > 0)) clip = Rect::zero();  // also NaN
  // Stored already cut to its parent, so the top entry alone describes the whole nesting.
  m_scissors.push_back(clip);
  applyScissor(clip);
}

void GLView::popScissor() {
  if (m_scissors.empty()) return;
  m_scissors.pop_back();
  if (m_scissors.empty())
    Renderer::clearScissor();
  else
    applyScissor(m_scissors.back());
}

}  // namespace eng
