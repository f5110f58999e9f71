/*
 * Turns a marked-up text into glyph and image sprites and lets its links be touched. SetText has
 * the delegate turn the raw text into code points, some of them markup; updateLabel then fetches
 * the glyphs, builds the sprites, cuts the lines and places them. The index in m_text ties these
 * stages together, as it numbers the sprites, fills the lines and leads from a touched sprite back
 * to its link. Without an atlas the layout waits for SetFontSize, and visit repeats it when the
 * atlas has changed size.
 */
#include "pelFont/LabelPelFont.h"
#include <algorithm>
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "pelFont/PelFontAgent.h"
#include "pelFont/PelFontCache.h"
#include "support/Assert.h"

namespace {

bool isMarkup(uint32_t c) { return c >= kMarkupFirst; }
bool isImage(uint32_t c) { return (c & 0xFF000000u) == kMarkupImage; }
// The end marker is ruled out by value, because the test of the top byte alone would take it for a
// start.
bool isLinkStart(uint32_t c) { return (c & 0xFF000000u) == kMarkupLink && c != kMarkupLinkEnd; }
float contentScale() { return eng::Director::shared()->getContentScaleFactor(); }

}  // namespace

// The caller owns the returned reference, while the longer overload hands it to autorelease. The
// label has no text or font size yet.
LabelPelFont* LabelPelFont::Create(const char* fontName) {
  PelFont* font = PelFontAgent::shared()->getFont(fontName);
  if (!font) return nullptr;
  LabelPelFont* label = new LabelPelFont(font);
  if (label) label->init();
  return label;
}

LabelPelFont* LabelPelFont::Create(PelFontDelegate* delegate, const char* text, int hAlign, int vAlign, bool wrap,
                                   const eng::Size& maxSize, bool sizeToContent, const char* fontName) {
  LabelPelFont* label = Create(fontName);
  if (!label) return nullptr;
  label->Init(delegate, text, hAlign, vAlign, wrap, maxSize, sizeToContent);
  return eng::autoreleased(label);
}

LabelPelFont::LabelPelFont(PelFont* font) : m_font(font) {}

LabelPelFont::~LabelPelFont() { clearImages(); }

// Images are kept by the label too: a layout at a later draw reads them, and by then the
// delegate that named them may be gone.
void LabelPelFont::clearImages() {
  for (eng::SpriteFrame* frame : m_images) frame->release();
  m_images.clear();
}

bool LabelPelFont::Init(PelFontDelegate* delegate, const char* text, int hAlign, int vAlign, bool wrap,
                        const eng::Size& maxSize, bool sizeToContent) {
  m_delegate = delegate;
  m_maxSize = maxSize;
  m_textSize = maxSize;
  m_sizeToContent = sizeToContent;
  m_hAlign = hAlign;
  m_vAlign = vAlign;
  m_wrap = wrap;
  // The size comes before the text so that SetText finds an atlas and can lay out at once; the
  // delegate is already stored because SetText parses through it.
  SetFontSize(55);
  SetText(text);
  return true;
}

// The label's own delegate wins over the global one. This choice serves the parsing of texts; link
// touches go to m_delegate alone.
PelFontDelegate* LabelPelFont::getDelegate() const {
  return m_delegate ? m_delegate : PelFontAgent::shared()->getGlobalDelegate();
}

void LabelPelFont::SetFontSize(int pixels) {
  m_fontSize = pixels;
  m_atlas = m_font ? m_font->getFontCache(pixels) : nullptr;
  // Runs the layout that updateLabel put off while there was no atlas.
  if (m_atlas && m_layoutPending) updateLabel();
}

void LabelPelFont::SetTextColor(const eng::Color3B& color) {
  if (color == m_textColor) return;
  m_textColor = color;
  // The outline gets the text colour darkened by 100 per channel and stopped at 0: (255, 120, 40)
  // gives (155, 20, 0). The sprites take both colours at the next buildSprites.
  auto less100 = [](uint8_t c) { return static_cast<uint8_t>(c > 100 ? c - 100 : 0); };
  m_strokerColor = eng::Color3B(less100(color.r), less100(color.g), less100(color.b));
}

bool LabelPelFont::SetText(const char* text) {
  if (!text) return false;
  if (m_rawText == text) return true;
  m_rawText = text;
  m_text.clear();
  // Indices of earlier texts' images and links are never referred to again.
  clearImages();
  m_links.clear();
  if (PelFontDelegate* delegate = getDelegate()) {
    // Filter and parser work on a copy, so m_rawText stays the text that the next call is compared
    // with.
    std::string copy = m_rawText;
    if (m_filter) {
      String filtered;
      delegate->CheckFilter(copy, filtered);
    }
    // The label goes along so that the parser can register images and links on it. Both lists had
    // to be emptied first, since the markup refers to their entries by index.
    delegate->PraseStringCode(copy.c_str(), m_text, this);
  } else {
    m_text = String::createWithUtf8(m_rawText.c_str());
  }
  updateLabel();
  return true;
}

// Takes code points that are already parsed and leaves m_rawText, the images and the links alone.
// The shortening in updateLabel relies on this: markup in the shortened text still finds its
// entries, and setting the same raw text again still counts as unchanged.
bool LabelPelFont::SetText(const String& text) {
  m_text = text;
  updateLabel();
  return true;
}

int LabelPelFont::getMaxLineHeight() const { return m_atlas ? m_atlas->getMaxLineHeight() : 0; }
int LabelPelFont::getDescenderHeight() const { return m_atlas ? m_atlas->getDescenderHeight() : 0; }

// The index returned is what the image's markup has to carry in its low 16 bits: the third image
// gives 2, and getImageElement reads entry 2 back. The reference taken here is dropped in
// clearImages.
int LabelPelFont::addImageElement(eng::SpriteFrame* frame) {
  if (!frame) return -1;
  frame->retain();
  m_images.push_back(frame);
  return static_cast<int>(m_images.size() - 1);
}

eng::SpriteFrame* LabelPelFont::getImageElement(uint32_t codePoint) const {
  const size_t i = codePoint & 0xFFFF;
  return i < m_images.size() ? m_images[i] : nullptr;
}

// The label owns the link. Its address survives growth of the list, but not the next new raw text,
// which empties the list.
int LabelPelFont::addElementLinke(std::unique_ptr<tagElementLinke> link) {
  m_links.push_back(std::move(link));
  return static_cast<int>(m_links.size() - 1);
}

tagElementLinke* LabelPelFont::getLinked(uint32_t codePoint) const {
  const size_t i = codePoint & 0xFFFF;
  return i < m_links.size() ? m_links[i].get() : nullptr;
}

// Null also for an index that has no sprite, such as a line break, a colour marker or a character
// without a glyph.
LabelPelFont::FontSprite* LabelPelFont::getFontSprite(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_indexToSprite.size()) return nullptr;
  return m_indexToSprite[static_cast<size_t>(index)];
}

std::vector<String> LabelPelFont::getLines() const {
  std::vector<String> lines;
  for (const Line& line : m_lines) {
    String s;
    // Lines can hold markup code points as well, and these are copied into the result unchanged.
    for (size_t i : line) s += m_text[i];
    lines.push_back(s);
  }
  return lines;
}

void LabelPelFont::updateLabel() {
  if (!m_atlas) {
    m_layoutPending = true;  // laid out once a font size gives an atlas
    return;
  }
  m_layoutPending = false;
  for (FontSprite* sprite : m_children) {
    if (!sprite) continue;
    sprite->setVisible(false);
    // The outline needs hiding of its own: advanceOf takes a visible outline as one in use, so a
    // leftover from a stroked text would change the widths.
    if (eng::Node* outline = sprite->getChildByTag(0)) outline->setVisible(false);
  }
  m_indexToSprite.assign(m_text.length(), nullptr);

  // All glyphs are fetched before any rectangle is computed, because a new glyph can make the
  // atlas grow and so spoil rectangles taken earlier. For the same reason the texture is read only
  // after this loop.
  for (String::size_type i = 0; i < m_text.length(); ++i) {
    const uint32_t c = m_text[i];
    if (isMarkup(c) || c == '\r' || c == '\n') continue;
    m_atlas->getGlyph(c);
    if (m_stroker) m_atlas->getStrokerGlyph(c);
  }
  setTexture(m_atlas->getCacheTexture());

  buildSprites();
  cutLines();
  if (m_singleLine && m_lines.size() > 1) {
    if (!m_shortening) {
      const Line& first = m_lines[0];
      size_t counted = 0, cut = first.size();
      // Walks back over the last three code points that are not markup: "ABCDEFGH" is cut at 5 and
      // becomes "ABCDE...". Markup after the cut is dropped with them.
      for (size_t k = first.size(); k-- > 0;) {
        if (isMarkup(m_text[first[k]])) continue;
        if (++counted == 3) {
          cut = k;
          break;
        }
      }
      String shortened;
      // A line with three or fewer such code points and nothing before them is kept whole, without
      // dots.
      const bool shorten = counted == 3 && cut > 0;
      for (size_t k = 0; k < (shorten ? cut : first.size()); ++k) shortened += m_text[first[k]];
      if (shorten) shortened += String::createWithUtf8("...");
      // The flag limits the shortening to one round: SetText comes back into updateLabel, which
      // then takes the other branch if the text still has several lines. That inner call completes
      // the layout, hence the return.
      m_shortening = true;
      SetText(shortened);
      m_shortening = false;
      return;
    }
    // The shortened line still did not fit: only its first line is shown.
    for (size_t l = 1; l < m_lines.size(); ++l)
      for (size_t i : m_lines[l])
        if (FontSprite* s = m_indexToSprite[i]) s->setVisible(false);
    m_lines.resize(1);
  }

  const float height = float(m_atlas->getMaxLineHeight());
  float widest = 0;
  for (const Line& line : m_lines) widest = std::max(widest, float(lineWidth(line)));
  m_textSize = eng::Size(widest, float(m_lines.size()) * height);
  // The content size must be set before placeLines, which aligns the lines within it.
  setContentSize(m_sizeToContent ? m_textSize : m_maxSize);
  placeLines();
}

// A sprite of its parent's texture keeps any batch's rule, so the sprite's checks (casts and a
// walk up the tree) are spared for it: new sprites get their texture before they are added, and
// setting it again unchanged costs nothing.
void LabelPelFont::addSameTextureChild(eng::Sprite* parent, eng::Sprite* child, int zOrder, int tag) {
  if (child->getTexture() == parent->getTexture()) parent->eng::Node::addChild(child, zOrder, tag);
  else parent->addChild(child, zOrder, tag);
}

LabelPelFont::FontSprite* LabelPelFont::spriteAt(size_t index, eng::Texture2D* texture) {
  // The list has gaps, with null for indices that never needed a sprite, and it does not shrink,
  // so a later long text finds its sprites again.
  if (index >= m_children.size()) m_children.resize(index + 1, nullptr);
  if (!m_children[index]) {
    FontSprite* sprite = new FontSprite;
    if (!sprite) return nullptr;
    sprite->initWithTexture(texture, eng::Rect(), false);
    addSameTextureChild(this, sprite, int(index), int(index));
    // The node tree now holds the sprite; m_children keeps a plain pointer.
    sprite->release();
    m_children[index] = sprite;
  }
  return m_children[index];
}

void LabelPelFont::buildSprites() {
  const float scale = contentScale();
  eng::Texture2D* texture = getTexture();
  // A colour marker applies to the glyphs after it until the reset marker or the next colour;
  // without one the text colour is used.
  bool markupColor = false;
  eng::Color3B color;
  for (String::size_type i = 0; i < m_text.length(); ++i) {
    const uint32_t c = m_text[i];
    FontSprite* sprite = nullptr;
    if (c == '\r' || c == '\n') {
      continue;
    } else if (c == kMarkupReset) {
      markupColor = false;
      continue;
    } else if ((c & 0xFF000000u) == kMarkupColor) {
      markupColor = true;
      // The lower three bytes are red, green and blue: FF8000 gives (255, 128, 0).
      color = eng::Color3B(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
      continue;
    } else if (isImage(c)) {
      eng::SpriteFrame* frame = getImageElement(c);
      if (!frame || !(sprite = spriteAt(i, frame->getTexture()))) continue;
      sprite->isGlyph = false;
      sprite->frame = frame;
      sprite->glyph = nullptr;
      sprite->setTexture(frame->getTexture());
      sprite->setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
      sprite->setDisplayFrame(frame);
      const eng::Size untrimmed = frame->getOriginalSize();
      // Sized by the untrimmed image and converted to points, after the calls that set up the
      // frame, so that this size stands. An image 40 pixels wide is 20 wide at scale 2, while
      // advanceOf keeps counting 40 pixels.
      sprite->setContentSize(eng::Size(untrimmed.width / scale, untrimmed.height / scale));
      sprite->setVisible(true);
      sprite->setColor(eng::Color3B::white());
    } else if (isMarkup(c)) {
      continue;
    } else {
      tgaGlyphData* glyph = m_atlas->getGlyph(c);
      if (!glyph || !(sprite = spriteAt(i, texture))) continue;
      sprite->isGlyph = true;
      sprite->glyph = glyph;
      sprite->frame = nullptr;
      sprite->setTexture(texture);
      // Atlas places are in pixels and rectangles in points: a 20 by 24 glyph at (64, 32) becomes
      // 10 by 12 at (32, 16) with scale 2.
      const eng::Rect rect(glyph->atlasX / scale, glyph->atlasY / scale, glyph->width / scale, glyph->height / scale);
      sprite->setTextureRect(rect, false, rect.size);
      sprite->setVisible(true);
      sprite->setColor(markupColor ? color : m_textColor);
      FontStrokerSprite* outline = static_cast<FontStrokerSprite*>(sprite->getChildByTag(0));
      tgaGlyphData* outlined = m_stroker ? m_atlas->getStrokerGlyph(c) : nullptr;
      if (outlined) {
        if (!outline) {
          outline = new FontStrokerSprite;
          if (outline) {
            outline->initWithTexture(texture, eng::Rect(), false);
            // Tag 0 is how updateLabel, advanceOf and setOpacity find the outline again.
            addSameTextureChild(sprite, outline, -1, 0);
            outline->release();
          }
        }
        if (outline) {
          outline->glyph = outlined;
          outline->setTexture(texture);
          const eng::Rect orect(outlined->atlasX / scale, outlined->atlasY / scale, outlined->width / scale,
                                outlined->height / scale);
          outline->setTextureRect(orect, false, orect.size);
          outline->setVisible(true);
          outline->setAnchorPoint(eng::Point(0, 0));
          // The outline is placed relative to its glyph, by their lower left corners. With a
          // border of 2 pixels all round, left 1 against 3 and top 22 against 20 give (-2, -2)
          // pixels, or (-1, -1) at scale 2.
          outline->setPosition(float(outlined->left - glyph->left) / scale, float(glyph->top - outlined->top) / scale);
          outline->setColor(m_strokerColor);
        }
      }
    }
    // Reached only with a sprite in hand; every case without one has gone on to the next code
    // point, leaving its entry null.
    sprite->setAnchorPoint(eng::Point(0, 0));
    sprite->index = int(i);
    m_indexToSprite[i] = sprite;
  }
  // Remembered so that visit can tell when these rectangles no longer fit the atlas.
  m_atlasSizeAtBuild = m_atlas->getCacheSize();
}

// Width in pixels, without the spacing. It depends on which outlines are visible, so it is right
// only after buildSprites has run for the current text.
int LabelPelFont::advanceOf(const FontSprite* sprite) const {
  if (!sprite->isGlyph) return sprite->frame ? int(sprite->frame->getOriginalSize().width) : 0;
  const eng::Node* outline = const_cast<FontSprite*>(sprite)->getChildByTag(0);
  if (outline && outline->isVisible()) return static_cast<const FontStrokerSprite*>(outline)->glyph->advanceX;
  return sprite->glyph->advanceX;
}

textlines::StepOf LabelPelFont::stepOf() const {
  return [this](size_t i) {
    const FontSprite* s = i < m_indexToSprite.size() ? m_indexToSprite[i] : nullptr;
    // -1 marks an index without a sprite, and placeLines does not move the pen for it either. The
    // function captures the label and must not outlive it.
    return s ? advanceOf(s) + m_spacing : -1;
  };
}

int LabelPelFont::lineWidth(const Line& line) const { return textlines::width(line, stepOf()); }

void LabelPelFont::cutLines() { m_lines = textlines::cut(m_text, m_wrap, m_maxSize.width, stepOf()); }

void LabelPelFont::placeLines() {
  if (!m_atlas) return;
  const float scale = contentScale();
  textlines::Placement place;
  place.hAlign = m_hAlign;
  place.vAlign = m_vAlign;
  place.content = getContentSize();
  place.text = m_textSize;
  place.lineHeight = float(m_atlas->getMaxLineHeight());
  const int descender = m_atlas->getDescenderHeight();
  int startX, y;
  if (!place.start(&startX, &y)) return;
  for (const Line& line : m_lines) {
    int x = place.lineX(startX, lineWidth(line));
    for (size_t i : line) {
      FontSprite* s = m_indexToSprite[i];
      if (!s) continue;
      if (s->isGlyph) {
        // top minus height is the glyph's lower edge against its baseline, and subtracting the
        // descender lifts the baseline above the line's bottom: top 20, height 24 and a descender
        // of -6 give y + 2.
        s->setPosition(float(x + s->glyph->left) / scale,
                       float(y + s->glyph->top - s->glyph->height - descender) / scale);
      } else {
        // Images have no baseline and stand on the bottom of the line.
        s->setPosition(float(x) / scale, float(y) / scale);
      }
      x += advanceOf(s) + m_spacing;
    }
    y -= int(place.lineHeight);
  }
}

void LabelPelFont::visit() {
  if (!isVisible()) return;
  // Another label may have grown the shared atlas: every texture rectangle is stale then.
  if (m_atlas && !(m_atlas->getCacheSize() == m_atlasSizeAtBuild)) updateLabel();
  eng::Sprite::visit();
}

void LabelPelFont::setAnchorPoint(const eng::Point& point) {
  if (point == getAnchorPoint()) return;
  eng::Sprite::setAnchorPoint(point);
  placeLines();
}

void LabelPelFont::setOpacity(uint8_t opacity) {
  eng::Sprite::setOpacity(opacity);
  for (FontSprite* sprite : m_children) {
    if (!sprite || !sprite->isVisible()) continue;
    sprite->setOpacity(opacity);
    eng::Node* outline = sprite->getChildByTag(0);
    if (outline && outline->isVisible()) static_cast<FontStrokerSprite*>(outline)->setOpacity(opacity);
  }
}

void LabelPelFont::setTouchEnabled(bool enabled) {
  if (enabled == m_touchEnabled) return;
  m_touchEnabled = enabled;
  // Outside a running scene only the flag changes; onEnter registers the label later. The early
  // return for an unchanged value avoids registering twice.
  if (!isRunning()) return;
  eng::TouchDispatcher* dispatcher = eng::Director::shared()->getTouchDispatcher();
  if (enabled) dispatcher->addTargetedDelegate(this, m_touchPriority, true);
  else dispatcher->removeDelegate(this);
}

void LabelPelFont::onEnter() {
  eng::Sprite::onEnter();
  if (m_touchEnabled) eng::Director::shared()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
}

void LabelPelFont::onExit() {
  if (m_touchEnabled) eng::Director::shared()->getTouchDispatcher()->removeDelegate(this);
  eng::Sprite::onExit();
}

bool LabelPelFont::isTouchInside(eng::Touch* touch) {
  if (!touch) return false;
  // The bounding box is in the parent's space, so the touch is converted to that space and not to
  // the label's own.
  const eng::Point point = getParent() ? getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
  return getBoundingBox().containsPoint(point);
}

// Takes a point in the label's space, where the sprites' boxes lie. Testing sprite by sprite lets
// a link that wraps over two lines be hit on both, but not in the empty space beside them.
tagElementLinke* LabelPelFont::isTouchLinked(const eng::Point& point) const {
  tagElementLinke* current = nullptr;
  for (String::size_type i = 0; i < m_text.length(); ++i) {
    const uint32_t c = m_text[i];
    if (c == '\r' || c == '\n') continue;
    if (c == kMarkupLinkEnd) {
      current = nullptr;
      continue;
    }
    if (isLinkStart(c)) {
      // A new start replaces the open link, so links do not nest. An index out of range gives
      // null, and that span then reacts to nothing.
      current = getLinked(c);
      continue;
    }
    // A colour change inside a link does not end it, and an image inside a link can be touched
    // like a glyph.
    if (isMarkup(c) && !isImage(c)) continue;
    FontSprite* sprite = i < m_indexToSprite.size() ? m_indexToSprite[i] : nullptr;
    if (current && sprite && sprite->getBoundingBox().containsPoint(point)) return current;
  }
  return nullptr;
}

void LabelPelFont::onTouchNode(FontSprite* sprite) { PEL_ASSERT_AT(sprite != nullptr, "onTouchNode", __LINE__); }

bool LabelPelFont::touchBegan(eng::Touch* touch) {
  if (!isRunning() || !isVisibleFromRoot() || !isEnabledFromRoot() || !isTouchInside(touch)) return false;
  // The touch is taken only when it begins on a link; plain text returns false.
  return isTouchLinked(convertTouchToNodeSpace(touch)) != nullptr;
}

void LabelPelFont::touchEnded(eng::Touch* touch) {
  if (!isVisible() || !isTouchInside(touch)) return;
  // The link is looked up again where the finger lifts, so moving off the links before lifting
  // calls nothing.
  tagElementLinke* link = isTouchLinked(convertTouchToNodeSpace(touch));
  if (!link || !m_delegate) return;
  // The handler may set a new text (dropping this link) or destroy the label.
  eng::Retained keepLabel(this);
  eng::Retained keepDelegate(m_delegate);
  tagElementLinke copy;
  copy.id = link->id;
  copy.param = link->param;
  // The handler gets the address of a local copy, valid only during the call.
  m_delegate->onTouchLinked(touch->getLocation(), &copy);
}
