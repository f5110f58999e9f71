// The rich-text label: every code point of its text becomes a child sprite cut out of the glyph
// atlas of its font at its pixel size (with an outline sprite behind it), markup adds colour
// runs, inline images and links; lines break at line breaks and, when asked, at the maximum
// width; a one-line label shortens its text with "...". Touches that begin on a link are
// claimed and reported to the label's own delegate when they end on one.
//
// Settings apply at the next layout: a different text, or a draw after the atlas changed size.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "engine/Sprite.h"
#include "engine/TouchDelegate.h"
#include "pelFont/PelFontDelegate.h"
#include "pelFont/TextLines.h"
#include "support/String.h"

class PelFont;
class PelFontCache;
struct tgaGlyphData;

class LabelPelFont : public eng::Sprite, public eng::TouchDelegate, public PelFontElementList {
public:
  // One drawn code point: a glyph or an image.
  class FontSprite : public eng::Sprite {
  public:
    int index = 0;
    bool isGlyph = true;
    tgaGlyphData* glyph = nullptr;
    eng::SpriteFrame* frame = nullptr;  // kept by the label's image list
  };
  class FontStrokerSprite : public eng::Sprite {
  public:
    tgaGlyphData* glyph = nullptr;
  };

  // Null when no font is installed under the name. The caller owns the reference.
  static LabelPelFont* Create(const char* fontName);
  // Pending release.
  static LabelPelFont* Create(PelFontDelegate* delegate, const char* text, int hAlign, int vAlign, bool wrap,
                              const eng::Size& maxSize, bool sizeToContent, const char* fontName);
  ~LabelPelFont() override;

  bool Init(PelFontDelegate* delegate, const char* text, int hAlign, int vAlign, bool wrap, const eng::Size& maxSize,
            bool sizeToContent);
  void SetDelegate(PelFontDelegate* delegate) { m_delegate = delegate; }
  // The own delegate, else the font agent's global one.
  PelFontDelegate* getDelegate() const;
  void SetFontSize(int pixels);
  void SetTextColor(const eng::Color3B& color);
  void SetStrokerColor(const eng::Color3B& color) { m_strokerColor = color; }
  void setStrokerEnabled(bool enabled) { m_stroker = enabled; }
  bool isStrokerEnabled() const { return m_stroker; }
  void setWarppedEnabled(bool enabled) { m_wrap = enabled; }
  void setSingleLineEnabled(bool enabled) { m_singleLine = enabled; }
  void setTextAlignment(int hAlign, int vAlign) {
    m_hAlign = hAlign;
    m_vAlign = vAlign;
  }
  void setMaxSize(const eng::Size& size, bool sizeToContent) {
    m_maxSize = size;
    m_sizeToContent = sizeToContent;
  }
  const eng::Size& getMaxSize() const { return m_maxSize; }
  void OpenCheckFilter() { m_filter = true; }
  bool SetText(const char* text);
  bool SetText(const String& text);
  const char* GetText() const { return m_rawText.c_str(); }
  int getMaxLineHeight() const;
  int getDescenderHeight() const;

  int addImageElement(eng::SpriteFrame* frame) override;
  eng::SpriteFrame* getImageElement(uint32_t codePoint) const;
  int addElementLinke(std::unique_ptr<tagElementLinke> link) override;
  tagElementLinke* getLinked(uint32_t codePoint) const;
  FontSprite* getFontSprite(int index) const;

  const String& getCodePointText() const { return m_text; }
  // The lines of the last layout, as code points of the text.
  std::vector<String> getLines() const;
  const eng::Size& getTextSize() const { return m_textSize; }
  const eng::Color3B& getTextColor() const { return m_textColor; }
  const eng::Color3B& getStrokerColor() const { return m_strokerColor; }
  size_t getImageCount() const { return m_images.size(); }
  size_t getLinkCount() const { return m_links.size(); }

  // Touches on links.
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_touchEnabled; }
  void setTouchPriority(int priority) { m_touchPriority = priority; }
  tagElementLinke* isTouchLinked(const eng::Point& point) const;
  bool isTouchInside(eng::Touch* touch);
  virtual void onTouchNode(FontSprite* sprite);
  bool touchBegan(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

  void onEnter() override;
  void onExit() override;
  void visit() override;
  void setAnchorPoint(const eng::Point& point) override;
  void setOpacity(uint8_t opacity) override;

private:
  explicit LabelPelFont(PelFont* font);
  using Line = textlines::Line;

  void updateLabel();
  void buildSprites();
  void cutLines();
  void placeLines();
  int advanceOf(const FontSprite* sprite) const;
  int lineWidth(const Line& line) const;
  textlines::StepOf stepOf() const;
  FontSprite* spriteAt(size_t index, eng::Texture2D* texture);
  static void addSameTextureChild(eng::Sprite* parent, eng::Sprite* child, int zOrder, int tag);
  void clearImages();

  PelFont* m_font;
  PelFontDelegate* m_delegate = nullptr;
  std::string m_rawText;
  String m_text;
  std::vector<Line> m_lines;
  std::vector<eng::SpriteFrame*> m_images;
  std::vector<std::unique_ptr<tagElementLinke>> m_links;
  std::vector<FontSprite*> m_children;    // by code-point index; the node keeps them
  std::vector<FontSprite*> m_indexToSprite;  // of the current text
  eng::Size m_maxSize{255, 255};
  bool m_sizeToContent = true;
  eng::Size m_textSize;
  eng::Size m_atlasSizeAtBuild;
  bool m_singleLine = false;
  int m_hAlign = 0;
  int m_vAlign = 1;
  bool m_wrap = false;
  int m_fontSize = 0;
  bool m_stroker = true;
  eng::Color3B m_textColor{255, 255, 255};
  eng::Color3B m_strokerColor{155, 155, 155};
  PelFontCache* m_atlas = nullptr;
  bool m_touchEnabled = false;
  int m_spacing = 1;
  int m_touchPriority = 0;
  bool m_filter = false;
  bool m_layoutPending = false;  // a text arrived before any font size
  bool m_shortening = false;
};
