// A one-field text input. A tap on it opens the keyboard; what the player types arrives
// through insertText / deleteBackward and ends with the return key (or the keyboard being
// closed). On the device the host's keyboard calls these; on Linux tests call them with what
// the keyboard would type. The maximum length counts code points; typed text that would pass
// it is cut there, and bytes that are not UTF-8 are dropped. The program's own setText is not
// limited. The box shows its text (or placeholder) in a system-font label, left-aligned and
// centred vertically.
#pragma once
#include <string>
#include "engine/Color.h"
#include "engine/Layer.h"

namespace eng {

class EditBox;
class LabelSystemFont;

// Numbered as the screen descriptions list them.
enum class EditBoxInputFlag { None = 0, Password, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };
enum class EditBoxInputMode { None = 0, Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class EditBoxReturnType { Default = 0, Done, Send, Search, Go };

class EditBoxDelegate {
public:
  virtual ~EditBoxDelegate() {}
  virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
  virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
  virtual void editBoxTextChanged(EditBox* box, const std::string& text) { (void)box; (void)text; }
  // After editingDidEnd, when the player pressed the return key.
  virtual void editBoxReturn(EditBox* box) { (void)box; }
};

class EditBox : public Layer {
public:
  static constexpr int kNoLimit = -1;

  // The background (any node, for example a nine-slice sprite) is sized to the box; none
  // leaves the box bare.
  static EditBox* create(const Size& size, Node* background = nullptr);
  bool init() override { return init(Size(), nullptr); }
  bool init(const Size& size, Node* background);

  void setText(const std::string& text);
  void setFont(const std::string& fontName, float fontSize);
  const std::string& getText() const { return m_text; }
  void setPlaceHolder(const std::string& text);
  const std::string& getPlaceHolder() const { return m_placeholder; }
  // What the box shows: the placeholder while empty, one bullet per code point for passwords.
  std::string getDisplayedText() const;
  // Code points; 0 or less means no limit.
  void setMaxLength(int length) { m_maxLength = length; }
  int getMaxLength() const { return m_maxLength; }
  void setInputFlag(EditBoxInputFlag flag);
  EditBoxInputFlag getInputFlag() const { return m_inputFlag; }
  void setInputMode(EditBoxInputMode mode) { m_inputMode = mode; }
  EditBoxInputMode getInputMode() const { return m_inputMode; }
  void setReturnType(EditBoxReturnType type) { m_returnType = type; }
  EditBoxReturnType getReturnType() const { return m_returnType; }
  void setFontColor(const Color3B& color);
  const Color3B& getFontColor() const { return m_fontColor; }
  void setPlaceholderFontColor(const Color3B& color);
  const Color3B& getPlaceholderFontColor() const { return m_placeholderColor; }
  Node* getBackground() const { return m_background; }
  LabelSystemFont* getLabel() const { return m_label; }
  void setContentSize(const Size& size) override;

  // Not kept.
  void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
  EditBoxDelegate* getDelegate() const { return m_delegate; }

  // The keyboard.
  void openKeyboard();
  void closeKeyboard();  // ends editing without the return key
  bool isEditing() const { return m_editing; }
  // Typed text while editing; false when nothing of it was taken.
  bool insertText(const std::string& typed);
  bool deleteBackward();
  void pressReturn();

  bool touchBegan(Touch* touch) override;
  void touchEnded(Touch* touch) override;

private:
  void endEditing(bool returned);
  void showText();
  static size_t codePoints(const std::string& text);

  std::string m_text;
  std::string m_placeholder;
  int m_maxLength = kNoLimit;
  EditBoxInputFlag m_inputFlag = EditBoxInputFlag::InitialCapsSentence;
  EditBoxInputMode m_inputMode = EditBoxInputMode::Any;
  EditBoxReturnType m_returnType = EditBoxReturnType::Default;
  Color3B m_fontColor = Color3B::white();
  Color3B m_placeholderColor = Color3B(128, 128, 128);
  Node* m_background = nullptr;  // a child
  LabelSystemFont* m_label = nullptr;  // a child
  EditBoxDelegate* m_delegate = nullptr;
  bool m_editing = false;
};

}  // namespace eng
