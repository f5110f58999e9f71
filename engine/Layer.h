// A node that takes touches. With touch handling on, a running layer is registered with the
// director's touch dispatcher: one by one (its priority and swallow flag) or all at once
// (priority 0), or as its script touch handler asks. Its default began handler claims a
// touch only while the layer is running, visible and enabled up to the root and (unless
// its content size is empty) the touch hits it, clipping ancestors included.
#pragma once
#include "engine/Color.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Node.h"
#include "engine/TouchDelegate.h"

namespace eng {

enum class TouchMode { AllAtOnce = 0, OneByOne = 1 };

// A script's touch handler on a layer.
struct ScriptTouchHandlerEntry {
  int handler = 0;
  bool isMultiTouches = false;
  int priority = 0;
  bool swallowsTouches = false;
};

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
  static Layer* create();  // autoreleased; as large as the design area
  Layer();
  ~Layer() override;
  bool init() override;

  void onEnter() override;
  void onExit() override;

  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_touchEnabled; }
  void setTouchMode(TouchMode mode);
  TouchMode getTouchMode() const { return m_touchMode; }
  void setTouchPriority(int priority);
  int getTouchPriority() const { return m_touchPriority; }
  // One-by-one registration swallows what it claims unless this is off.
  void setTouchSwallows(bool swallows);
  bool getTochSwallows() const { return m_swallows; }
  virtual void registerWithTouchDispatcher();
  // While running, the layer hears the device keys (keyBackClicked, keyMenuClicked).
  virtual void setKeypadEnabled(bool enabled);
  bool isKeypadEnabled() const { return m_keypadEnabled; }
  // Kept for the host's sensor feed; this build has no accelerometer input.
  void setAccelerometerEnabled(bool enabled) { m_accelerometerEnabled = enabled; }
  bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }

  void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                  bool swallowsTouches = false);
  void unregisterScriptTouchHandler();
  const ScriptTouchHandlerEntry* getScriptTouchHandlerEntry() const {
    return m_scriptTouch.handler ? &m_scriptTouch : nullptr;
  }

  // The touch-begin check; most subclasses call it first in their own touchBegan.
  bool touchBegan(Touch* touch) override;
  void touchMoved(Touch* touch) override;
  void touchEnded(Touch* touch) override;
  void touchCancelled(Touch* touch) override;
  void touchesBegan(TouchSet* touches) override;
  void touchesMoved(TouchSet* touches) override;
  void touchesEnded(TouchSet* touches) override;
  void touchesCancelled(TouchSet* touches) override;

protected:
  void reregister();
  void scriptTouch(int kind, Touch* touch);
  void scriptTouches(int kind, TouchSet* touches);

  bool m_touchEnabled = false;
  bool m_registered = false;
  bool m_keypadEnabled = false;
  bool m_accelerometerEnabled = false;
  TouchMode m_touchMode = TouchMode::AllAtOnce;
  int m_touchPriority = 0;
  bool m_swallows = true;
  ScriptTouchHandlerEntry m_scriptTouch;
};

// A layer filled with one colour (and opacity).
class LayerColor : public Layer, public ColorProtocol {
public:
  static LayerColor* create(const Color4B& color);  // the design area's size
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override { return initWithColor(Color4B(0, 0, 0, 0)); }
  bool init(const Color4B& color, float width, float height) { return initWithColor(color, width, height); }
  bool initWithColor(const Color4B& color);
  bool initWithColor(const Color4B& color, float width, float height);

  void setColor(const Color3B& color) override { m_color = color; }
  const Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override { m_opacity = opacity; }
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override { m_opacityModifyRGB = value; }
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

  void draw() override;

private:
  Color3B m_color;
  uint8_t m_opacity = 0;
  bool m_opacityModifyRGB = false;
};

}  // namespace eng
