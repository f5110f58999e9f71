// What the touch dispatcher calls. One-by-one (targeted) delegates get each touch on its own
// and claim it by answering true on began; all-at-once (standard) delegates get the set of
// touches of each event. Delegates that are engine objects are kept alive while registered
// and while they are called.
#pragma once

namespace eng {

class Touch;
class TouchSet;

class TouchDelegate {
public:
  virtual ~TouchDelegate() {}
  virtual bool touchBegan(Touch* touch) { (void)touch; return false; }
  virtual void touchMoved(Touch* touch) { (void)touch; }
  virtual void touchEnded(Touch* touch) { (void)touch; }
  virtual void touchCancelled(Touch* touch) { (void)touch; }
  virtual void touchesBegan(TouchSet* touches) { (void)touches; }
  virtual void touchesMoved(TouchSet* touches) { (void)touches; }
  virtual void touchesEnded(TouchSet* touches) { (void)touches; }
  virtual void touchesCancelled(TouchSet* touches) { (void)touches; }
};

// The dispatcher's observer: told the drawing-space location of every touch it handles.
class TouchDispatcherDelegate {
public:
  virtual ~TouchDispatcherDelegate() {}
  virtual void onTouch(float x, float y) = 0;
};

}  // namespace eng
