// The bitmap-font label: a plain UTF-8 text (no markup) drawn with a bitmap font, one child
// sprite per code point that has a glyph, cut out of the glyph's page. Lines break at line
// breaks and, with wrap, at the maximum width; every setter lays the text out again at once.
// The glyphs keep the colours of their pages.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "engine/Sprite.h"
#include "pelFont/PelBFont.h"
#include "pelFont/TextLines.h"
#include "support/String.h"

class LabelPelBFont : public eng::Sprite {
public:
  class FontSprite : public eng::Sprite {
  public:
    CharGlyph glyph{};  // a copy: the record it shows
    uint32_t codePoint = 0;
    int advance() const { return glyph.advance; }
  };

  // Pending release; null when the font cannot be read.
  static LabelPelBFont* create(const char* fontPath);
  static LabelPelBFont* create(const char* text, const char* fontPath, int hAlign, int vAlign, bool wrap,
                               const eng::Size& maxSize, bool sizeToContent);

  bool Init(const char* text, const char* fontPath, int hAlign, int vAlign, bool wrap, const eng::Size& maxSize,
            bool sizeToContent);
  void setTextAlignment(int hAlign, int vAlign);
  void setMaxSize(const eng::Size& size, bool sizeToContent);
  void setWarppedEnabled(bool wrap);
  // False for a null text or the current one.
  bool SetText(const char* text);
  void setOpacity(uint8_t opacity) override;

  const char* GetText() const { return m_rawText.c_str(); }
  PelBFont* getFont() const { return m_font; }
  const eng::Size& getTextSize() const { return m_textSize; }
  std::vector<String> getLines() const;
  // The sprite of the code point at the index in the current text, or null.
  FontSprite* getFontSprite(size_t index) const;

private:
  LabelPelBFont() {}
  bool initWithFont(const char* fontPath);
  bool rebuild();
  void layout();
  int stepAt(size_t index) const;

  PelBFont* m_font = nullptr;  // kept by the manager
  std::string m_rawText;
  String m_text;
  std::vector<textlines::Line> m_lines;
  int m_hAlign = 0, m_vAlign = 0;
  eng::Size m_maxSize;
  bool m_sizeToContent = false;
  eng::Size m_textSize;
  bool m_wrap = false;
  const int m_spacing = 1;
  std::map<size_t, FontSprite*> m_sprites;  // of the current text; the label's children
};
