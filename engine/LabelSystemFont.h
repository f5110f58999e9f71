// The engine's plain text label in a system font (SystemFont): badges, dialog texts and menu
// items use it. The text is drawn into one alpha texture, tinted with the label's colour
// and opacity. Without dimensions the label is as large as its text; with them the text is
// wrapped to the width and aligned in the box. The content size is in points (pixels over
// the content scale factor), known with or without a drawing context.
#pragma once
#include <string>
#include "engine/Color.h"
#include "engine/Node.h"
#include "engine/SystemFont.h"

namespace eng {

class Texture2D;

class LabelSystemFont : public Node, public ColorProtocol {
public:
  static LabelSystemFont* create(const std::string& text, const std::string& fontName, float fontSize);
  static LabelSystemFont* create(const std::string& text, const std::string& fontName, float fontSize,
                                 const Size& dimensions, TextAlignment align,
                                 VerticalTextAlignment valign = VerticalTextAlignment::Top);
  LabelSystemFont();
  ~LabelSystemFont() override;
  bool init() override { return init("", "Arial", 12, Size(), TextAlignment::Center, VerticalTextAlignment::Top); }
  bool init(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
            TextAlignment align, VerticalTextAlignment valign);

  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return m_fontName; }
  void setFontSize(float size);
  float getFontSize() const { return m_fontSize; }
  void setDimensions(const Size& dimensions);
  const Size& getDimensions() const { return m_dimensions; }
  void setHorizontalAlignment(TextAlignment align);
  TextAlignment getHorizontalAlignment() const { return m_align; }
  void setVerticalAlignment(VerticalTextAlignment valign);
  VerticalTextAlignment getVerticalAlignment() const { return m_valign; }
  Texture2D* getTexture() const { return m_texture; }

  void setColor(const Color3B& color) override { m_color = color; }
  const Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override { m_opacity = opacity; }
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override { m_opacityModifyRGB = value; }
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

  void draw() override;

private:
  void update();

  std::string m_text;
  std::string m_fontName;
  float m_fontSize = 12;
  Size m_dimensions;
  TextAlignment m_align = TextAlignment::Center;
  VerticalTextAlignment m_valign = VerticalTextAlignment::Top;
  Color3B m_color = Color3B::white();
  uint8_t m_opacity = 255;
  bool m_opacityModifyRGB = false;
  Texture2D* m_texture = nullptr;  // one reference
  bool m_hasPixels = false;
};

}  // namespace eng
