/*
 * Builds tappable items out of child nodes and keeps what they show in step with the enabled and
 * selected flags. Creation runs through init, which refuses a missing label or normal image, and
 * then attaches the nodes with the same setters callers use later, so size and placement follow
 * one path. The label item looks at the old flags before it calls the base method, because it
 * saves a scale or colour on a real change. The image item calls the base first and then picks the
 * image from the resulting flags.
 */
#include "engine/MenuItems.h"
#include "engine/Factory.h"
#include "engine/LabelSystemFont.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

namespace eng {

namespace {
std::string g_fontName = "Arial";
float g_fontSize = 32;
}  // namespace

// ---- label item

MenuItemLabel* MenuItemLabel::create(Node* label, Object* target, MenuMethod method) {
  return createWith<MenuItemLabel>(label, target, method);
}

bool MenuItemLabel::init(Node* label, Object* target, MenuMethod method) {
  if (!label) return false;
  MenuItem::init(target, method);
  setLabel(label);
  return true;
}

void MenuItemLabel::setLabel(Node* label) {
  // The same label must be left alone: removing it first could drop its last reference before it
  // is added again. Null is ignored, so an item keeps its label.
  if (!label || label == m_label) return;
  if (m_label) removeChild(m_label, true);
  m_label = label;
  // Anchor and position at the origin lay the label's corner on the item's, so the copied content
  // size covers the label.
  m_label->setAnchorPoint(Point(0, 0));
  m_label->setPosition(0, 0);
  addChild(m_label);
  setContentSize(m_label->getContentSize());
}

void MenuItemLabel::setString(const std::string& text) {
  // Any other kind of label fails the cast and keeps its text.
  if (auto* l = dynamic_cast<LabelSystemFont*>(m_label)) {
    l->setString(text);
    setContentSize(l->getContentSize());
  }
}

void MenuItemLabel::selected() {
  // The test on the old flag keeps the saved scale true. From scale 1 the first call saves 1 and
  // sets 1.2; without the test a second call would save 1.2 and grow to 1.44.
  if (m_enabled && !m_selected) {
    m_originalScale = getScale();
    setScale(m_originalScale * kSelectedScale);
  }
  MenuItem::selected();
}

void MenuItemLabel::unselected() {
  if (m_enabled && m_selected) setScale(m_originalScale);
  MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
  // Disabling twice must not save the disabled colour as the backup, or enabling would bring that
  // colour back. A label without ColorProtocol changes its flag but not its look.
  if (enabled != m_enabled) {
    if (auto* c = dynamic_cast<ColorProtocol*>(m_label)) {
      if (!enabled) {
        m_colorBackup = c->getColor();
        c->setColor(m_disabledColor);
      } else {
        c->setColor(m_colorBackup);
      }
    }
  }
  MenuItem::setEnabled(enabled);
}

// ---- font item

MenuItemLabel* MenuItemFont::create(const std::string& text, Object* target, MenuMethod method) {
  LabelSystemFont* label = LabelSystemFont::create(text, g_fontName, g_fontSize);
  return label ? MenuItemLabel::create(label, target, method) : nullptr;
}

void MenuItemFont::setFontName(const std::string& name) { g_fontName = name; }
const std::string& MenuItemFont::fontName() { return g_fontName; }
void MenuItemFont::setFontSize(float size) {
  // Zero and negative sizes are ignored and the previous size stays.
  if (size > 0) g_fontSize = size;
}
float MenuItemFont::fontSize() { return g_fontSize; }

// ---- image item

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Object* target,
                                       MenuMethod method) {
  return createWith<MenuItemSprite>(normal, selected, disabled, target, method);
}

namespace {
// A sprite of the frame's trimmed rectangle.
Node* trimmedSprite(SpriteFrame* frame) {
  return frame ? Sprite::createWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated()) : nullptr;
}

Node* trimmedSprite(const char* name) {
  return name && *name ? trimmedSprite(SpriteFrameCache::shared()->spriteFrameByName(name)) : nullptr;
}
}  // namespace

MenuItemSprite* MenuItemSprite::createWithSpriteFrame(const char* normal, const char* selected) {
  return createWithSpriteFrame(normal, selected, nullptr, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::createWithSpriteFrame(const char* normal, const char* selected, const char* disabled) {
  return createWithSpriteFrame(normal, selected, disabled, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::createWithSpriteFrame(const char* normal, const char* selected, Object* target,
                                                      MenuMethod method) {
  return createWithSpriteFrame(normal, selected, nullptr, target, method);
}

MenuItemSprite* MenuItemSprite::createWithSpriteFrame(const char* normal, const char* selected, const char* disabled,
                                                      Object* target, MenuMethod method) {
  // The name overloads all end here. A missing normal image makes init fail, while the other two
  // may be null.
  return create(trimmedSprite(normal), trimmedSprite(selected), trimmedSprite(disabled), target, method);
}

// A null frame gives a null image, which setNormalImage ignores, so the present image stays.
void MenuItemSprite::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(trimmedSprite(frame)); }

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Object* target, MenuMethod method) {
  if (!normal) return false;
  MenuItem::init(target, method);
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

// The slot is a reference, so the member itself is updated; a null image empties it. A node can
// fill one slot at most, since addChild refuses a node that already has a parent.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
  if (image == slot) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    image->setAnchorPoint(Point(0, 0));
    image->setPosition(0, 0);
    addChild(image);
  }
  // The image just removed may have been the one on show, and the new one may not fit the current
  // state.
  updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
  if (!image) return;
  replaceImage(m_normalImage, image);
  setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(m_selectedImage, image); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(m_disabledImage, image); }

void MenuItemSprite::updateImagesVisibility() {
  Node* shown = m_normalImage;
  if (!m_enabled && m_disabledImage) shown = m_disabledImage;
  // This and the test above exclude each other through m_enabled. A disabled item without a
  // disabled image shows the normal one, even while selected.
  if (m_enabled && isSelected() && m_selectedImage) shown = m_selectedImage;
  for (Node* n : {m_normalImage, m_selectedImage, m_disabledImage})
    if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

}  // namespace eng
