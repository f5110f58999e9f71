// Menu items that show something: a label item (any node taking a colour, usually a system-
// font label) that grows while selected and greys out while disabled, and an image item with
// normal, selected and disabled images (any nodes) of which it shows the one of its state.
#pragma once
#include <string>
#include "engine/Color.h"
#include "engine/MenuItem.h"

namespace eng {

class SpriteFrame;

class MenuItemLabel : public MenuItem {
public:
  static constexpr float kSelectedScale = 1.2f;
  // The label becomes the item's child; its size is the item's.
  static MenuItemLabel* create(Node* label, Object* target = nullptr, MenuMethod method = nullptr);
  bool init() override { return false; }
  bool init(Node* label, Object* target, MenuMethod method);

  Node* getLabel() const { return m_label; }
  void setLabel(Node* label);
  // Sets the text of a system-font label.
  void setString(const std::string& text);
  void setDisabledColor(const Color3B& color) { m_disabledColor = color; }
  const Color3B& getDisabledColor() const { return m_disabledColor; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

private:
  Node* m_label = nullptr;  // a child
  float m_originalScale = 1;
  Color3B m_colorBackup = Color3B::white();
  Color3B m_disabledColor = Color3B(126, 126, 126);
};

// A label item with a system-font label of the shared font name and size.
class MenuItemFont {
public:
  static MenuItemLabel* create(const std::string& text, Object* target = nullptr, MenuMethod method = nullptr);
  static void setFontName(const std::string& name);
  static const std::string& fontName();
  static void setFontSize(float size);
  static float fontSize();
};

class MenuItemSprite : public MenuItem {
public:
  // Null selected or disabled images fall back to the normal one.
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Object* target = nullptr,
                                MenuMethod method = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, Object* target, MenuMethod method) {
    return create(normal, selected, nullptr, target, method);
  }
  // Images made from the sprite frames of these names, each sized to its frame's trimmed
  // rectangle; a null or empty name gives no image. Null when no normal image comes of it.
  static MenuItemSprite* createWithSpriteFrame(const char* normal, const char* selected);
  static MenuItemSprite* createWithSpriteFrame(const char* normal, const char* selected, const char* disabled);
  static MenuItemSprite* createWithSpriteFrame(const char* normal, const char* selected, Object* target,
                                               MenuMethod method);
  static MenuItemSprite* createWithSpriteFrame(const char* normal, const char* selected, const char* disabled,
                                               Object* target, MenuMethod method);
  bool init() override { return false; }
  bool init(Node* normal, Node* selected, Node* disabled, Object* target, MenuMethod method);

  // The normal image becomes a sprite of the frame, sized as above.
  void setNormalSpriteFrame(SpriteFrame* frame);
  Node* getNormalImage() const { return m_normalImage; }
  Node* getSelectedImage() const { return m_selectedImage; }
  Node* getDisabledImage() const { return m_disabledImage; }
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

private:
  void replaceImage(Node*& slot, Node* image);
  void updateImagesVisibility();

  Node* m_normalImage = nullptr;  // children
  Node* m_selectedImage = nullptr;
  Node* m_disabledImage = nullptr;
};

}  // namespace eng
