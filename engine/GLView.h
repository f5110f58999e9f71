// The view the engine draws into: the frame (the surface, in pixels, y down from the top-left
// for touches), the design resolution the game is laid out in (points, y up) and the policy
// that fits one into the other. It yields the visible part of the design area and converts
// screen points to drawing points.
#pragma once
#include <vector>
#include "engine/Geometry.h"

namespace eng {

enum class ResolutionPolicy {
  ExactFit = 0,     // each axis stretched on its own: all of the design area, no border
  NoBorder = 1,     // uniform scale filling the frame: parts of the design area are cut off
  ShowAll = 2,      // uniform scale showing all of it: borders where the ratios differ
  FixedHeight = 3,  // the design height is kept, the width follows the frame
  FixedWidth = 4,   // the design width is kept, the height follows the frame
};

class GLView {
public:
  // The platform's one view; the host sets its frame size when the surface exists.
  static GLView* shared();

  void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return m_frame; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  // After the policy: FixedHeight and FixedWidth change one side to follow the frame.
  const Size& getDesignResolutionSize() const { return m_design; }
  ResolutionPolicy getResolutionPolicy() const { return m_policy; }
  Size getVisibleSize() const;
  Point getVisibleOrigin() const;
  float getScaleX() const { return m_scaleX; }
  float getScaleY() const { return m_scaleY; }
  // Where the design area lies in the frame, in pixels (y up).
  const Rect& getViewPortRect() const { return m_viewPort; }

  // Screen point (pixels, y down) to drawing point (points, y up), and back.
  Point screenToDesign(const Point& screen) const;
  Point designToScreen(const Point& design) const;

  // Scissor in design points; applied only while a drawing context is current.
  void enableScissorInPoints(float x, float y, float width, float height);
  void disableScissor();
  // Nested clips: a pushed rectangle (design points) is cut to the clip enclosing it, and
  // popping restores the enclosing clip (or none).
  void pushScissorInPoints(const Rect& rect);
  void popScissor();
  bool isScissorEnabled() const { return !m_scissors.empty(); }
  Rect getScissorRect() const { return m_scissors.empty() ? Rect::zero() : m_scissors.back(); }

private:
  void update();
  void applyScissor(const Rect& rect);
  std::vector<Rect> m_scissors;
  Size m_frame;
  Size m_requestedDesign;
  Size m_design;
  ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
  float m_scaleX = 1, m_scaleY = 1;
  Rect m_viewPort;
};

}  // namespace eng
