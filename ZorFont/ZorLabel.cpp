/*
 * Keeps a text and makes its font hold the letters that text needs. setText stores the raw string,
 * turns it into code points through the parser or plain UTF-8 decoding, and calls alignText, which
 * also runs again when a layout setting changes. alignText first has the font prepare the letters
 * and then looks each one up, counting those whose page texture exists. Sprite batches are made
 * separately, on request, one per font page.
 */
#include "ZorFont/ZorLabel.h"
#include "ZorFont/ZorLabelParser.h"
#include "engine/SpriteBatchNode.h"

ZorLabel* ZorLabel::createWithTTF(ZorLabelParser* parser, const char* path, int size) {
  ZorFont* font = ZorFontCache::getFontTTF(path, size);
  ZorLabel* label = createWithFont(font, parser);
  if (font) font->release();  // the label keeps its own
  return label;
}

ZorLabel* ZorLabel::createWithFont(ZorFont* font, ZorLabelParser* parser) {
  ZorLabel* label = new ZorLabel(font, parser);
  label->init();
  return eng::autoreleased(label);
}

// The font is retained but the parser is not, so the parser must outlive the label's last setText.
ZorLabel::ZorLabel(ZorFont* font, ZorLabelParser* parser) : m_font(font), m_parser(parser) {
  if (m_font) m_font->retain();
}

ZorLabel::~ZorLabel() {
  for (auto& batch : m_batches) batch.second->release();
  if (m_font) m_font->release();
}

bool ZorLabel::setText(const char* text) {
  if (!m_font || !text) return false;
  // An unchanged text skips parsing and layout and still counts as success.
  if (m_rawText == text) return true;
  m_rawText = text;
  // The parser appends to its output, so the old result has to be cleared first.
  m_parsedText.clear();
  if (m_parser) m_parser->PraseStringCode(text, m_parsedText, this);
  else m_parsedText = String::createWithUtf8(text);
  resetCurrentString();
  alignText();
  return true;
}

void ZorLabel::setAlignment(eng::TextAlignment horizontal, eng::VerticalTextAlignment vertical) {
  if (horizontal == m_hAlign && vertical == m_vAlign) return;
  m_hAlign = horizontal;
  m_vAlign = vertical;
  alignText();
}

void ZorLabel::setMultiLine(bool multiLine) {
  if (multiLine == m_multiLine) return;
  m_multiLine = multiLine;
  alignText();
}

void ZorLabel::setMaxLineWidth(float width) {
  if (width == m_maxLineWidth) return;
  m_maxLineWidth = width;
  alignText();
}

void ZorLabel::setStroke(bool stroke, const eng::Color3B& color) {
  m_strokeColor = color;
  // A new colour alone is stored without a new layout, because the letters the font must hold stay
  // the same.
  if (stroke == m_stroke) return;
  m_stroke = stroke;
  alignText();
}

void ZorLabel::alignText() {
  if (!m_font) return;
  // Preparing comes first: the lookups that follow find only letters already recorded and pages
  // already uploaded.
  m_font->prepareLetters(m_parsedText, m_stroke, m_underline);
  createSpriteNodes();
}

void ZorLabel::createSpriteNodes() {
  m_found = 0;
  for (String::size_type i = 0; i < m_parsedText.length(); ++i) {
    const uint32_t c = m_parsedText[i];
    if (c == '\r' || c == '\n' || c >= 0x1000000u) continue;
    // Stroked characters are looked up twice, outline before face, so "ab" can raise the count to
    // 4.
    if (m_stroke) {
      createLetterSpriteNode(i, c, LEETER_EFFECT_STROKE);
      createLetterSpriteNode(i, c, LEETER_EFFECT_NORMAL);
    } else {
      createLetterSpriteNode(i, c, m_underline ? LEETER_EFFECT_UNDERLINE : LEETER_EFFECT_NORMAL);
    }
  }
}

void ZorLabel::createLetterSpriteNode(size_t, uint32_t codePoint, LEETER_EFFECT effect) {
  const FontLetter* letter = m_font ? m_font->atLetterData(codePoint, effect) : nullptr;
  if (letter && m_font->atFontTexture(letter->page)) ++m_found;
}

eng::SpriteBatchNode* ZorLabel::getBatchNodeWithPage(int page) {
  auto it = m_batches.find(page);
  if (it != m_batches.end()) return it->second;
  eng::Texture2D* texture = m_font ? m_font->atFontTexture(page) : nullptr;
  if (!texture) return nullptr;
  eng::SpriteBatchNode* batch = eng::SpriteBatchNode::createWithTexture(texture);
  if (!batch) return nullptr;
  // The map's own reference, given back in the destructor. Failures above store nothing, so a page
  // without a texture can be asked for again later.
  batch->retain();
  m_batches[page] = batch;
  return batch;
}
