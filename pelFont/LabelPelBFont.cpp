/*
 * Shows a text as one child sprite per drawable code point, in two stages. rebuild picks each
 * glyph and its page and fills m_sprites, keyed by the index in m_text; layout then cuts the lines
 * and moves those sprites. A new text or maximum size goes through both stages, while alignment
 * and wrapping need only layout. The pen works in pixels and is divided by the content scale when
 * a sprite is placed.
 */
#include "pelFont/LabelPelBFont.h"
#include "engine/Director.h"

LabelPelBFont* LabelPelBFont::create(const char* fontPath) {
  LabelPelBFont* label = new LabelPelBFont;
  if (!label->initWithFont(fontPath)) {
    label->release();
    return nullptr;
  }
  return eng::autoreleased(label);
}

LabelPelBFont* LabelPelBFont::create(const char* text, const char* fontPath, int hAlign, int vAlign, bool wrap,
                                     const eng::Size& maxSize, bool sizeToContent) {
  LabelPelBFont* label = new LabelPelBFont;
  if (!label->Init(text, fontPath, hAlign, vAlign, wrap, maxSize, sizeToContent)) {
    label->release();
    return nullptr;
  }
  return eng::autoreleased(label);
}

bool LabelPelBFont::initWithFont(const char* fontPath) {
  m_font = PelBFontManager::shared()->getPelBFont(fontPath);
  return m_font && eng::Sprite::init();
}

bool LabelPelBFont::Init(const char* text, const char* fontPath, int hAlign, int vAlign, bool wrap,
                         const eng::Size& maxSize, bool sizeToContent) {
  if (!initWithFont(fontPath)) return false;
  setTextAlignment(hAlign, vAlign);
  setMaxSize(maxSize, sizeToContent);
  setWarppedEnabled(wrap);
  // The text goes in last: until then m_text is empty, so the layouts started by the setters above
  // return early and the sprites are built once.
  SetText(text);
  return true;
}

void LabelPelBFont::setTextAlignment(int hAlign, int vAlign) {
  m_hAlign = hAlign;
  m_vAlign = vAlign;
  layout();
}

void LabelPelBFont::setMaxSize(const eng::Size& size, bool sizeToContent) {
  m_maxSize = size;
  m_sizeToContent = sizeToContent;
  rebuild();
}

void LabelPelBFont::setWarppedEnabled(bool wrap) {
  m_wrap = wrap;
  layout();
}

bool LabelPelBFont::SetText(const char* text) {
  if (!text || m_rawText == text) return false;
  m_rawText = text;
  m_text = String::createWithUtf8(text);
  return rebuild();
}

bool LabelPelBFont::rebuild() {
  // Sprites are reused, not removed: when a text shrinks from five code points to three, the
  // sprites tagged 3 and 4 just stay hidden.
  for (eng::Node* child : getChildren()) child->setVisible(false);
  if (!m_font) return false;
  m_sprites.clear();
  for (String::size_type i = 0; i < m_text.length(); ++i) {
    const uint32_t c = m_text[i];
    if (c == '\r' || c == '\n') continue;
    const CharGlyph* glyph = m_font->getCharGlyph(c);
    eng::Texture2D* page = m_font->getTexture(glyph);
    if (!page) continue;
    // The tag is the index in the text. The cast keeps a child of another type with the same tag
    // from being used as a glyph.
    FontSprite* sprite = dynamic_cast<FontSprite*>(getChildByTag(int(i)));
    if (!sprite) {
      sprite = new FontSprite;
      sprite->init();
      addChild(sprite, int(i), int(i));
      sprite->release();
      sprite->setAnchorPoint(eng::Point(0, 0));
    }
    sprite->glyph = *glyph;
    sprite->codePoint = glyph->codePoint;
    sprite->setTexture(page);
    // The cut is one pixel wider and higher than the glyph with its extras: width 10 and
    // extraWidth 2 take 13 pixels.
    sprite->setTextureRect(eng::Rect(float(glyph->x), float(glyph->y), float(glyph->width + glyph->extraWidth + 1),
                                     float(glyph->height + glyph->extraHeight + 1)));
    sprite->setVisible(true);
    sprite->setContentSize(PelBFont::getGlyphSize(*glyph));
    m_sprites[i] = sprite;
  }
  layout();
  return true;
}

// Pen step in pixels. A code point without a sprite still takes the space width, so with a space
// of 8 it moves the pen by 9.
int LabelPelBFont::stepAt(size_t index) const {
  auto it = m_sprites.find(index);
  return (it == m_sprites.end() ? m_font->getSpaceWidth() : it->second->advance()) + m_spacing;
}

void LabelPelBFont::layout() {
  if (!m_font || m_text.empty()) return;
  const textlines::StepOf step = [this](size_t i) { return stepAt(i); };
  m_lines = textlines::cut(m_text, m_wrap, m_maxSize.width, step);
  const float lineHeight = float(m_font->getMaxLineHeight());
  m_textSize = eng::Size(float(textlines::widest(m_lines, step)), float(m_lines.size()) * lineHeight);
  // One missing dimension is enough to fall back to the text's own size: a maximum of 200 by 0 is
  // not used as the content size.
  const bool useText = m_maxSize.width <= 0 || m_maxSize.height <= 0 || m_sizeToContent;
  setContentSize(useText ? m_textSize : m_maxSize);

  textlines::Placement place;
  place.hAlign = m_hAlign;
  place.vAlign = m_vAlign;
  place.content = getContentSize();
  place.text = m_textSize;
  place.lineHeight = lineHeight;
  int startX, startY;
  if (!place.start(&startX, &startY)) return;
  const float scale = eng::Director::shared()->getContentScaleFactor();
  const int baseline = m_font->getInfo().baseline;
  // The pen runs in 64 bits: tens of thousands of wide glyphs or tall lines pass int.
  int64_t y = startY;
  for (const textlines::Line& line : m_lines) {
    int64_t x = place.lineX(startX, textlines::width(line, step));
    for (size_t i : line) {
      auto it = m_sprites.find(i);
      if (it != m_sprites.end()) {
        const CharGlyph& g = it->second->glyph;
        // With y 100, yOffset 5, height 20 and baseline 8 the sprite's lower edge is at pixel 77,
        // which is 38.5 at scale 2.
        it->second->setPosition(float(x + g.xOffset) / scale, float(y + g.yOffset - g.height - baseline) / scale);
      }
      // The same step that cut and measured the line, so the placed glyphs fill exactly the
      // measured width.
      x += stepAt(i);
    }
    y -= m_font->getMaxLineHeight();
  }
}

void LabelPelBFont::setOpacity(uint8_t opacity) {
  eng::Sprite::setOpacity(opacity);
  for (eng::Node* child : getChildren()) {
    if (!child->isVisible()) continue;
    if (FontSprite* sprite = dynamic_cast<FontSprite*>(child)) sprite->setOpacity(opacity);
  }
}

std::vector<String> LabelPelBFont::getLines() const {
  std::vector<String> lines;
  for (const textlines::Line& line : m_lines) {
    String s;
    for (size_t i : line) s += m_text[i];
    lines.push_back(s);
  }
  return lines;
}

LabelPelBFont::FontSprite* LabelPelBFont::getFontSprite(size_t index) const {
  auto it = m_sprites.find(index);
  return it == m_sprites.end() ? nullptr : it->second;
}
