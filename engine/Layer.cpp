/*
 * Connects nodes to the touch and key dispatchers while they run, and in the derived class fills a
 * rectangle with one colour. Setters called before the layer runs only store their values;
 * onEnter() registers from them and onExit() undoes it, while later changes to the touch or key
 * settings reach the dispatchers at once. m_registered records whether the touch dispatcher holds
 * the layer, so removal happens only after a registration. Incoming touches pass from touchBegan()
 * and its siblings to the script engine when a script handler is set.
 */
#include "engine/Layer.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/Renderer.h"
#include "engine/ScriptEngineInterface.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/Log.h"

namespace eng {

Layer* Layer::create() { return createWith<Layer>(); }

Layer::Layer() {
  m_ignoreAnchor = true;
  setAnchorPoint(Point(0.5f, 0.5f));
}

Layer::~Layer() {
  unregisterScriptTouchHandler();
  Director::shared()->getKeypadDispatcher()->removeDelegate(this);
}

bool Layer::init() {
  setContentSize(Director::shared()->getWinSize());
  return true;
}

// A script handler's settings take precedence over the layer's own. All-at-once registration
// passes 0 whatever m_touchPriority holds. An override must see that m_registered is set as well,
// or onExit() will not remove the layer from the dispatcher.
void Layer::registerWithTouchDispatcher() {
  TouchDispatcher* d = Director::shared()->getTouchDispatcher();
  if (m_scriptTouch.handler) {
    if (m_scriptTouch.isMultiTouches)
      d->addStandardDelegate(this, 0);
    else
      d->addTargetedDelegate(this, m_scriptTouch.priority, m_scriptTouch.swallowsTouches);
  } else if (m_touchMode == TouchMode::AllAtOnce) {
    d->addStandardDelegate(this, 0);
  } else {
    d->addTargetedDelegate(this, m_touchPriority, m_swallows);
  }
  m_registered = true;
}

void Layer::onEnter() {
  if (m_touchEnabled && !m_registered) registerWithTouchDispatcher();
  if (m_keypadEnabled) Director::shared()->getKeypadDispatcher()->addDelegate(this);
  Node::onEnter();
}

void Layer::onExit() {
  if (m_registered) {
    Director::shared()->getTouchDispatcher()->removeDelegate(this);
    m_registered = false;
  }
  Director::shared()->getKeypadDispatcher()->removeDelegate(this);
  Node::onExit();
}

void Layer::setKeypadEnabled(bool enabled) {
  if (m_keypadEnabled == enabled) return;
  m_keypadEnabled = enabled;
  if (!m_running) return;
  KeypadDispatcher* d = Director::shared()->getKeypadDispatcher();
  if (enabled)
    d->addDelegate(this);
  else
    d->removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
  if (m_touchEnabled == enabled) return;
  m_touchEnabled = enabled;
  if (!m_running) return;
  if (enabled) {
    registerWithTouchDispatcher();
  } else if (m_registered) {
    Director::shared()->getTouchDispatcher()->removeDelegate(this);
    m_registered = false;
  }
}

void Layer::reregister() {
  if (!m_touchEnabled) return;
  // setTouchEnabled() ignores an unchanged value, so going off and on is what makes a running
  // layer register with its new settings. When the layer is not running, just the flag flips and
  // returns to true.
  setTouchEnabled(false);
  setTouchEnabled(true);
}

void Layer::setTouchMode(TouchMode mode) {
  if (m_touchMode == mode) return;
  m_touchMode = mode;
  reregister();
}

void Layer::setTouchPriority(int priority) {
  if (m_touchPriority == priority) return;
  m_touchPriority = priority;
  reregister();
}

void Layer::setTouchSwallows(bool swallows) {
  if (m_swallows == swallows) return;
  m_swallows = swallows;
  reregister();
}

void Layer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
  // Releases the previous handler before its id is overwritten. The mode, priority and swallow
  // flag stored below are read at the next registration.
  unregisterScriptTouchHandler();
  m_scriptTouch.handler = handler;
  m_scriptTouch.isMultiTouches = isMultiTouches;
  m_scriptTouch.priority = priority;
  m_scriptTouch.swallowsTouches = swallowsTouches;
}

void Layer::unregisterScriptTouchHandler() {
  int handler = m_scriptTouch.handler;
  // The entry is cleared before the release, so it never holds a released id.
  m_scriptTouch = ScriptTouchHandlerEntry();
  ScriptEngineManager::releaseHandler(handler);
}

void Layer::scriptTouch(int kind, Touch* touch) {
  if (!m_scriptTouch.handler) return;
  if (ScriptEngineInterface* e = ScriptEngineManager::shared()->getScriptEngine())
    e->executeLayerTouchEvent(this, kind, touch);
}

void Layer::scriptTouches(int kind, TouchSet* touches) {
  if (!m_scriptTouch.handler) return;
  if (ScriptEngineInterface* e = ScriptEngineManager::shared()->getScriptEngine())
    e->executeLayerTouchesEvent(this, kind, touches);
}

bool Layer::touchBegan(Touch* touch) {
  // One zero side is enough to skip the hit test: a 0 by 480 layer claims touches wherever they
  // land.
  bool zeroSize = m_contentSize.width == 0 || m_contentSize.height == 0;
  if (!m_running || !isVisibleFromRoot() || !isEnabledFromRoot()) return false;
  if (!zeroSize && !hitTest(touch->getLocation())) return false;
  ENG_ASSERT(m_scriptType != kScriptTypeNone);  // layers are made once the script engine is in
  // The default check handler logs and returns, so this test still matters after the assertion.
  // The touch is claimed whatever the script does with it.
  if (m_scriptType != kScriptTypeNone) scriptTouch(kTouchBegan, touch);
  return true;
}

// Later phases are forwarded without repeating the visibility and hit checks.
void Layer::touchMoved(Touch* touch) { scriptTouch(kTouchMoved, touch); }
void Layer::touchEnded(Touch* touch) { scriptTouch(kTouchEnded, touch); }
void Layer::touchCancelled(Touch* touch) { scriptTouch(kTouchCancelled, touch); }
void Layer::touchesBegan(TouchSet* touches) { scriptTouches(kTouchBegan, touches); }
void Layer::touchesMoved(TouchSet* touches) { scriptTouches(kTouchMoved, touches); }
void Layer::touchesEnded(TouchSet* touches) { scriptTouches(kTouchEnded, touches); }
void Layer::touchesCancelled(TouchSet* touches) { scriptTouches(kTouchCancelled, touches); }

// ---- colour layer

LayerColor* LayerColor::create(const Color4B& color) {
  Size s = Director::shared()->getWinSize();
  return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return createWith<LayerColor>(color, width, height);
}

bool LayerColor::initWithColor(const Color4B& color) {
  Size s = Director::shared()->getWinSize();
  return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  // Alpha goes to the layer's opacity, since colour and opacity are set separately later.
  m_color = Color3B(color.r, color.g, color.b);
  m_opacity = color.a;
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::draw() {
  Renderer::drawSolidRect(Rect(0, 0, m_contentSize.width, m_contentSize.height),
                          Color4B(m_color.r, m_color.g, m_color.b, m_opacity), m_opacityModifyRGB);
}

}  // namespace eng
