// The second font engine's label: it keeps a text, parses its markup, makes its font render
// every letter the text needs and looks each letter up. It places no letter nodes (it draws
// nothing); alignment, multi-line, maximum width and colours are stored only.
#pragma once
#include <map>
#include <string>
#include "engine/Color.h"
#include "engine/Node.h"
#include "engine/SystemFont.h"
#include "ZorFont/ZorFont.h"
#include "support/String.h"

namespace eng {
class SpriteBatchNode;
}
class ZorLabelParser;

class ZorLabel : public eng::Node {
public:
  // Pending release; a label without a font accepts no text.
  static ZorLabel* createWithTTF(ZorLabelParser* parser, const char* path, int size);
  static ZorLabel* createWithFont(ZorFont* font, ZorLabelParser* parser);
  ~ZorLabel() override;

  bool setText(const char* text);
  void setAlignment(eng::TextAlignment horizontal, eng::VerticalTextAlignment vertical);
  void setMultiLine(bool multiLine);
  void setMaxLineWidth(float width);
  void setStroke(bool stroke, const eng::Color3B& color);
  void setTextColor(const eng::Color3B& color) { m_textColor = color; }
  void alignText();
  void resetCurrentString() {}
  void createSpriteNodes();
  void createLetterSpriteNode(size_t index, uint32_t codePoint, LEETER_EFFECT effect);
  // Kept per page; null when the font has no texture for the page.
  eng::SpriteBatchNode* getBatchNodeWithPage(int page);

  ZorFont* getFont() const { return m_font; }
  const std::string& getText() const { return m_rawText; }
  const String& getParsedText() const { return m_parsedText; }
  bool isStroke() const { return m_stroke; }
  bool isMultiLine() const { return m_multiLine; }
  float getMaxLineWidth() const { return m_maxLineWidth; }
  const eng::Color3B& getTextColor() const { return m_textColor; }
  const eng::Color3B& getStrokeColor() const { return m_strokeColor; }
  // How many letters the last layout found with their page textures.
  size_t getFoundLetterCount() const { return m_found; }

private:
  ZorLabel(ZorFont* font, ZorLabelParser* parser);

  ZorFont* m_font;  // kept while the label lives
  ZorLabelParser* m_parser;
  std::map<int, eng::SpriteBatchNode*> m_batches;
  std::string m_rawText;
  String m_parsedText;
  eng::TextAlignment m_hAlign = eng::TextAlignment::Left;
  eng::VerticalTextAlignment m_vAlign = eng::VerticalTextAlignment::Top;
  bool m_multiLine = false;
  float m_maxLineWidth = 1024;
  eng::Color3B m_textColor{255, 255, 255};
  eng::Color3B m_strokeColor{0, 0, 0};
  bool m_stroke = false;
  bool m_underline = false;
  size_t m_found = 0;
};
