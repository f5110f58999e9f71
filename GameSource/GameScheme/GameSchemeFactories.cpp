/*
 * Builds the node for one element of a JSON screen description. build looks up the element type in
 * a table, finds the property object that belongs to it and passes both to the matching factory. A
 * factory reads its properties through Props, which logs each bad value and remembers that
 * something failed, and creates the control only if nothing did. The result is a node or null, and
 * null means that the element is left out while the reason is in the log. Sizes that live in the
 * shared base properties are read from the element itself.
 */
#include "GameSource/GameScheme/GameSchemeFactories.h"
#include <string>
#include "GameUI/GUILayer.h"
#include "GameUI/ProgressBar.h"
#include "GameUI/ZorButton.h"
#include "GameUI/ZorComboBox.h"
#include "GameUI/ZorSlider.h"
#include "GameUI/ZorSpriteBatch.h"
#include "GameUI/ZorSpriteJoint.h"
#include "GameUI/ZorStackedView.h"
#include "GameUI/ZorSwitch.h"
#include "GameUI/ZorTabBar.h"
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
#include "pelFont/LabelPelBFont.h"
#include "pelFont/LabelPelFont.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"

namespace schemefactory {

namespace {

using L = CGameSchemeLoader;

// Inclusive limits for values from a description: font sizes go up to 512, cells in one line of a
// list view up to 1024.
constexpr int kMaxFontSize = 512;
constexpr int kMaxCount = 1024;

// One property object being read: required texts and range checks clear `ok` (logged once
// per key), so a factory reads everything and then builds only when ok.
struct Props {
  // A reference, so the JSON has to outlive this object. build makes one for the length of a
  // single factory call.
  const Json::Value& object;
  const char* element;
  // Once cleared it is never set again, so a single test after all the reads covers every one of
  // them.
  bool ok = true;

  const Json::Value& sub(const char* key) const { return L::member(object, key); }
  // A key written with a JSON null counts as absent.
  bool has(const char* key) const { return !sub(key).isNull(); }
  // Only marks the failure and returns; the factory goes on reading, so one run can log several
  // bad keys of the same element.
  void fail(const char* key, const char* why) {
    Dov::XLogError("screen element %s: \"%s\" %s, element left out", element, key, why);
    ok = false;
  }
  // Returns an empty text on failure. With `in` the key is looked up in that nested object, while
  // the log line still names the element.
  std::string text(const char* key, const Json::Value* in = nullptr) {
    std::string out;
    if (!L::getString(in ? *in : object, key, &out)) fail(key, "missing or not a text");
    return out;
  }
  // This read and the ones for real, number, point, rect and color never clear ok. A factory that
  // insists on such a key has to ask has() and call fail() itself.
  bool flag(const char* key) const { return L::getBoolen(object, key); }
  // The wrapped switch goes straight to the loader's getters, here and in number(); only the timer
  // sets it.
  float real(const char* key, bool wrapped = false) const { return L::getFloat(object, key, wrapped); }
  int number(const char* key, bool wrapped = false) const { return L::getInt(object, key, wrapped); }
  // Returns the lower limit on failure, so the caller holds a usable value while it reads on. A
  // FontSize of 600 with limits 1 and 512 is logged, clears ok and comes back as 1.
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
    // sizeInRange writes its own log line, so ok is cleared directly; going through fail would log
    // the same key twice.
    if (!sizeInRange(s, key)) ok = false;
    return s;
  }
  eng::Point point(const char* key) const { return L::getPoint(sub(key)); }
  eng::Rect rect(const char* key) const { return L::getRect(sub(key)); }
  uint32_t color(const char* key) const { return L::getColor(key, object); }
};

// Red is in the lowest byte, then green, then blue. 0x80FF0010 gives red 16, green 0 and blue 255,
// and the top byte is dropped.
eng::Color3B rgb(uint32_t c) { return eng::Color3B(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Same order with the top byte as alpha: 0x80FF0010 gets alpha 128.
eng::Color4B rgba(uint32_t c) { return eng::Color4B(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24); }

// "ContentSize" of the element's "BaseProperty", for the factories that size their node.
eng::Size contentSize(const Json::Value& element) {
  // Starts from the element because "BaseProperty" lies beside the type's own property object, not
  // in it. The result is unchecked, so each caller passes it to sizeInRange before using it.
  return L::getSize(L::member(L::member(element, "BaseProperty"), "ContentSize"));
}

// Passes the pointer through unchanged and logs when it is null, so a creation call can be wrapped
// in place and its result returned or tested as usual.
template <class T>
T* missing(T* made, const char* element, const char* what) {
  if (!made) Dov::XLogError("screen element %s: %s, element left out", element, what);
  return made;
}

// Shared by the plain, colour and GUI layers, so the two keys are read alike in all of them.
void layerInput(eng::Layer* layer, Props& p) {
  layer->setTouchEnabled(p.flag("TouchEnabled"));
  layer->setAccelerometerEnabled(p.flag("AccelerometerEnabled"));
}

// Needs nothing from the description, which is why its table row has no property key.
eng::Node* createNode(Props&, const Json::Value&) { return eng::Node::create(); }

eng::Node* createLayer(Props& p, const Json::Value&) {
  eng::Layer* layer = eng::Layer::create();
  if (layer) layerInput(layer, p);
  return layer;
}

eng::Node* createLayerColor(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  // The colour layer takes its size on creation, so a bad one has to stop the element before that.
  if (!sizeInRange(size, "ContentSize")) return nullptr;
  eng::LayerColor* layer = eng::LayerColor::create(rgba(p.color("Color")), size.width, size.height);
  if (layer) layerInput(layer, p);
  return layer;
}

eng::Node* createLayerGradiend(Props& p, const Json::Value&) {
  // Without a "Vector" the default point is handed over as the direction.
  const eng::Point vector = p.has("Vector") ? p.point("Vector") : eng::Point();
  return eng::LayerGradient::create(rgba(p.color("StartColor")), rgba(p.color("EndColor")), vector);
}

eng::Node* createScrollView(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  // -1 is a valid value here, so the range starts below zero.
  const int direction = p.ranged("ScrollViewDirection", -1, 2);
  // The size is tested last: if a property has already failed, the element is lost anyway and the
  // size is not looked at.
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  eng::ScrollView* view = eng::ScrollView::create(size, nullptr);
  if (!view) return nullptr;
  view->setDirection(static_cast<eng::ScrollViewDirection>(direction));
  view->setClippingToBounds(p.flag("ClipsToBounds"));
  view->setBounceable(p.flag("Bounds"));
  return view;
}

// The same text is either a frame name or an image file, depending on the flag. An image goes
// through the texture cache first; if it cannot be loaded the result is null, which the caller
// logs.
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
  // The animation must already be in the cache under this name; nothing is loaded here.
  eng::Animation* animation = missing(eng::AnimationCache::shared()->animationByName(name), p.element, "no such animation");
  if (!animation) return nullptr;
  // The sprite is created without a picture, and the endlessly repeated action supplies its
  // frames.
  eng::Sprite* sprite = eng::Sprite::create();
  if (sprite) sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
  return sprite;
}

eng::Node* createEditBox(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  const std::string background = p.text("Backgroud");
  const std::string text = p.text("Text");
  const std::string placeholder = p.text("Placeholder");
  // These three results are dropped on purpose: the calls only make the keys required. The values
  // are read again further down by the loader functions that turn the texts into engine constants.
  p.text("InputFlag");
  p.text("InputMode");
  p.text("ReturnType");
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  eng::Scale9Sprite* frame =
      missing(eng::Scale9Sprite::createWithSpriteFrameName(background), p.element, "no such background frame");
  // The frame is made before the box, so a missing background ends the element before an edit box
  // exists.
  if (!frame) return nullptr;
  eng::EditBox* box = eng::EditBox::create(size, frame);
  if (!box) return nullptr;
  const int maxLength = p.number("MaxLenght");
  // -1 leaves the box's own limit as it is; any other number is passed on.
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
  // All three names are required, even if two states are meant to look the same; the description
  // then repeats the name.
  if (!p.ok) return nullptr;
  eng::Sprite* images[3] = {eng::Sprite::createWithSpriteFrameName(normal), eng::Sprite::createWithSpriteFrameName(selected),
                            eng::Sprite::createWithSpriteFrameName(disabled)};
  // The sprites are tested in the order normal, selected, disabled, and the first one missing logs
  // and ends the element.
  for (eng::Sprite* image : images)
    if (!missing(image, p.element, "no such button frame")) return nullptr;
  return eng::MenuItemSprite::create(images[0], images[1], images[2]);
}

eng::Node* createMenu(Props& p, const Json::Value&) {
  eng::Menu* menu = eng::Menu::create();
  if (!menu) return nullptr;
  // None of these reads can clear ok, so there is no test before the menu is returned.
  menu->setMenuAlignment(p.number("Alignment"));
  menu->setPadding(p.real("Padding"));
  menu->setCutIndex(p.number("CutIndex"));
  return menu;
}

// "TextAlignment": {"Vertical", "Horizontal"}, both 0 to 2.
bool alignment(Props& p, int* horizontal, int* vertical) {
  // Checked as an object first, because the two ranged reads below look their keys up inside it.
  const Json::Value& a = p.sub("TextAlignment");
  if (!a.isObject()) {
    p.fail("TextAlignment", "missing or not an object");
    return false;
  }
  *horizontal = p.ranged("Horizontal", 0, 2, &a);
  *vertical = p.ranged("Vertical", 0, 2, &a);
  // Gives the state of the whole element, not just of the alignment: if "Text" failed earlier this
  // is false even with two good numbers.
  return p.ok;
}

eng::Node* createLabel(Props& p, const Json::Value&) {
  const std::string text = p.text("Text");
  const std::string font = p.text("Font");
  const int fontSize = p.ranged("FontSize", 1, kMaxFontSize);
  const eng::Size dimensions = p.size("Dimensions");
  int horizontal = 0, vertical = 0;
  // alignment comes first in the condition, so it runs even when ok is already false and its bad
  // keys are logged along with the others.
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
  // Unlike the checks above, this failure depends on the font itself: the name was a proper text,
  // but no label could be made from it.
  LabelPelFont* label = missing(LabelPelFont::Create(font.c_str()), p.element, "no such font");
  if (!label) return nullptr;
  // Create hands over a reference of its own. The pool takes it here, so the returned label needs
  // no release, like the nodes of the other factories.
  eng::autoreleased(label);
  label->SetFontSize(fontSize);
  label->setTextAlignment(horizontal, vertical);
  label->setWarppedEnabled(p.flag("Warpped"));
  label->setClippingToBounds(p.flag("ClippingToBounds"));
  label->SetTextColor(rgb(p.color("TextColor")));
  const uint32_t stroker = p.color("StrokerColor");
  // Alpha only switches the outline on or off, since rgb drops it. 0x00FFFFFF turns it off, while
  // 0xFF0000FF gives a red one.
  if (stroker >> 24 == 0) {
    label->setStrokerEnabled(false);
  } else {
    label->SetStrokerColor(rgb(stroker));
  }
  label->setTouchEnabled(false);
  // Both sides must be set for a limit: 200 x 0 sets no maximum size.
  if (maxSize.width != 0 && maxSize.height != 0) {
    // This flag sits inside "ContentSize" of the base properties, not among the label's own
    // properties.
    const bool autoSize = L::getBoolen(L::member(L::member(element, "BaseProperty"), "ContentSize"), "AutoSize");
    label->setMaxSize(maxSize, autoSize);
  }
  // The text goes in last, when the font size, alignment, wrapping and limits that shape it are in
  // place.
  label->SetText(text.c_str());
  return label;
}

eng::Node* createListView(Props& p, const Json::Value& element) {
  const eng::Size size = contentSize(element);
  // size() only checks the range, so an absent cell size has to be failed here by name.
  if (!p.has("NodeSize")) p.fail("NodeSize", "missing");
  const eng::Size cell = p.size("NodeSize");
  const std::string background = p.text("Background");
  const std::string bar = p.text("ScrollBar");
  const int barWidth = p.ranged("ScrollBarWidth", 0, kMaxExtent);
  const int perLine = p.ranged("OneLineCount", 0, kMaxCount);
  const int type = p.ranged("Type", ListViewTypeHorizontal, ListViewTypeDirectionVertical);
  // The background and bar names are only required to be texts; what they refer to is not looked
  // up here.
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
  // One object holds both parts: "Orientate" chooses the reference place on the screen, and the
  // coordinates beside it are handed over with it.
  const int orientate = L::getInt(position, "Orientate");
  return ScreenHelper::GetPoint(static_cast<ScreenHelper::OrientateType>(orientate), L::getPoint(position));
}

eng::Node* createZorWindow(Props& p, const Json::Value&) {
  // Each switch adds its own bit, so the effects combine: "ActSize" with "ActMove" gives Size |
  // Move, and none of them gives 0.
  const int flags = (p.flag("ActSize") ? WindowShowAction_Size : 0) | (p.flag("ActFade") ? WindowShowAction_Fade : 0) |
                    (p.flag("ActMove") ? WindowShowAction_Move : 0);
  eng::Point start, end;
  // The points are read only for a moving window that has both of them. With just one present,
  // start and end both keep their default.
  if ((flags & WindowShowAction_Move) && p.has("ActStartPos") && p.has("ActEndPos")) {
    start = screenPoint(p.sub("ActStartPos"));
    end = screenPoint(p.sub("ActEndPos"));
  }
  const float seconds = p.real("ActionTime");
  // 0 is accepted; only a negative time leaves the window out.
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
  // The inset rectangle is optional and goes to the sprite as the loader reads it, while the frame
  // name is required.
  return missing(eng::Scale9Sprite::createWithSpriteFrameName(frame, p.rect("CapInsetRect")), p.element,
                 "no such sprite frame");
}

// Like the plain node it takes no properties, so its row has no key either.
eng::Node* createZorDrag(Props&, const Json::Value&) { return CZorDragControl::create(); }

eng::Node* createZorTimer(Props& p, const Json::Value&) {
  const float interval = p.real("Interval", true);
  const int repeat = p.number("Repeat", true);
  const float delay = p.real("Delay", true);
  // Interval and delay may be 0 but not negative. "Repeat" has no such check because its sign is
  // dealt with by the cast below.
  if (interval < 0) p.fail("Interval", "negative");
  if (delay < 0) p.fail("Delay", "negative");
  if (!p.ok) return nullptr;
  // The cast turns a negative "Repeat" into a very large count: -1 becomes 4294967295.
  return ZorTimer::createZorTimer(interval, static_cast<uint32_t>(repeat), delay);
}

// The kit's composite controls: panel and picture sizes default to 100 x 100.
eng::Size panelSize(const Json::Value& element) {
  const Json::Value& size = L::member(L::member(element, "BaseProperty"), "ContentSize");
  // The default applies only when there is no size object. One that is present is used as read,
  // and the callers check its range.
  return size.isObject() ? L::getSize(size) : eng::Size(100, 100);
}

eng::Node* createStackedView(Props& p, const Json::Value&) {
  const std::string background = p.text("BackGround");
  const eng::Size size = p.size("FrameSize");
  const int mode = p.ranged("Type", MovePageType_None, MovePageType_V);
  // Unlike the sprite batch and joint, this control has its own "FrameSize", so the base
  // properties play no part.
  if (!p.ok) return nullptr;
  return CZorStackedView::create(mode, background.c_str(), size);
}

eng::Node* createZorSlider(Props& p, const Json::Value&) {
  const std::string background = p.text("BackGroundSprite");
  const std::string progress = p.text("ProgressSprite");
  const std::string thumb = p.text("ThumbSprite");
  if (!p.ok) return nullptr;
  // All three frames are handed over in one call, so the log tells that one is missing but not
  // which.
  CZorSlider* slider = missing(CZorSlider::createWithSpriteFrameName(background.c_str(), progress.c_str(), thumb.c_str()),
                               p.element, "no such slider frame");
  if (!slider) return nullptr;
  // Settings are applied only to a finished slider. The limits and offsets are optional reads and
  // cannot leave the element out any more.
  slider->setEnabled(p.flag("Enable"));
  slider->setMinimumValue(p.real("MinimumValue"));
  slider->setMaximumValue(p.real("MaximumValue"));
  slider->setLeftOffset(p.real("LeftOffset"));
  slider->setRightOffset(p.real("RightOffset"));
  slider->setTouchPriority(-5);
  return slider;
}

eng::Node* createZorSwitch(Props& p, const Json::Value&) {
  const std::string background = p.text("BackGroundSprite");
  const std::string thumb = p.text("ThumbSprite");
  if (!p.ok) return nullptr;
  // Works as for the slider: both frames are resolved in one call, and a null result is logged
  // once for the pair.
  CZorSwitch* button =
      missing(CZorSwitch::createWithSpriteFrameName(background.c_str(), thumb.c_str()), p.element, "no such switch frame");
  if (!button) return nullptr;
  button->setEnabled(p.flag("Enable"));
  button->setOnSide(p.flag("OnIsRightSide"));
  button->setLeftOffset(p.real("LeftOffset"));
  button->setRightOffset(p.real("RightOffset"));
  return button;
}

eng::Node* createZorSpriteBatch(Props& p, const Json::Value& element) {
  const int type = p.ranged("BatchType", ZorSpriteBatch_List, ZorSpriteBatch_Pos);
  const int kind = p.ranged("BatchChildType", ZorSpriteBatchChild_Nor, ZorSpriteBatchChild_9Sprite);
  const std::string picture = p.text("SpriteName");
  const eng::Size cell = p.size("CellSize");
  // Only the table type reads an offset; the others get (-1, -1) in its place.
  const eng::Point offset = type == ZorSpriteBatch_Table ? p.point("TableOffset") : eng::Point(-1, -1);
  // Piece size and insets belong to nine-part children. For other kinds the keys are not read, so
  // a bad "SpriteSize" there does no harm to the element.
  const eng::Size piece = kind == ZorSpriteBatchChild_9Sprite ? p.size("SpriteSize") : eng::Size();
  const eng::Rect insets = kind == ZorSpriteBatchChild_9Sprite ? p.rect("CapInsets") : eng::Rect();
  const eng::Size size = panelSize(element);
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  ZorSpriteBatch* batch = ZorSpriteBatch::create(size, cell);
  if (!batch) return nullptr;
  // The type and offset are set before the size is calculated, and the picture comes after both.
  // Keep this order when adding a step.
  batch->SetTyped(static_cast<uint8_t>(type), static_cast<uint8_t>(kind), offset);
  batch->CalculateSize();
  // CreateSpriteBatch answers with a bool, so it is turned into the batch or null to go through
  // the usual log helper.
  if (!missing(batch->CreateSpriteBatch(p.flag("IsTexture"), picture.c_str()) ? batch : nullptr, p.element,
               "no such picture"))
    return nullptr;
  // Reached only with a working picture; it puts a first cell into the batch, with the default
  // point as its position.
  batch->AddCell(piece, insets, eng::Point());
  return batch;
}

eng::Node* createZorSpriteJoint(Props& p, const Json::Value& element) {
  const int type = p.ranged("SpriteType", ZorSpriteType2H, ZorSpriteType9);
  const std::string frame = p.text("SpriteName");
  // Insets are read for the nine-part type alone; the other types get an empty rectangle.
  const eng::Rect insets = type == ZorSpriteType9 ? p.rect("CapInsets") : eng::Rect();
  const eng::Size size = panelSize(element);
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  return missing(ZorSpriteJoint::create(static_cast<uint8_t>(type), frame.c_str(), size, insets), p.element,
                 "no such sprite frame");
}

eng::Node* createBmpLabel(Props& p, const Json::Value&) {
  const std::string text = p.text("Text");
  const std::string font = p.text("FontFilePath");
  const eng::Size maxSize = p.size("MaxSize");
  int horizontal = 0, vertical = 0;
  if (!alignment(p, &horizontal, &vertical) || !p.ok) return nullptr;
  // Here "AutoSize" is one of the label's own properties, whereas createPelLabel finds it in the
  // base properties.
  return missing(LabelPelBFont::create(text.c_str(), font.c_str(), horizontal, vertical, p.flag("Warpped"), maxSize,
                                       p.flag("AutoSize")),
                 p.element, "no such bitmap font");
}
eng::Node* createProgressBar(Props& p, const Json::Value&) {
  const std::string image = p.text("Image");
  const std::string background = p.text("Backgroud");
  const int type = p.ranged("Type", 0, 1);
  // point() cannot report an absent key, so the required midpoint is tested by hand before it is
  // read.
  if (!p.has("Midpoint")) p.fail("Midpoint", "missing");
  const eng::Point midpoint = p.point("Midpoint");
  if (!p.ok) return nullptr;
  CProgressBar* bar = CProgressBar::create(image.c_str(), background.c_str(), p.flag("BGDown"));
  if (!bar) return nullptr;
  bar->setType(type);
  bar->setPercentage(p.real("Percentage"));
  bar->setReverseProgress(p.flag("Reverse"));
  bar->setMidpoint(midpoint);
  return bar;
}

// One state object of a counter button; false (logged) when it cannot be set.
bool buttonState(CZorButton* button, int state, Props& p, const Json::Value& s) {
  // Read before the type is known, so every state object needs a "Frame" text, whatever its type.
  const std::string frame = p.text("Frame", &s);
  const int type = L::getInt(s, "Type");
  if (!p.ok) return false;
  switch (type) {
    case ButtonStateType_Label:
    case ButtonStateType_PelLabel: {
      const std::string font = p.text("Font", &s);
      const std::string text = p.text("Text", &s);
      // The nested object is passed along, so the size comes from this state and not from the
      // button's own properties.
      const int size = p.ranged("FontSize", 1, kMaxFontSize, &s);
      if (!p.ok) return false;
      const eng::Color3B color = rgb(L::getColor("Color", s));
      if (type == ButtonStateType_Label) return button->SetStateLabel(state, frame.c_str(), font.c_str(), size, text.c_str(), color);
      // Same call as for the plain label, with an outline colour added.
      return button->SetStatePelLabel(state, frame.c_str(), font.c_str(), size, text.c_str(), color,
                                      rgb(L::getColor("ColorStroker", s)));
    }
    case ButtonStateType_BmpLabel: {
      const std::string font = p.text("Font", &s);
      const std::string text = p.text("Text", &s);
      if (!p.ok) return false;
      // This font type takes neither a size nor a colour, so those keys are not required.
      return button->SetStateBmpLabel(state, frame.c_str(), font.c_str(), text.c_str());
    }
    case ButtonStateType_Sprite:
      return button->SetStateSprite(state, frame.c_str());
    default:
      // A type that matches none of the cases sets nothing and still counts as success, so the
      // button keeps its other states.
      return true;
  }
}

eng::Node* createPelButton(Props& p, const Json::Value& element) {
  const std::string background = p.text("BackGround");
  // Optional: without the key the default size stands in, and the content size may be used further
  // down.
  const eng::Size frameSize = p.has("FramSize") ? p.size("FramSize") : eng::Size();
  const bool counter = p.flag("IsUsedNumber");
  // The counter's frame is required only when the counter is switched on; otherwise the key is not
  // looked at.
  const std::string counterFrame = counter ? p.text("NumberFrame") : std::string();
  const eng::Point counterAt = p.has("NumberPos") ? p.point("NumberPos") : eng::Point();
  const eng::Size size = contentSize(element);
  if (!p.ok || !sizeInRange(size, "ContentSize")) return nullptr;
  // Both sides must be set. 120 x 0 counts as unframed, and the button is then sized in another
  // way.
  const bool framed = frameSize.width != 0 && frameSize.height != 0;
  CZorButton* button = nullptr;
  if (background.empty()) {
    // The button takes its size from its background: an unsized one leaves no hit box.
    const eng::Size s = framed ? frameSize : size;
    eng::Node* empty = eng::Node::create();
    empty->setContentSize(s);
    button = CZorButton::create(empty, s);
  } else {
    // With a background picture the content size is not used: the button gets the frame size or is
    // created from the picture alone.
    button = framed ? CZorButton::create(background.c_str(), frameSize) : CZorButton::create(background.c_str());
  }
  if (!missing(button, p.element, "no such background frame")) return nullptr;
  if (counter) button->SetCounter(counterFrame.c_str(), counterAt, 0);
  button->EnableCheckBox(p.flag("IsCheckBtn"));
  button->EnableZoomTouchDown(p.flag("IsZoomBtn"));
  // The position in this list is the state number given to the button, so the order is fixed:
  // "Normal" is 0 and "Select" is 3.
  const char* const states[] = {"Normal", "Down", "Disable", "Select"};
  for (int i = 0; i < 4; ++i) {
    const Json::Value& s = p.sub(states[i]);
    // States are optional, and an absent one is skipped. One that is present but not an object
    // leaves out the whole button.
    if (s.isNull()) continue;
    if (!s.isObject()) {
      p.fail(states[i], "not an object");
      return nullptr;
    }
    // Two kinds of failure are told apart. A bad property has cleared ok and drops the button; if
    // only the button's own setter refused, ok still stands and the button is kept without that
    // state.
    if (!buttonState(button, i, p, s) && !p.ok) return nullptr;
  }
  return button;
}

eng::Node* createComBox(Props& p, const Json::Value&) {
  // The index of a key is its index in v, which the create call below relies on. The keys must
  // match the description letter for letter, or the text counts as missing.
  const char* const keys[] = {"BackGround", "ButtonNormal", "ButtonDisable", "TableBG", "SrollBaBG", "Select", "FontName"};
  std::string v[7];
  for (int i = 0; i < 7; ++i) v[i] = p.text(keys[i]);
  const eng::Size size = p.size("Size");
  const int fontSize = p.ranged("FontSize", 1, kMaxFontSize);
  // All seven texts, the size and the font size have been read by now, so one pass logs every
  // problem.
  if (!p.ok) return nullptr;
  return CZorComboBox::create(v[0].c_str(), size, v[1].c_str(), v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str(),
                              v[6].c_str(), fontSize);
}
eng::Node* createTabBar(Props& p, const Json::Value&) {
  // Same scheme as the combo box: a key moved in this list also moves its text to another argument
  // of the create call.
  const char* const keys[] = {"BackGround", "StateNormal", "StateSelect", "StateDisable", "FontFilePath", "LeftBar", "RightBar"};
  std::string v[7];
  for (int i = 0; i < 7; ++i) v[i] = p.text(keys[i]);
  const eng::Size bar = p.size("FrameSize");
  const eng::Size tab = p.size("ItemSize");
  // "Type" is read after this test, inside the call, and is passed on without a range check.
  if (!p.ok) return nullptr;
  return CZorTabBar::create(bar, tab, p.number("Type"), v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(),
                            v[4].c_str(), v[5].c_str(), v[6].c_str());
}

using Build = eng::Node* (*)(Props&, const Json::Value& element);

// One row of the table below. With a key, the factory gets that sub-object of the element as its
// properties; without one it gets the element itself.
struct Factory {
  const char* propertyKey;  // null: the type has no property object
  Build build;              // null: the control is not in this build
};

// Indexed directly by element type, so the rows have to follow the enum's order; a row put in the
// wrong place shifts every type after it. Rows left off the end would be filled with nulls and
// treated as controls that cannot be built.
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
    {"ProgressBar", createProgressBar},                        // ProgressBar
    {"PelButtonProperty", createPelButton},                  // PelButton
    {"GUILayerProperty", createGUILayer},            // GUILayer
    {"ZorWindow", createZorWindow},                  // ZorWindow
    {"Scale9SpriteProperty", createScale9Sprite},    // Scale9Sprite
    {"BmpLabelProperty", createBmpLabel},                   // BmpLabel
    {"ZorComBox", createComBox},                          // ZorComBox
    {"ZorTabBar", createTabBar},                          // ZorTabBar
    {"ZorStackedView", createStackedView},                     // ZorStackedView
    {nullptr, createZorDrag},                        // ZorDrag
    {"ZorSlider", createZorSlider},                          // ZorSlider
    {"ZorSwitch", createZorSwitch},                          // ZorSwitch
    {"ZorTimer", createZorTimer},                    // ZorTimer
    {"ZorSpriteBatch", createZorSpriteBatch},                     // ZorSpriteBatch
    {"ZorSpriteJoint", createZorSpriteJoint},                     // ZorSpriteJoint
};

}  // namespace

bool sizeInRange(const eng::Size& size, const char* key) {
  // 0 and kMaxExtent themselves pass. A width that is not a number fails as well, because each
  // comparison with it is false.
  const bool ok = size.width >= 0 && size.height >= 0 && size.width <= kMaxExtent && size.height <= kMaxExtent;
  if (!ok) Dov::XLogError("screen element: \"%s\" %g x %g out of range", key, size.width, size.height);
  return ok;
}

eng::Node* build(CGameSchemeLoader::ElementType type, const Json::Value& element, const char* name) {
  // Keeps the index inside the table. None and values past the end give null without a log line.
  if (type <= L::ElementType_None || type >= L::ElementType_Max) return nullptr;
  const Factory& factory = kFactories[type];
  // Catches a type that is known to the loader but has no factory, so the log names the type and
  // the element.
  if (!factory.build) {
    Dov::XLogError("screen element %s: the type %s is not built yet", name, L::elementTypeName(type));
    return nullptr;
  }
  const Json::Value& properties = factory.propertyKey ? L::member(element, factory.propertyKey) : element;
  if (!properties.isObject()) {
    Dov::XLogError("screen element %s: no \"%s\" object", name, factory.propertyKey);
    return nullptr;
  }
  // The element goes along with its properties because several factories also need the base
  // properties beside them.
  Props props{properties, name};
  return factory.build(props, element);
}

}  // namespace schemefactory
