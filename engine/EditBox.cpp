/*
 * Keeps the text of an input box and shows it through a label child. Changes to the text,
 * placeholder, colours or password flag end in showText, which picks both the string and its
 * colour. Editing starts with openKeyboard, for example from a tap, and ends in endEditing; typing
 * and deleting are accepted only in between, and a delegate, if set, is told of these steps.
 */
#include "engine/EditBox.h"
#include "engine/Factory.h"
#include "engine/LabelSystemFont.h"
#include "engine/Touch.h"
#include "engine/Utf8.h"

namespace eng {

EditBox* EditBox::create(const Size& size, Node* background) { return createWith<EditBox>(size, background); }

bool EditBox::init(const Size& size, Node* background) {
  if (background) {
    m_background = background;
    m_background->ignoreAnchorPointForPosition(false);
    m_background->setAnchorPoint(Point(0, 0));
    m_background->setPosition(0, 0);
    Node::addChild(m_background, -1, m_background->getTag());
  }
  m_label = LabelSystemFont::create("", "Arial", 20, size, TextAlignment::Left, VerticalTextAlignment::Center);
  if (!m_label) return false;
  m_label->setAnchorPoint(Point(0, 0));
  Node::addChild(m_label, 1, m_label->getTag());
  // Called once both children exist, since the override passes the size on to them.
  setContentSize(size);
  showText();
  setTouchMode(TouchMode::OneByOne);
  setTouchEnabled(true);
  return true;
}

void EditBox::setContentSize(const Size& size) {
  Layer::setContentSize(size);
  if (m_background) m_background->setContentSize(size);
  if (m_label) m_label->setDimensions(size);
}

void EditBox::showText() {
  if (!m_label) return;
  m_label->setString(getDisplayedText());
  m_label->setColor(m_text.empty() ? m_placeholderColor : m_fontColor);
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
  if (!m_label) return;
  m_label->setFontName(fontName);
  m_label->setFontSize(fontSize);
}

void EditBox::setPlaceHolder(const std::string& text) {
  m_placeholder = text;
  showText();
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
  m_inputFlag = flag;
  showText();
}

void EditBox::setFontColor(const Color3B& color) {
  m_fontColor = color;
  showText();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
  m_placeholderColor = color;
  showText();
}

size_t EditBox::codePoints(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  size_t n = 0;
  while (p < end) {
    if (utf8Next(&p, end) < 0) ++p;  // a stray byte set by the program counts as one
    ++n;
  }
  return n;
}

void EditBox::setText(const std::string& text) {
  if (text == m_text) return;
  // Set by the program, so the delegate is not told; editBoxTextChanged follows typing and
  // deleting only.
  m_text = text;
  showText();
}

std::string EditBox::getDisplayedText() const {
  if (m_text.empty()) return m_placeholder;
  if (m_inputFlag != EditBoxInputFlag::Password) return m_text;
  std::string bullets;
  // Counting code points rather than bytes matters here: "né" is three bytes and shows two
  // bullets.
  for (size_t i = codePoints(m_text); i > 0; --i) bullets += "\xE2\x97\x8F";  // U+25CF
  return bullets;
}

void EditBox::openKeyboard() {
  if (m_editing) return;
  // Holds a reference to the box, as the delegate may drop it during the call.
  Retained keep(this);
  m_editing = true;
  if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
}

void EditBox::endEditing(bool returned) {
  if (!m_editing) return;
  Retained keep(this);
  // Cleared before the callbacks, so a closeKeyboard from inside them returns at the check above
  // instead of reporting the end twice.
  m_editing = false;
  if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
  // Tested again because the first callback may have unset the delegate.
  if (returned && m_delegate) m_delegate->editBoxReturn(this);
}

void EditBox::closeKeyboard() { endEditing(false); }
void EditBox::pressReturn() { endEditing(true); }

bool EditBox::insertText(const std::string& typed) {
  if (!m_editing) return false;
  size_t have = codePoints(m_text);
  const char* p = typed.data();
  const char* end = p + typed.size();
  std::string taken;
  // With a limit of 5 and "abc" present, typing "defg" takes "de" and drops the rest; a text
  // already past the limit through setText lets nothing more in.
  while (p < end && (m_maxLength <= 0 || have < static_cast<size_t>(m_maxLength))) {
    const char* start = p;
    if (utf8Next(&p, end) < 0) {
      ++p;  // not UTF-8: never stored, so the text stays printable and measurable
      continue;
    }
    taken.append(start, p);
    ++have;
  }
  if (taken.empty()) return false;
  Retained keep(this);
  m_text += taken;
  showText();
  if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
  return true;
}

bool EditBox::deleteBackward() {
  if (!m_editing || m_text.empty()) return false;
  // Back to the start of the last code point (continuation bytes are 10xxxxxx).
  size_t i = m_text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80) --i;
  Retained keep(this);
  // For "né" i goes from 2 back to 1, so both bytes of the last character are erased and "n"
  // stays.
  m_text.erase(i);
  showText();
  if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
  return true;
}

bool EditBox::touchBegan(Touch* touch) { return Layer::touchBegan(touch); }

void EditBox::touchEnded(Touch* touch) {
  // A tap opens the keyboard only when the finger comes up on the box.
  if (isEnabledFromRoot() && hitTest(touch->getLocation())) openKeyboard();
}

}  // namespace eng
