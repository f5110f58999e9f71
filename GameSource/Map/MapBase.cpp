/*
 * Shows a container node through a fixed viewport and lets fingers scroll, zoom and tap it. The
 * container's position is the scroll offset and its scale the zoom; setContentOffset and
 * setZoomScale are where the limits are applied. Touches build one gesture in m_touches,
 * m_touchPoint, m_scrollDistance and m_touchLength: one finger drags, two zoom, and the last
 * finger up starts a fling or leads to onChicked. Init must have built the container first;
 * without it the scroll and zoom calls do nothing. Objects are held twice, by the container and by
 * m_objects.
 */
#include "GameSource/Map/MapBase.h"
#include <algorithm>
#include <cmath>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/Map/MapObject.h"
#include "GameSource/Map/MapScene.h"
#include "GameSource/Map/MapTile.h"
#include "engine/ActionInterval.h"
#include "engine/LayerGradient.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"
#include "engine/Director.h"
#include "support/ScreenHelper.h"
#include "support/VisibleRect.h"

namespace {

// Applied per call of deaccelerateScrolling, not per second: a last drag step of 20 is down to
// 0.97 on the 59th call and, away from the edges, stops there after some 380 units.
constexpr float kDeceleration = 0.95f;
constexpr float kStopSpeed = 1.0f;
constexpr float kGlowSeconds = 0.5f;
constexpr float kGUIFadeSeconds = 1.0f;

bool finite(const eng::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

eng::Node* spriteOfFrame(const char* name) {
  return name && *name ? eng::Sprite::createWithSpriteFrameName(name) : nullptr;
}

template <class InitFn>
CMapBase* makeMap(InitFn init) {
  CMapBase* map = new CMapBase;
  if (!map->init() || !init(map)) {
    map->release();
    return nullptr;
  }
  return eng::autoreleased(map);
}

}  // namespace

// ---- construction

CMapBase* CMapBase::create(const char* image) {
  return makeMap([image](CMapBase* m) { return m->InitWithTextrue(image, nullptr); });
}

CMapBase* CMapBase::createWithTile(const char* directory) {
  return makeMap([directory](CMapBase* m) { return m->InitWithTile(directory, nullptr); });
}

CMapBase::CMapBase() : m_glowColor(0, 170, 255, 255) { m_touchPriority = GamePriority_Map; }

CMapBase::~CMapBase() {
  for (auto& entry : m_objects) entry.second->release();
  if (m_container) m_container->release();
}

bool CMapBase::Init(eng::Node* background, CMapScene* scene) {
  if (!background || background->getParent() || m_container || !init()) return false;
  if (scene && scene->getParent()) return false;
  setTouchEnabled(true);
  if (!scene) scene = CMapScene::create();
  scene->setContentSize(background->getContentSize());
  for (eng::Node* n : {static_cast<eng::Node*>(this), static_cast<eng::Node*>(scene)}) {
    n->ignoreAnchorPointForPosition(false);
    // With the anchor at the lower left corner, position is that corner and scaling grows away
    // from it, which minContainerOffset relies on.
    n->setAnchorPoint(eng::Point(0, 0));
    n->setPosition(0, 0);
  }
  scene->addChild(background, 0);
  addChild(scene, -1, -1);
  m_container = scene;
  scene->retain();  // a script may remove the child: the map still draws on it
  setContentSize(VisibleRect::getVisibleRect().size);
  // The zoom needs the viewport size set above to find its centre, and the lowest offset below
  // depends on the scale.
  setZoomScale(0.7f);
  setContentOffset(minContainerOffset(), false);
  setClippingToBounds(true);
  setBounceShow(eng::Color4B(0, 170, 255, 255), 30);
  setTouchPriority(GamePriority_Map);
  return true;
}

bool CMapBase::InitWithTextrue(const char* image, CMapScene* scene) {
  if (!image) return false;
  eng::Texture2D* texture = eng::TextureCache::shared()->addImage(image);
  if (!texture) return false;
  eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
  if (!sprite) return false;
  sprite->setContentSize(texture->getContentSize());
  sprite->ignoreAnchorPointForPosition(false);
  sprite->setAnchorPoint(eng::Point(0, 0));
  sprite->setPosition(0, 0);
  return Init(sprite, scene);
}

bool CMapBase::InitWithTile(const char* directory, CMapScene* scene) {
  CMapTile* tile = CMapTile::create(directory);
  return tile && Init(tile, scene);
}

// ---- zoom and scroll

void CMapBase::setMinScale(float scale) {
  if (std::isfinite(scale) && scale > 0) m_minScale = scale;
}

void CMapBase::setMaxScale(float scale) {
  if (std::isfinite(scale) && scale > 0) m_maxScale = scale;
}

float CMapBase::getZoomScale() const { return m_container ? m_container->getScale() : 1.0f; }

eng::Point CMapBase::getContentOffset() const { return m_container ? m_container->getPosition() : eng::Point(); }

// The offset at which the content's top right corner meets the viewport's: a viewport 960 wide and
// content 2000 wide at scale 0.7 give 960 - 1400 = -440. It is positive when the scaled content is
// smaller than the viewport.
eng::Point CMapBase::minContainerOffset() const {
  if (!m_container) return eng::Point();
  const eng::Size& c = m_container->getContentSize();
  return eng::Point(m_contentSize.width - c.width * m_container->getScaleX(),
                    m_contentSize.height - c.height * m_container->getScaleY());
}

eng::Point CMapBase::clampOffset(const eng::Point& offset) const {
  eng::Point lo = minContainerOffset(), hi = maxContainerOffset();
  // The lower bound is applied last, so lo wins where it exceeds hi.
  return eng::Point(std::max(lo.x, std::min(hi.x, offset.x)), std::max(lo.y, std::min(hi.y, offset.y)));
}

// Only the direct path clamps and glows. The animated one moves to the offset as given, so
// relocateContainer and FocusPosition limit theirs beforehand.
void CMapBase::setContentOffset(const eng::Point& offset, bool animated) {
  if (!m_container || !finite(offset)) return;
  if (animated) {
    setContentOffsetInDuration(offset, kAnimatedSeconds);
    return;
  }
  // Tested on the offset as asked, before the clamp hides the overshoot. Below lo.x the content
  // has gone too far left, so the right edge (0) lights up; 1 is top, 2 left, 3 bottom.
  if (m_glowEnabled) {
    eng::Point lo = minContainerOffset(), hi = maxContainerOffset();
    if (offset.x < lo.x) showGlow(0);
    if (offset.y < lo.y) showGlow(1);
    if (offset.x > hi.x) showGlow(2);
    if (offset.y > hi.y) showGlow(3);
  }
  m_container->setPosition(clampOffset(offset));
}

void CMapBase::setContentOffsetInDuration(const eng::Point& offset, float seconds) {
  if (!m_container || !finite(offset) || !std::isfinite(seconds)) return;
  m_container->runAction(eng::MoveTo::create(std::max(seconds, 0.0f), offset));
}

void CMapBase::relocateContainer() {
  eng::Point now = m_container->getPosition();
  eng::Point clamped = clampOffset(now);
  if (clamped != now) setContentOffset(clamped, true);
}

void CMapBase::setZoomScale(float scale) {
  if (!m_container || !std::isfinite(scale) || m_container->getScale() == scale) return;
  // A nonzero m_touchLength makes the pinch midpoint the fixed point of the zoom; otherwise it is
  // the viewport's centre.
  eng::Point centre = m_touchLength != 0 ? m_touchPoint
                                         : eng::Point(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f);
  centre = convertToWorldSpace(centre);
  // Remembers which content point lies under the centre, scales, then shifts by how far that point
  // drifted: from position 0 and scale 1, the point at 480 moves to 960 at scale 2, so the shift
  // is 480 - 960 = -480.
  eng::Point old = m_container->convertToNodeSpace(centre);
  m_container->setScale(std::max(m_minScale, std::min(m_maxScale, scale)));
  eng::Point now = m_container->convertToWorldSpace(old);
  setContentOffset(m_container->getPosition() + (centre - now), false);
  m_container->UpdateGUI();
}

void CMapBase::setZoomScale(float scale, bool animated) {
  if (animated)
    setZoomScaleInDuration(scale, kAnimatedSeconds);
  else
    setZoomScale(scale);
}

void CMapBase::setZoomScaleInDuration(float scale, float seconds) {
  if (!m_container || !std::isfinite(scale) || !std::isfinite(seconds)) return;
  if (seconds <= 0) {
    setZoomScale(scale);
    return;
  }
  if (m_container->getScale() == scale) return;
  // ActionTween calls updateTweenAction with this key and each in-between value, so every step is
  // clamped and re-centred by setZoomScale; the key must match the one tested there.
  runAction(eng::ActionTween::create(seconds, "zoomScale", m_container->getScale(), scale));
}

void CMapBase::updateTweenAction(float value, const std::string& key) {
  if (key == "zoomScale") setZoomScale(value);
}

void CMapBase::FocusPosition(const eng::Point& p, bool animated) {
  if (!m_container) return;
  eng::Point lo = minContainerOffset(), hi = maxContainerOffset();
  // p is in container coordinates. With viewport 960, scale 0.7 and lowest offset -440, p.x 1000
  // gives 480 - 700 = -220; p.x 1900 gives -850, raised to -440; p.x 100 gives 410, capped at
  // hi.x.
  eng::Point target(m_contentSize.width / 2 - p.x * m_container->getScaleX(),
                    m_contentSize.height / 2 - p.y * m_container->getScaleY());
  target.x = target.x > 0 ? std::min(target.x, hi.x) : std::max(target.x, lo.x);
  target.y = target.y > 0 ? std::min(target.y, hi.y) : std::max(target.y, lo.y);
  setContentOffset(target, animated);
}

void CMapBase::FocusObject(CMapObject* object, bool animated) {
  if (object) FocusPosition(object->getPosition(), animated);
}

// ---- edge glow

void CMapBase::setBounceShow(const eng::Color4B& color, float width) {
  m_glowEnabled = true;
  m_glowColor = color;
  m_glowWidth = std::isfinite(width) ? width : 0;
}

void CMapBase::showGlow(int edge) {
  auto* strip = static_cast<eng::LayerGradient*>(getChildByTag(kGlowTag + edge));
  if (!strip) {
    eng::Color4B clear = m_glowColor;
    clear.a = 0;
    strip = eng::LayerGradient::create(m_glowColor, clear);
    if (!strip) return;
    addChild(strip, 0, kGlowTag + edge);
  }
  const float w = m_glowWidth, vw = m_contentSize.width, vh = m_contentSize.height;
  struct Place {
    eng::Size size;
    eng::Point position, direction;
  };
  // Order as in setContentOffset: right, top, left, bottom. Each direction points inward, so the
  // solid colour sits at the border and fades towards the middle.
  const Place places[4] = {
      {eng::Size(w, vh), eng::Point(vw - w, 0), eng::Point(-w / 2, 0)},
      {eng::Size(vw, w), eng::Point(0, vh - w), eng::Point(0, -w / 2)},
      {eng::Size(w, vh), eng::Point(0, 0), eng::Point(w / 2, 0)},
      {eng::Size(vw, w), eng::Point(0, 0), eng::Point(0, w / 2)},
  };
  const Place& at = places[edge];
  strip->setContentSize(at.size);
  strip->setPosition(at.position);
  strip->setVector(at.direction);
  // An older fade would go on dimming the strip; restarting keeps the glow lit while a drag keeps
  // pushing.
  strip->stopActionByTag(kFadeTag);
  strip->setOpacity(255);
  eng::Action* fade = eng::FadeOut::create(kGlowSeconds);
  fade->setTag(kFadeTag);
  strip->runAction(fade);
}

// ---- objects

CMapObject* CMapBase::createObject(int id, const eng::Point& p, const char* normal, const char* selected,
                                   const char* disabled, int zOrder) {
  if (!normal || !*normal) return nullptr;
  return createObject(id, p, spriteOfFrame(normal), spriteOfFrame(selected), spriteOfFrame(disabled), zOrder);
}

CMapObject* CMapBase::createObject(int id, int x, int y, const char* normal, const char* selected,
                                   const char* disabled, int zOrder) {
  return createObject(id, eng::Point(static_cast<float>(x), static_cast<float>(y)), normal, selected, disabled,
                      zOrder);
}

CMapObject* CMapBase::createObject(int id, const eng::Point& p, eng::Sprite* normal, eng::Sprite* selected,
                                   eng::Sprite* disabled, int zOrder) {
  return createObject(id, p, static_cast<eng::Node*>(normal), static_cast<eng::Node*>(selected),
                      static_cast<eng::Node*>(disabled), zOrder);
}

CMapObject* CMapBase::createObject(int id, const eng::Point& p, eng::Node* normal, eng::Node* selected,
                                   eng::Node* disabled, int zOrder) {
  // Ids are unique: a taken id gives null and leaves the existing object alone.
  if (!m_container || getObject(id) || !finite(p)) return nullptr;
  CMapObject* object = CMapObject::createObject(id, normal, selected, disabled);
  if (!object) return nullptr;
  object->setPosition(ScreenHelper::GetPoint(m_container, ScreenHelper::OrientateCenter, p));
  object->setContentSize(normal->getContentSize());
  m_container->addChild(object, zOrder);
  // m_objects holds its own reference, so its pointer stays valid even if the object is removed
  // from the container elsewhere.
  object->retain();
  m_objects.emplace_back(id, object);
  return object;
}

CMapObject* CMapBase::getObject(int id) const {
  for (const auto& entry : m_objects)
    if (entry.first == id) return entry.second;
  return nullptr;
}

std::vector<CMapObject*> CMapBase::getObjects() const {
  std::vector<CMapObject*> out;
  for (const auto& entry : m_objects) out.push_back(entry.second);
  return out;
}

void CMapBase::removeObjectForId(int id) {
  auto it = std::find_if(m_objects.begin(), m_objects.end(), [id](const auto& e) { return e.first == id; });
  if (it == m_objects.end()) return;
  CMapObject* object = it->second;
  // Out of the list first, so code run by the removal no longer finds it; the release comes last
  // because it may destroy the object.
  m_objects.erase(it);
  if (m_container) m_container->removeChild(object, false);
  object->release();
}

void CMapBase::removeAllObject() {
  std::vector<std::pair<int, CMapObject*>> gone;
  gone.swap(m_objects);
  if (m_container) m_container->removeAllChildrenWithCleanup(false);
  for (auto& entry : gone) entry.second->release();
}

void CMapBase::AddNodeWithOutClick(eng::Node* node, int zOrder) {
  // Not entered in m_objects, so onChicked never tests it.
  if (node && m_container && !node->getParent()) m_container->addChild(node, zOrder);
}

void CMapBase::AddUINodeToScene(eng::Node* node, int zOrder) {
  if (m_container) m_container->AddUINode(node, zOrder);
}

eng::Rect CMapBase::GetMapObjectRectToScreen(eng::Node* node) {
  if (!node || !m_container) return eng::Rect(0, 0, 0, 0);
  const eng::Size& size = node->getContentSize();
  eng::Point offset = m_container->getPosition();
  return eng::Rect(node->getPositionX() + offset.x - size.width / 2, node->getPositionY() + offset.y - size.height / 2,
                   size.width, size.height);
}

// ---- GUI overlay

void CMapBase::setGUINode(eng::Node* node, int zOrder) {
  if (!node) return;
  eng::Node* old = getChildByTag(kGUITag);
  // A node that sits elsewhere is refused and the old overlay stays; the current overlay may be
  // passed again to change its z order.
  if (node->getParent() && node != old) return;
  // When node is the old overlay, removeChild could drop its last reference before it is added
  // again.
  eng::Retained hold(node);
  if (old) removeChild(old, true);
  addChild(node, zOrder, kGUITag);
}

void CMapBase::setGUIScheme(const char* file, int zOrder) {
  if (file) setGUINode(CGameScheme::createScheme(file), zOrder);
}

void CMapBase::setGUIScheme(CGameScheme* scheme, int zOrder) { setGUINode(scheme, zOrder); }

void CMapBase::fadeGUI(bool in) {
  eng::Node* overlay = getChildByTag(kGUITag);
  if (!overlay) return;
  overlay->stopActionByTag(kFadeTag);
  if (!isRunning()) {  // off the stage a fade would wait, or be cleaned up half-way
    if (auto* c = dynamic_cast<eng::ColorProtocol*>(overlay)) c->setOpacity(in ? 255 : 0);
    return;
  }
  eng::Action* fade = in ? static_cast<eng::Action*>(eng::FadeIn::create(kGUIFadeSeconds))
                         : static_cast<eng::Action*>(eng::FadeOut::create(kGUIFadeSeconds));
  fade->setTag(kFadeTag);
  overlay->runAction(fade);
}

void CMapBase::HideGUI() {
  // touchMoved calls this on every drag move, and the flag lets only the first one start a fade.
  if (m_guiHidden) return;
  m_guiHidden = true;
  fadeGUI(false);
}

void CMapBase::ShowGUI() {
  if (!m_guiHidden) return;
  m_guiHidden = false;
  fadeGUI(true);
}

// ---- taps and events

void CMapBase::onChicked(const eng::Point& p) {
  // Goes by creation order, not z order: of two overlapping visible objects the one created first
  // is reported.
  for (const auto& entry : m_objects) {
    CMapObject* object = entry.second;
    if (object->isVisible() && object->getBoundingBox().containsPoint(p)) {
      eng::Retained hold(object);
      onObjectChicked(object);
      return;
    }
  }
  onObjectChicked(nullptr);
}

void CMapBase::onObjectChicked(CMapObject* object) {
  eng::Retained hold(this);
  const ControlEvent* record = getControlEvent(MapEvent_ObjectChicked);
  if (!record) return;
  ControlEvent e = *record;  // the handler may replace its own record
  // A tap on empty ground reaches script handlers only, as a null object.
  if (!e.script) {
    if (object) callNative(e, object);
  } else {
    callScript(e.scriptHandler, ScriptVariant::create<eng::Object*>(object));
  }
}

void CMapBase::raiseMoveEnd() {
  const ControlEvent* e = getControlEvent(MapEvent_MoveEnd);
  if (!e || !e->script || !m_container) return;
  // One drag step ahead of the container and not clamped: position -200 and last step 15 report
  // -185. From touchEnded this precedes the fling, so it is not the resting place.
  eng::Point at = m_scrollDistance + m_container->getPosition();
  if (e->passSelf)
    callScript(e->scriptHandler, ScriptVariant::create<eng::Object*, float, float>(this, at.x, at.y));
  else
    callScript(e->scriptHandler, ScriptVariant::create<float, float>(at.x, at.y));
}

// ---- stage

void CMapBase::onEnter() {
  eng::Retained hold(this);
  CZorControl::onEnter();
  raiseMoveEnd();
}

void CMapBase::onExit() {
  CZorControl::onExit();
  clearGesture();
  stopDeceleration();
  std::vector<std::pair<int, CMapObject*>> gone;
  // Swapped out first, so the destructor finds nothing to release again.
  gone.swap(m_objects);
  for (auto& entry : gone) entry.second->release();
}

void CMapBase::registerWithTouchDispatcher() {
  // The true swallows each touch that touchBegan accepts, so delegates behind this one do not get
  // it.
  eng::Director::shared()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
  m_registered = true;
}

// ---- touches

void CMapBase::clearGesture() {
  m_touches.clear();
  m_dragging = false;
  m_touchMoved = false;
}

eng::Rect CMapBase::worldFrame() {
  eng::Point origin = m_parent ? m_parent->convertToWorldSpace(m_position) : m_position;
  return eng::Rect(origin, m_contentSize);
}

float CMapBase::containerDistance(eng::Touch* a, eng::Touch* b) {
  // Measured in container units: fingers 200 apart on screen are 100 apart at scale 2. The pinch
  // formula in touchMoved depends on it.
  return m_container->convertToNodeSpace(a->getLocation()).getDistance(m_container->convertToNodeSpace(b->getLocation()));
}

bool CMapBase::touchBegan(eng::Touch* touch) {
  if (!m_container || !CZorControl::touchBegan(touch) || !isVisible()) return false;
  // Once a drag has moved, no further finger is taken, so it cannot turn into a pinch.
  if (m_touches.count() > 2 || m_touchMoved || !worldFrame().containsPoint(touch->getLocation())) return false;
  m_touches.add(touch);
  if (m_touches.count() == 1) {
    m_touchMoved = false;
    // Also ends a running fling: deaccelerateScrolling stops when it sees the flag.
    m_dragging = true;
    m_touchPoint = convertTouchToNodeSpace(touch);
    m_scrollDistance = eng::Point();
    m_touchLength = 0;
  } else if (m_touches.count() == 2) {
    eng::Touch* first = *m_touches.begin();
    eng::Touch* second = *(m_touches.begin() + 1);
    // Set once per pair: the zoom centre stays here even if the fingers wander.
    m_touchPoint = (convertTouchToNodeSpace(first) + convertTouchToNodeSpace(second)) * 0.5f;
    m_touchLength = containerDistance(first, second);
    // Lifting one finger does not resume scrolling: the flag stays off until a new first touch.
    m_dragging = false;
  }
  return true;
}

void CMapBase::touchMoved(eng::Touch* touch) {
  if (!isVisible() || !m_touches.contains(touch)) return;
  eng::Retained hold(this);
  if (m_touches.count() == 1 && m_dragging) {
    m_touchMoved = true;
    eng::Point now = convertTouchToNodeSpace(touch);
    if (!finite(now)) return;  // a bad report must not poison the next step
    eng::Point step = now - m_touchPoint;
    // Updated outside the frame too, so a finger that comes back causes no jump.
    m_touchPoint = now;
    HideGUI();
    if (worldFrame().containsPoint(convertToWorldSpace(now))) {
      m_scrollDistance = step;
      setContentOffset(m_container->getPosition() + step, false);
    }
  } else if (m_touches.count() == 2 && !m_dragging) {
    float d = containerDistance(*m_touches.begin(), *(m_touches.begin() + 1));
    if (!std::isfinite(d)) return;
    // Fingers that landed on one spot give no ratio yet: the first real distance is the base.
    if (m_touchLength == 0) {
      m_touchLength = d;
      return;
    }
    // The base length needs no update, because d shrinks as the scale grows. From scale 1 and base
    // 100, fingers 200 apart give 1 * 200 / 100 = 2; the next report then reads 100 and gives 2 *
    // 100 / 100 = 2 again.
    setZoomScale(getZoomScale() * d / m_touchLength);
  }
}

void CMapBase::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  // The touch is read again after it has left m_touches.
  eng::Retained holdTouch(touch);
  if (m_touches.contains(touch)) {
    bool last = m_touches.count() == 1;
    bool moved = m_touchMoved;
    m_touches.remove(touch);
    if (m_touches.empty()) {
      m_dragging = false;
      m_touchMoved = false;
    }
    // A map hidden mid-gesture still lets its touches go, but neither taps nor flings.
    if (last && isVisible()) {
      if (moved) {
        // A fling still running is unscheduled first so that the step is scheduled once;
        // m_scrollDistance, the last drag step, is its starting speed.
        stopDeceleration();
        m_decelerating = true;
        schedule(eng::method(&CMapBase::deaccelerateScrolling));
        ShowGUI();
        raiseMoveEnd();
      } else {
        onChicked(m_container->convertToNodeSpace(touch->getLocation()));
      }
    }
  }
}

void CMapBase::touchCancelled(eng::Touch* touch) {
  m_touches.remove(touch);
  if (m_touches.empty()) {
    m_dragging = false;
    m_touchMoved = false;
    ShowGUI();  // the drag that faded the overlay is over, without a fling
  }
}

// ---- fling

void CMapBase::stopDeceleration() {
  if (!m_decelerating) return;
  m_decelerating = false;
  unschedule(eng::method(&CMapBase::deaccelerateScrolling));
}

void CMapBase::deaccelerateScrolling(float) {
  eng::Retained hold(this);
  if (m_dragging) {
    stopDeceleration();
    return;
  }
  eng::Point position = m_container->getPosition() + m_scrollDistance;
  m_scrollDistance = m_scrollDistance * kDeceleration;
  setContentOffset(position, false);
  eng::Point lo = minContainerOffset(), hi = maxContainerOffset();
  bool slow = std::fabs(m_scrollDistance.x) <= kStopSpeed && std::fabs(m_scrollDistance.y) <= kStopSpeed;
  // Uses the unclamped position; reaching a limit on either axis ends the fling on both.
  bool atEdge = position.x >= hi.x || position.x <= lo.x || position.y >= hi.y || position.y <= lo.y;
  // NaN makes the comparisons above false, so without the finite tests the fling would run on.
  if (slow || atEdge || !finite(position) || !finite(m_scrollDistance)) {
    stopDeceleration();
    relocateContainer();
  }
}
