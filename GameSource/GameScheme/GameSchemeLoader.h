// Builds screens from their JSON descriptions: a header with the screen's name and design
// size, the resources the screen needs, and a tree of typed elements, each built by the
// factory of its type and then placed, sized and attached with its base properties.
//
// Descriptions come from the bundle and the download overlay, so every value is read through
// the typed readers below: a value of the wrong JSON type counts as absent (logged, default
// used), a missing required text or an out-of-range number skips its element (logged), and
// nothing here throws. Parsed descriptions are cached by path for the whole run.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "engine/Geometry.h"
#include "support/JsonDictionary.h"

class CGameScheme;
namespace eng {
class Node;
}


class CGameSchemeLoader {
public:
  // The value is the position in the format's type list (the text markup has its own kinds).
  enum ElementType {
    ElementType_None = 0,
    ElementType_Node,
    ElementType_Layer,
    ElementType_LayerColor,
    ElementType_LayerGradiend,
    ElementType_ScrollView,
    ElementType_Sprite,
    ElementType_Animation,
    ElementType_EditBox,
    ElementType_Button,
    ElementType_Menu,
    ElementType_Label,
    ElementType_PelLabel,
    ElementType_ListView,
    ElementType_ProgressBar,
    ElementType_PelButton,
    ElementType_GUILayer,
    ElementType_ZorWindow,
    ElementType_Scale9Sprite,
    ElementType_BmpLabel,
    ElementType_ZorComBox,
    ElementType_ZorTabBar,
    ElementType_ZorStackedView,
    ElementType_ZorDrag,
    ElementType_ZorSlider,
    ElementType_ZorSwitch,
    ElementType_ZorTimer,
    ElementType_ZorSpriteBatch,
    ElementType_ZorSpriteJoint,
    ElementType_Max,
  };

  // A new screen (pending release) or null. `node`, when given, becomes the parent of the
  // top-level elements instead of the screen.
  static CGameScheme* loadScheme(const char* path, eng::Node* node);
  static CGameScheme* loadScheme(const Json::Value& description, eng::Node* node);

  static bool LoadElement(CGameScheme* scheme, const Json::Value& element, eng::Node* parent);
  static eng::Node* createElement(CGameScheme* scheme, const char* name, ElementType type, eng::Node* parent,
                                  const Json::Value& element);
  static bool initBaseElement(ElementType type, eng::Node* node, eng::Node* parent, const Json::Value& element);
  static ElementType getElementType(const char* text);
  static const char* elementTypeName(ElementType type);

  // The readers. Each takes the object that should hold the key; a missing object (or one that
  // is not an object) is reported and reads as the default, a value of the wrong type is
  // logged and reads as the default. `wrapped` reads object[key]["Value"].
  static bool getString(const Json::Value& object, const char* key, std::string* out, bool wrapped = false);
  static bool getBoolen(const Json::Value& object, const char* key, bool wrapped = false);
  static int getInt(const Json::Value& object, const char* key, bool wrapped = false);
  static float getFloat(const Json::Value& object, const char* key, bool wrapped = false);
  static double getDouble(const Json::Value& object, const char* key, bool wrapped = false);
  // The position of a text in a case-insensitive list; 0 when unknown or missing.
  static int getInputFlag(const Json::Value& object, const char* key);
  static int getInputMode(const Json::Value& object, const char* key);
  static int getReturnType(const Json::Value& object, const char* key);
  // "Position" of a "BaseProperty" object, anchored in the parent's content rectangle.
  static eng::Point getPosition(const Json::Value& base, eng::Node* parent);
  static eng::Point getPoint(const Json::Value& object);
  static eng::Size getSize(const Json::Value& object);
  static eng::Rect getRect(const Json::Value& object);
  // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
  static uint32_t getColor(const char* key, const Json::Value& object);

  // The member, or the null value when the object has no such key (or is not an object).
  static const Json::Value& member(const Json::Value& object, const char* key);

  // Parsed descriptions by path exactly as given.
  static std::map<std::string, JsonDictionary> m_SchemeDicts;

private:
  static bool loadElementAt(CGameScheme* scheme, const Json::Value& element, eng::Node* parent, int depth);
};
