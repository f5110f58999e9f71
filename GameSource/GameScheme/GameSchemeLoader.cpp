/*
 * Turns a parsed JSON description into a tree of engine nodes. Loading by path takes the
 * description from the cache or parses it, then the description overload makes the screen node,
 * sizes it, requests its resources and walks the elements depth first. Each element goes from its
 * type text through the factory to its base properties, and only then to its children, because a
 * child's position is worked out from its parent's content size. The typed readers sit between the
 * JSON and the rest, so a value of the wrong type becomes a default. The description cache is the
 * only state this class keeps between loads.
 */
#include "GameSource/GameScheme/GameSchemeLoader.h"
#include <cmath>
#include <limits>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/GameScheme/GameSchemeFactories.h"
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Factory.h"
#include "support/Assert.h"
#include "support/JsonRead.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"
#include "support/StringHelper_.h"

// Reports name this file as the screens' loader, whatever the build's source path.
#define SCHEME_REPORT(function) PelAssertFailed("GameSource/GameScheme/GameSchemeLoader", function, __LINE__)

std::map<std::string, JsonDictionary> CGameSchemeLoader::m_SchemeDicts;

namespace {

// Indexed by ElementType, so the order must follow the enum entry by entry: "Sprite" stands at 6,
// the value of ElementType_Sprite. A new type needs its text at the same position here, or every
// later text maps to the wrong factory.
const char* const kTypeNames[CGameSchemeLoader::ElementType_Max] = {
    "None",       "Node",        "Layer",          "LayerColor", "LayerGradiend", "ScrollView",   "Sprite",
    "Animation",  "EditBox",     "Button",         "Menu",       "Label",         "PelLabel",     "ListView",
    "ProgressBar", "PelButton",  "GUILayer",       "ZorWindow",  "Scale9Sprite",  "BmpLabel",     "ZorComBox",
    "ZorTabBar",  "ZorStackedView", "ZorDrag",     "ZorSlider",  "ZorSwitch",     "ZorTimer",     "ZorSpriteBatch",
    "ZorSpriteJoint",
};

const char* const kInputFlags[] = {"None", "Password", "InitialCapsWord", "InitialCapsSentence",
                                   "InitialCapsAllCharacters"};
const char* const kInputModes[] = {"None", "Any", "EmailAddr", "Numeric", "PhoneNumber", "Url", "Decimal", "SingleLine"};
const char* const kReturnTypes[] = {"Default", "Done", "Send", "Search", "Go"};

// Deeper element trees are cut off: the node tree is walked recursively every frame.
constexpr int kMaxElementDepth = 64;

// The value a reader looks at, or null (reported when the holding object is missing).
const Json::Value* valueOf(const Json::Value& object, const char* key, bool wrapped, const char* reader) {
  // Only a missing holder is reported. A missing key gives null silently, so descriptions may omit
  // optional keys without filling the log.
  if (!object.isObject()) {
    SCHEME_REPORT(reader);
    return nullptr;
  }
  const Json::Value* v = jsonread::member(object, key);
  if (v && wrapped) v = jsonread::member(*v, "Value");
  return v;
}

void wrongType(const char* key, const char* expected) {
  Dov::XLogError("screen description: \"%s\" is not %s, default used", key ? key : "", expected);
}

// N is taken from the array, so a list can grow without touching the loop. For kInputModes,
// "numeric" gives 3. Result 0 is also the first entry's index, so callers cannot tell a failed
// lookup from that entry.
template <size_t N>
int listIndex(const Json::Value& object, const char* key, const char* const (&texts)[N]) {
  std::string text;
  if (!CGameSchemeLoader::getString(object, key, &text)) return 0;
  for (size_t i = 0; i < N; ++i)
    if (StringHelper::PelStricmp(text.c_str(), texts[i]) == 0) return static_cast<int>(i);
  return 0;
}

}  // namespace

// ---- readers

const Json::Value& CGameSchemeLoader::member(const Json::Value& object, const char* key) {
  const Json::Value* v = jsonread::member(object, key);
  return v ? *v : Json::Value::nullSingleton();
}

// `out` is written only on success, so a caller's preset text survives a failure. It may be null
// to test only whether the text is there.
bool CGameSchemeLoader::getString(const Json::Value& object, const char* key, std::string* out, bool wrapped) {
  const Json::Value* v = valueOf(object, key, wrapped, "getString");
  if (!v) return false;
  if (!v->isString()) {
    wrongType(key, "a text");
    return false;
  }
  if (out) *out = v->asString();
  return true;
}

// Numbers are true unless zero, and texts are true unless empty, so the text "0" reads as true. A
// missing key reads as false.
bool CGameSchemeLoader::getBoolen(const Json::Value& object, const char* key, bool wrapped) {
  const Json::Value* v = valueOf(object, key, wrapped, "getBoolen");
  if (!v) return false;
  if (v->isBool()) return v->asBool();
  if (v->isNumeric()) return v->asDouble() != 0;
  if (v->isString()) return !v->asString().empty();
  wrongType(key, "a bool");
  return false;
}

double CGameSchemeLoader::getDouble(const Json::Value& object, const char* key, bool wrapped) {
  const Json::Value* v = valueOf(object, key, wrapped, "getDouble");
  if (!v) return 0;
  if (v->isBool()) return v->asBool() ? 1 : 0;
  if (v->isNumeric() && std::isfinite(v->asDouble())) return v->asDouble();
  wrongType(key, "a number");
  return 0;
}

float CGameSchemeLoader::getFloat(const Json::Value& object, const char* key, bool wrapped) {
  const Json::Value* v = valueOf(object, key, wrapped, "getFloat");
  if (!v) return 0;
  if (v->isBool()) return v->asBool() ? 1.0f : 0.0f;
  if (v->isNumeric()) {
    const double d = v->asDouble();
    // The range is checked before the cast, because converting a double beyond the float range is
    // undefined. 1e39 is therefore logged and read as 0.
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
  }
  wrongType(key, "a float");
  return 0;
}

int CGameSchemeLoader::getInt(const Json::Value& object, const char* key, bool wrapped) {
  const Json::Value* v = valueOf(object, key, wrapped, "getInt");
  if (!v) return 0;
  if (v->isBool()) return v->asBool() ? 1 : 0;
  if (v->isNumeric()) {
    // isInt() also holds for whole reals in range; other reals are cut toward zero.
    const double d = v->asDouble();
    if (v->isInt()) return v->asInt();
    // The bounds are exclusive and one beyond the int range, so every real whose cut value fits is
    // accepted: 3.7 gives 3, -3.7 gives -3 and -2147483648.5 gives -2147483648. 3e9 falls through
    // to the log and reads as 0.
    if (v->isDouble() && d > -2147483649.0 && d < 2147483648.0) return static_cast<int>(d);
  }
  wrongType(key, "an int");
  return 0;
}

int CGameSchemeLoader::getInputFlag(const Json::Value& object, const char* key) {
  return listIndex(object, key, kInputFlags);
}
int CGameSchemeLoader::getInputMode(const Json::Value& object, const char* key) {
  return listIndex(object, key, kInputModes);
}
int CGameSchemeLoader::getReturnType(const Json::Value& object, const char* key) {
  return listIndex(object, key, kReturnTypes);
}

// Each coordinate falls back to 0 by itself, so an object holding only "x": 5 gives (5, 0).
eng::Point CGameSchemeLoader::getPoint(const Json::Value& object) {
  return eng::Point(getFloat(object, "x"), getFloat(object, "y"));
}

eng::Size CGameSchemeLoader::getSize(const Json::Value& object) {
  return eng::Size(getFloat(object, "Width"), getFloat(object, "Height"));
}

eng::Rect CGameSchemeLoader::getRect(const Json::Value& object) {
  return eng::Rect(getFloat(object, "x"), getFloat(object, "y"), getFloat(object, "Width"), getFloat(object, "Height"));
}

// Only the low 8 bits of each channel are kept, so 256 becomes 0 and -1 becomes 255, and no
// channel spills into its neighbour. Red 255, Green 128, Blue 0, Alpha 255 gives 0xFF0080FF.
// Without the colour object all four channels read as 0, alpha included.
uint32_t CGameSchemeLoader::getColor(const char* key, const Json::Value& object) {
  const Json::Value& c = member(object, key);
  const auto low = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return low(getInt(c, "Red")) | low(getInt(c, "Green")) << 8 | low(getInt(c, "Blue")) << 16 |
         low(getInt(c, "Alpha")) << 24;
}

eng::Point CGameSchemeLoader::getPosition(const Json::Value& base, eng::Node* parent) {
  const Json::Value& position = member(base, "Position");
  if (position.isNull()) return eng::Point();
  const eng::Point offset = getPoint(position);
  const int orientate = getInt(position, "Orientate");
  const eng::Size size = parent ? parent->getContentSize() : eng::Size();
  // A parent with no width or no height offers no rectangle to anchor in, so the offset is used as
  // it stands and "Orientate" has no effect.
  if (size.width == 0 || size.height == 0) return offset;
  return ScreenHelper::GetPoint(eng::Rect(0, 0, size.width, size.height),
                                static_cast<ScreenHelper::OrientateType>(orientate), offset);
}

// ---- screens and elements

CGameSchemeLoader::ElementType CGameSchemeLoader::getElementType(const char* text) {
  if (!text) return ElementType_None;
  // Starts at 1, so the text "None" is treated like an unknown type, and the element carrying it
  // is left out by loadElementAt.
  for (int i = 1; i < ElementType_Max; ++i)
    if (StringHelper::PelStricmp(text, kTypeNames[i]) == 0) return static_cast<ElementType>(i);
  return ElementType_None;
}

// Values outside the table give "None" instead of reading past its end.
const char* CGameSchemeLoader::elementTypeName(ElementType type) {
  return type >= 0 && type < ElementType_Max ? kTypeNames[type] : kTypeNames[0];
}

CGameScheme* CGameSchemeLoader::loadScheme(const char* path, eng::Node* node) {
  if (!path) return nullptr;
  auto it = m_SchemeDicts.find(path);
  if (it == m_SchemeDicts.end()) {
    JsonDictionary dictionary;
    // A failed parse returns before anything is cached, so the next call for the same path tries
    // again.
    if (!ResourcesManager::loadJSON(path, dictionary)) {
      Dov::XLogError("error :load json %s", path);
      SCHEME_REPORT("loadScheme");
      return nullptr;
    }
    it = m_SchemeDicts.emplace(path, std::move(dictionary)).first;
  }
  // Inserting into a std::map does not move existing entries, so this description stays valid even
  // if building the screen loads and caches another path.
  return loadScheme(it->second, node);
}

CGameScheme* CGameSchemeLoader::loadScheme(const Json::Value& description, eng::Node* node) {
  const Json::Value& info = member(description, "ProjectInfo");
  if (!info.isObject()) return nullptr;
  std::string name;
  if (!getString(info, "Name", &name)) {
    SCHEME_REPORT("loadScheme");
    return nullptr;
  }
  const int width = getInt(info, "Width");
  const int height = getInt(info, "Height");
  // The sides are still ints here, so the check comes before they are turned into floats. Zero
  // passes, because it has a meaning below.
  if (width < 0 || height < 0 || width > schemefactory::kMaxExtent || height > schemefactory::kMaxExtent) {
    Dov::XLogError("screen %s: size %d x %d out of range", name.c_str(), width, height);
    return nullptr;
  }

  CGameScheme* scheme = eng::createWith<CGameScheme>();
  if (!scheme) return nullptr;
  scheme->setName(name.c_str());
  scheme->setAnchorPoint(eng::Point(0.5f, 0.5f));
  scheme->ignoreAnchorPointForPosition(false);
  // Only when both sides are 0 or missing does the screen take the view size. A width of 0 with a
  // height of 600 stays 0 x 600.
  scheme->setContentSize(width == 0 && height == 0 ? ScreenHelper::viewSize()
                                                    : eng::Size(static_cast<float>(width), static_cast<float>(height)));

  const Json::Value& used = member(description, "UsedResource");
  // The keys are matched as spelled here, "Textrue" included. The lists are handled before the
  // elements, so each resource has been requested when the factories run.
  const std::pair<const char*, ResourceItemType> lists[] = {
      {"Textrue", ResourceItem_Texture}, {"SpriteFrame", ResourceItem_SpriteFrame}, {"Animation", ResourceItem_Animation}};
  for (const auto& list : lists) {
    const Json::Value& paths = member(used, list.first);
    if (paths.isNull()) continue;
    if (!paths.isArray()) {
      wrongType(list.first, "an array");
      continue;
    }
    for (Json::ArrayIndex i = 0; i < paths.size(); ++i) {
      if (paths[i].isString())
        scheme->LoadResource(paths[i].asCString(), list.second);
      else
        wrongType(list.first, "a list of texts");
    }
  }

  const Json::Value& elements = member(description, "Elements");
  if (!elements.isNull() && !elements.isArray()) wrongType("Elements", "an array");
  if (elements.isArray()) {
    // A failed element is reported and skipped, and the screen is still returned with the others.
    // A null `node` makes createElement attach top-level elements to the screen itself.
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i)
      if (!loadElementAt(scheme, elements[i], node, 0)) SCHEME_REPORT("loadScheme");
  }
  return scheme;
}

// Starts counting depth at 0 again, whatever the depth of `parent`, so the nesting limit covers
// only the subtree added by this call.
bool CGameSchemeLoader::LoadElement(CGameScheme* scheme, const Json::Value& element, eng::Node* parent) {
  return loadElementAt(scheme, element, parent, 0);
}

bool CGameSchemeLoader::loadElementAt(CGameScheme* scheme, const Json::Value& element, eng::Node* parent,
                                      int depth) {
  if (!scheme || !element.isObject()) return false;
  // Top-level elements have depth 0, so depths 0 to 63 are built and an element at depth 64 is
  // dropped with everything below it.
  if (depth >= kMaxElementDepth) {
    Dov::XLogError("screen %s: elements nested deeper than %d are left out", scheme->getName(), kMaxElementDepth);
    return false;
  }
  std::string name, typeText;
  if (!getString(element, "Name", &name) || !getString(element, "Type", &typeText)) return false;
  const ElementType type = getElementType(typeText.c_str());
  if (type == ElementType_None) {
    Dov::XLogError("screen %s: element %s has the unknown type %s", scheme->getName(), name.c_str(), typeText.c_str());
    return false;
  }
  eng::Node* node = createElement(scheme, name.c_str(), type, parent, element);
  if (!node) return false;

  const Json::Value& children = member(element, "ChildElements");
  if (!children.isNull() && !children.isArray()) wrongType("ChildElements", "an array");
  // Children come after their parent has been placed and sized, since getPosition reads the
  // parent's content size. A failing child is reported but does not make its parent fail.
  if (children.isArray()) {
    for (Json::ArrayIndex i = 0; i < children.size(); ++i)
      if (!loadElementAt(scheme, children[i], node, depth + 1)) SCHEME_REPORT("LoadElement");
  }
  return true;
}

// `scheme` must not be null here; loadElementAt checks it first. When the factory gives no node,
// the name is not passed to the screen at all.
eng::Node* CGameSchemeLoader::createElement(CGameScheme* scheme, const char* name, ElementType type,
                                            eng::Node* parent, const Json::Value& element) {
  eng::Node* node = schemefactory::build(type, element, name);
  if (!node) return nullptr;
  // A node that cannot be placed is never attached, and its name is passed to the screen with null
  // instead of a node.
  if (!initBaseElement(type, node, parent ? parent : scheme, element)) {
    scheme->addElement(name, nullptr);
    return nullptr;  // the pending release disposes of the node
  }
  scheme->addElement(name, node);
  return node;
}

bool CGameSchemeLoader::initBaseElement(ElementType type, eng::Node* node, eng::Node* parent,
                                        const Json::Value& element) {
  if (!node || !parent) return false;
  // A menu takes nothing from "BaseProperty": it sits at the parent's origin with z-order 0 and
  // tag -1, so its children are placed as if directly in the parent.
  if (type == ElementType_Menu) {
    node->setPosition(eng::Point());
    parent->addChild(node, 0, -1);
    return true;
  }
  const Json::Value& base = member(element, "BaseProperty");
  node->setPosition(getPosition(base, parent));

  const Json::Value& contentSize = member(base, "ContentSize");
  const Json::Value& anchor = member(base, "AnchorPoint");
  // Both objects are required for list views too, although their contents are not applied to that
  // type below.
  if (!contentSize.isObject() || !anchor.isObject()) {
    Dov::XLogError("screen element without \"ContentSize\" or \"AnchorPoint\" left out");
    return false;
  }
  if (type != ElementType_ListView) {
    const bool fullScreen = getBoolen(base, "FullScreen");
    // Full screen overrides the position set above, as well as "ContentSize" and "AnchorPoint",
    // which must still be present.
    if (fullScreen) {
      node->setContentSize(ScreenHelper::viewSize());
      node->setAnchorPoint(eng::Point());
      node->ignoreAnchorPointForPosition(true);
      node->setPosition(eng::Point());
    } else {
      // With "AutoSize" the node keeps the size it got from its factory. Otherwise a size out of
      // range rejects the element before it is attached.
      if (!getBoolen(contentSize, "AutoSize")) {
        const eng::Size size = getSize(contentSize);
        if (!schemefactory::sizeInRange(size, "ContentSize")) return false;
        node->setContentSize(size);
      }
      node->setAnchorPoint(getPoint(anchor));
      node->ignoreAnchorPointForPosition(getBoolen(anchor, "Ignore"));
    }
  }
  // Attaching follows the last check that can fail, so a rejected element never appears under the
  // parent.
  parent->addChild(node, getInt(base, "ZOrder"), getInt(base, "Tag"));
  // A missing "Visible" reads as false, so an element is hidden unless its description says
  // otherwise.
  node->setVisible(getBoolen(base, "Visible"));
  return true;
}
