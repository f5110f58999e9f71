#include "GameSource/GameScheme/GameSchemeFactories.h"
#include <string>
#include "GameUI/GUILayer.h"
#include "GameUI/ListView/ListView.h"
#include "GameUI/ZorDragControl.h"
#include "GameUI/ZorTimer.h"
#include "GameUI/ZorWindow.h"
#include "engine/ActionInterval.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/EditBox.h"
#include "engine/LabelSystemFont.h"
#include "engine/Layer.h"
#include "engine/LayerGradient.h"
#include "engine/Menu.h"
#include "engine/MenuItems.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "pelFont/LabelPelFont.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"

namespace schemefactory {

namespace {

using L = CGameSchemeLoader;

constexpr int kMaxFontSize = 512;
constexpr int kMaxCount = 1024;

// One property object being read: required texts and range checks clear `ok` (logged once
// per key), so a factory reads everything and then builds only when ok.
struct Props {
  const Json::Value& object;
  const char* element;
  bool ok = true;

  const Json::Value& sub(const char* key) const { return L::member(object, key); }
  bool has(const char* key) const { return !sub(key).isNull(); }
  void fail(const char* key, const char* why) {
    Dov::XLogError("screen element %s: \"%s\" %s, element left out", element, key, why);
    ok = false;
  }
  std::string text(const char* key, const Json::Value* in = nullptr) {
    std::string out;
    if (!L::getString(in ? *in : object, key, &out)) fail(key, "missing or not a text");
    return out;
  }
  bool flag(const char* key) const { return L::getBoolen(object, key); }
  float real(const char* key, bool wrapped = false) const { return L::getFloat(object, key, wrapped); }
  int number(const char* key, bool wrapped = false) const { return L::getInt(object, key, wrapped); }
  int ranged(const char* key, int low, int high, const Json::Value* in = nullptr) {
    const int v = L::getInt(in ? *in : object, key);
    if (v < low || v > high) {
      fail(key, "out of range");
      return low;
    }
    return v;
  }
  eng::Size size(const char* key) {
    const eng::Size s = L::getSize(sub(key));
    if (!sizeInRange(s, key)) ok = false;
    return s;
  }
  eng::Point point(const char* key) const { return L::getPoint(sub(key)); }
  eng::Rect rect(const char* key) const { return L::getRect(sub(key)); }
  uint32_t color(const char* key) const { return L::getColor(key, object); }
};

eng::Color3B rgb(uint32_t c) { return eng::Color3B(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
eng::Color4B rgba(uint32_t c) { return eng::Color4B(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24); }

// "ContentSize" of the element's "BaseProperty", for the factories that size their node.
eng::Size contentSize(const Json::Value& element) {
  return L::getSize(L::member(L::member(element, "BaseProperty"), "ContentSize"));
}

template <class T>
T* missing(T* made, const char* element, const char* what) {
  if (!made) Dov::XLogError("screen element %s: %s, element left out", element, what);
  return made;
}

void layerInput(eng::Layer* layer, Props& p) {
  layer->setTouchEnabled(p.flag("TouchEnabled"));
  layer->setAccelerometerEnabled(p.flag("AccelerometerEnabled"));
}

eng::Node* createNode(Props&, const Json::Value&) { return eng::Node::create(); }

eng::Node* createLayer(Props& p, const Json::Value&) {
  eng::Layer* layer = eng::Layer::create();
  if (layer) layerInput(layer, p);
  return layer;
}

eng::Node* createLayerColor(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  if (!sizeInRange(size, "ContentSize")) return nullptr;
  eng::LayerColor* layer = eng::LayerColor::create(rgba(p.color("Color")), size.width, size.height);
  if (layer) layerInput(layer, p);
  return layer;
}

eng::Node* createLayerGradiend(Props& p, const Json::Value&) {
  const eng::Point vector = p.has("Vector") ? p.point("Vector") : eng::Point();
  return eng::LayerGradient::create(rgba(p.color("StartColor")), rgba(p.color("EndColor")), vector);
}

eng::Node* createScrollView(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  const int direction = p.ranged("ScrollViewDirection", -1, 2);
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  eng::ScrollView* view = eng::ScrollView::create(size, nullptr);
  if (!view) return nullptr;
  view->setDirection(static_cast<eng::ScrollViewDirection>(direction));
  view->setClippingToBounds(p.flag("ClipsToBounds"));
  view->setBounceable(p.flag("Bounds"));
  return view;
}

eng::Sprite* spriteOf(const std::string& picture, bool isFrame) {
  if (isFrame) return eng::Sprite::createWithSpriteFrameName(picture);
  eng::Texture2D* texture = eng::TextureCache::shared()->addImage(picture);
  return texture ? eng::Sprite::createWithTexture(texture) : nullptr;
}

eng::Node* createSprite(Props& p, const Json::Value&) {
  const std::string picture = p.text("Sprite");
  if (!p.ok) return nullptr;
  return missing(spriteOf(picture, p.flag("IsFrame")), p.element, "no such sprite frame or image");
}

eng::Node* createAnimation(Props& p, const Json::Value&) {
  const std::string name = p.text("Animation");
  if (!p.ok) return nullptr;
  eng::Animation* animation = missing(eng::AnimationCache::shared()->animationByName(name), p.element, "no such animation");
  if (!animation) return nullptr;
  eng::Sprite* sprite = eng::Sprite::create();
  if (sprite) sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
  return sprite;
}

eng::Node* createEditBox(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  const std::string background = p.text("Backgroud");
  const std::string text = p.text("Text");
  const std::string placeholder = p.text("Placeholder");
  p.text("InputFlag");
  p.text("InputMode");
  p.text("ReturnType");
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  eng::Scale9Sprite* frame =
      missing(eng::Scale9Sprite::createWithSpriteFrameName(background), p.element, "no such background frame");
  if (!frame) return nullptr;
  eng::EditBox* box = eng::EditBox::create(size, frame);
  if (!box) return nullptr;
  const int maxLength = p.number("MaxLenght");
  if (maxLength != -1) box->setMaxLength(maxLength);
  box->setText(text);
  box->setPlaceHolder(placeholder);
  box->setFontColor(rgb(p.color("TextColor")));
  box->setPlaceholderFontColor(rgb(p.color("PlaceholderColor")));
  box->setInputFlag(static_cast<eng::EditBoxInputFlag>(L::getInputFlag(p.object, "InputFlag")));
  box->setInputMode(static_cast<eng::EditBoxInputMode>(L::getInputMode(p.object, "InputMode")));
  box->setReturnType(static_cast<eng::EditBoxReturnType>(L::getReturnType(p.object, "ReturnType")));
  return box;
}

eng::Node* createButton(Props& p, const Json::Value&) {
  const std::string normal = p.text("NormalFrame");
  const std::string selected = p.text("SelectedFrame");
  const std::string disabled = p.text("DisabledFrame");
  if (!p.ok) return nullptr;
  eng::Sprite* images[3] = {eng::Sprite::createWithSpriteFrameName(normal), eng::Sprite::createWithSpriteFrameName(selected),
                            eng::Sprite::createWithSpriteFrameName(disabled)};
  for (eng::Sprite* image : images)
    if (!missing(image, p.element, "no such button frame")) return nullptr;
  return eng::MenuItemSprite::create(images[0], images[1], images[2]);
}

eng::Node* createMenu(Props& p, const Json::Value&) {
  eng::Menu* menu = eng::Menu::create();
  if (!menu) return nullptr;
  menu->setMenuAlignment(p.number("Alignment"));
  menu->setPadding(p.real("Padding"));
  menu->setCutIndex(p.number("CutIndex"));
  return menu;
}

// "TextAlignment": {"Vertical", "Horizontal"}, both 0 to 2.
bool alignment(Props& p, int* horizontal, int* vertical) {
  const Json::Value& a = p.sub("TextAlignment");
  if (!a.isObject()) {
    p.fail("TextAlignment", "missing or not an object");
    return false;
  }
  *horizontal = p.ranged("Horizontal", 0, 2, &a);
  *vertical = p.ranged("Vertical", 0, 2, &a);
  return p.ok;
}

eng::Node* createLabel(Props& p, const Json::Value&) {
  const std::string text = p.text("Text");
  const std::string font = p.text("Font");
  const int fontSize = p.ranged("FontSize", 1, kMaxFontSize);
  const eng::Size dimensions = p.size("Dimensions");
  int horizontal = 0, vertical = 0;
  if (!alignment(p, &horizontal, &vertical) || !p.ok) return nullptr;
  eng::LabelSystemFont* label =
      eng::LabelSystemFont::create(text, font, static_cast<float>(fontSize), dimensions,
                                   static_cast<eng::TextAlignment>(horizontal), static_cast<eng::VerticalTextAlignment>(vertical));
  if (label) label->setColor(rgb(p.color("TextColor")));
  return label;
}

eng::Node* createPelLabel(Props& p, const Json::Value& element) {
  const std::string text = p.text("Text");
  const std::string font = p.text("Font");
  const int fontSize = p.ranged("FontSize", 1, kMaxFontSize);
  const eng::Size maxSize = p.size("MaxSize");
  int horizontal = 0, vertical = 0;
  if (!alignment(p, &horizontal, &vertical) || !p.ok) return nullptr;
  LabelPelFont* label = missing(LabelPelFont::Create(font.c_str()), p.element, "no such font");
  if (!label) return nullptr;
  eng::autoreleased(label);
  label->SetFontSize(fontSize);
  label->setTextAlignment(horizontal, vertical);
  label->setWarppedEnabled(p.flag("Warpped"));
  label->setClippingToBounds(p.flag("ClippingToBounds"));
  label->SetTextColor(rgb(p.color("TextColor")));
  const uint32_t stroker = p.color("StrokerColor");
  if (stroker >> 24 == 0) {
    label->setStrokerEnabled(false);
  } else {
    label->SetStrokerColor(rgb(stroker));
  }
  label->setTouchEnabled(false);
  if (maxSize.width != 0 && maxSize.height != 0) {
    const bool autoSize = L::getBoolen(L::member(L::member(element, "BaseProperty"), "ContentSize"), "AutoSize");
    label->setMaxSize(maxSize, autoSize);
  }
  label->SetText(text.c_str());
  return label;
}

eng::Node* createListView(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  if (!p.has("NodeSize")) p.fail("NodeSize", "missing");
  const eng::Size cell = p.size("NodeSize");
  const std::string background = p.text("Background");
  const std::string bar = p.text("ScrollBar");
  const int barWidth = p.ranged("ScrollBarWidth", 0, kMaxExtent);
  const int perLine = p.ranged("OneLineCount", 0, kMaxCount);
  const int type = p.ranged("Type", ListViewTypeHorizontal, ListViewTypeDirectionVertical);
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  return CListView::create(size, cell, type, perLine, background.c_str(), bar.c_str(), barWidth);
}

eng::Node* createGUILayer(Props& p, const Json::Value&) {
  CGUILayer* layer = CGUILayer::create();
  if (layer) layerInput(layer, p);
  return layer;
}

// A move's end point, anchored on the visible screen.
eng::Point screenPoint(const Json::Value& position) {
  const int orientate = L::getInt(position, "Orientate");
  return ScreenHelper::GetPoint(static_cast<ScreenHelper::OrientateType>(orientate), L::getPoint(position));
}

eng::Node* createZorWindow(Props& p, const Json::Value&) {
  const int flags = (p.flag("ActSize") ? WindowShowAction_Size : 0) | (p.flag("ActFade") ? WindowShowAction_Fade : 0) |
                    (p.flag("ActMove") ? WindowShowAction_Move : 0);
  eng::Point start, end;
  if ((flags & WindowShowAction_Move) && p.has("ActStartPos") && p.has("ActEndPos")) {
    start = screenPoint(p.sub("ActStartPos"));
    end = screenPoint(p.sub("ActEndPos"));
  }
  const float seconds = p.real("ActionTime");
  if (seconds < 0) p.fail("ActionTime", "negative");
  const int type = p.ranged("WindowType", Window_Normal, Window_TipEX);
  if (!p.ok) return nullptr;
  CZorWindow* window = CZorWindow::create(type, flags, start, end, seconds);
  if (!window) return nullptr;
  window->setTouchEnabled(p.flag("TouchEnabled"));
  window->setAccelerometerEnabled(p.flag("AccelerometerEnabled"));
  return window;
}

eng::Node* createScale9Sprite(Props& p, const Json::Value&) {
  const std::string frame = p.text("Sprite");
  if (!p.ok) return nullptr;
  return missing(eng::Scale9Sprite::createWithSpriteFrameName(frame, p.rect("CapInsetRect")), p.element,
                 "no such sprite frame");
}

eng::Node* createZorDrag(Props&, const Json::Value&) { return CZorDragControl::create(); }

eng::Node* createZorTimer(Props& p, const Json::Value&) {
  const float interval = p.real("Interval", true);
  const int repeat = p.number("Repeat", true);
  const float delay = p.real("Delay", true);
  if (interval < 0) p.fail("Interval", "negative");
  if (delay < 0) p.fail("Delay", "negative");
  if (!p.ok) return nullptr;
  return ZorTimer::createZorTimer(interval, static_cast<uint32_t>(repeat), delay);
}

using Build = eng::Node* (*)(Props&, const Json::Value& element);

struct Factory {
  const char* propertyKey;  // null: the type has no property object
  Build build;              // null: the control is not in this build
};

const Factory kFactories[L::ElementType_Max] = {
    {nullptr, nullptr},                              // None
    {nullptr, createNode},                           // Node
    {"LayerProperty", createLayer},                  // Layer
    {"LayerColorProperty", createLayerColor},        // LayerColor
    {"LayerGrdientProperty", createLayerGradiend},   // LayerGradiend
    {"ScrollView", createScrollView},                // ScrollView
    {"SpriteProperty", createSprite},                // Sprite
    {"AnimationProperty", createAnimation},          // Animation
    {"EditBoxProperty", createEditBox},              // EditBox
    {"ButtonProperty", createButton},                // Button
    {"MenuProperty", createMenu},                    // Menu
    {"LabelProperty", createLabel},                  // Label
    {"PelLabelProperty", createPelLabel},            // PelLabel
    {"ListViewProperty", createListView},            // ListView
    {"ProgressBar", nullptr},                        // ProgressBar
    {"PelButtonProperty", nullptr},                  // PelButton
    {"GUILayerProperty", createGUILayer},            // GUILayer
    {"ZorWindow", createZorWindow},                  // ZorWindow
    {"Scale9SpriteProperty", createScale9Sprite},    // Scale9Sprite
    {"BmpLabelProperty", nullptr},                   // BmpLabel
    {"ZorComBox", nullptr},                          // ZorComBox
    {"ZorTabBar", nullptr},                          // ZorTabBar
    {"ZorStackedView", nullptr},                     // ZorStackedView
    {nullptr, createZorDrag},                        // ZorDrag
    {"ZorSlider", nullptr},                          // ZorSlider
    {"ZorSwitch", nullptr},                          // ZorSwitch
    {"ZorTimer", createZorTimer},                    // ZorTimer
    {"ZorSpriteBatch", nullptr},                     // ZorSpriteBatch
    {"ZorSpriteJoint", nullptr},                     // ZorSpriteJoint
};

}  // namespace

bool sizeInRange(const eng::Size& size, const char* key) {
  const bool ok = size.width >= 0 && size.height >= 0 && size.width <= kMaxExtent && size.height <= kMaxExtent;
  if (!ok) Dov::XLogError("screen element: \"%s\" %g x %g out of range", key, size.width, size.height);
  return ok;
}

eng::Node* build(CGameSchemeLoader::ElementType type, const Json::Value& element, const char* name) {
  if (type <= L::ElementType_None || type >= L::ElementType_Max) return nullptr;
  const Factory& factory = kFactories[type];
  if (!factory.build) {
    Dov::XLogError("screen element %s: the type %s is not built yet", name, L::elementTypeName(type));
    return nullptr;
  }
  const Json::Value& properties = factory.propertyKey ? L::member(element, factory.propertyKey) : element;
  if (!properties.isObject()) {
    Dov::XLogError("screen element %s: no \"%s\" object", name, factory.propertyKey);
    return nullptr;
  }
  Props props{properties, name};
  return factory.build(props, element);
}

}  // namespace schemefactory
