/*
 * Turns a string into a tinted quad. Every change to the text, font, box or alignment ends in
 * update(), which renders the string in device pixels, uploads it to the label's single texture
 * and derives the content size in points. draw() then only maps that texture onto the content size
 * and applies colour and opacity as vertex colour, so tint changes need no new rendering. init()
 * must come before the setters, because update() writes into the texture that init() creates.
 */
#include "engine/LabelSystemFont.h"
#include <cmath>
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace eng {

LabelSystemFont* LabelSystemFont::create(const std::string& text, const std::string& fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(), TextAlignment::Center, VerticalTextAlignment::Top);
}

LabelSystemFont* LabelSystemFont::create(const std::string& text, const std::string& fontName, float fontSize,
                                         const Size& dimensions, TextAlignment align, VerticalTextAlignment valign) {
  return createWith<LabelSystemFont>(text, fontName, fontSize, dimensions, align, valign);
}

LabelSystemFont::LabelSystemFont() { setAnchorPoint(Point(0.5f, 0.5f)); }

LabelSystemFont::~LabelSystemFont() {
  // Null when init() never ran.
  if (m_texture) m_texture->release();
}

bool LabelSystemFont::init(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextAlignment align, VerticalTextAlignment valign) {
  m_texture = new Texture2D;
  m_text = text;
  m_fontName = fontName;
  m_fontSize = fontSize;
  m_dimensions = dimensions;
  m_align = align;
  m_valign = valign;
  update();
  return true;
}

void LabelSystemFont::setString(const std::string& text) {
  // Setting the same value again skips the rendering and the upload. The other setters follow the
  // same rule.
  if (text == m_text) return;
  m_text = text;
  update();
}

void LabelSystemFont::setFontName(const std::string& name) {
  if (name == m_fontName) return;
  m_fontName = name;
  update();
}

void LabelSystemFont::setFontSize(float size) {
  if (size == m_fontSize) return;
  m_fontSize = size;
  update();
}

void LabelSystemFont::setDimensions(const Size& dimensions) {
  if (dimensions == m_dimensions) return;
  m_dimensions = dimensions;
  update();
}

void LabelSystemFont::setHorizontalAlignment(TextAlignment align) {
  if (align == m_align) return;
  m_align = align;
  update();
}

void LabelSystemFont::setVerticalAlignment(VerticalTextAlignment valign) {
  if (valign == m_valign) return;
  m_valign = valign;
  update();
}

void LabelSystemFont::update() {
  float scale = Director::shared()->getContentScaleFactor();
  auto pixels = [scale](float points) {
    float p = points * scale;
    // Negative, NaN and infinite sizes become 0, and the cap is applied before the cast because
    // converting an out-of-range float to int is undefined. At scale 2, 100 points give 200
    // pixels.
    return p > 0 && std::isfinite(p) ? static_cast<int>(std::min(p, static_cast<float>(SystemFont::kMaxSide))) : 0;
  };
  // Both sides of the box or neither: a box with one side 0 takes the text's size.
  int boxW = pixels(m_dimensions.width), boxH = pixels(m_dimensions.height);
  if (boxW == 0 || boxH == 0) boxW = boxH = 0;
  TextBitmap bitmap;
  SystemFont::render(m_text, m_fontName, m_fontSize * scale, boxW, boxH, m_align, m_valign, &bitmap);
  // An empty result leaves the old texture contents in place, so this flag is what stops draw()
  // from showing them.
  m_hasPixels = bitmap.width > 0 && bitmap.height > 0;
  if (m_hasPixels) {
    Size inPixels(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
    m_texture->initWithData(bitmap.coverage.data(), bitmap.coverage.size(), PixelFormat::A8,
                            static_cast<unsigned>(bitmap.width), static_cast<unsigned>(bitmap.height), inPixels);
    setContentSize(Size(inPixels.width / scale, inPixels.height / scale));
  } else {
    // With nothing to show the label still keeps its box: 200 pixels at scale 2 are 100 points,
    // and no box gives a zero size.
    setContentSize(Size(boxW / scale, boxH / scale));
  }
}

void LabelSystemFont::draw() {
  if (!m_hasPixels || !m_texture->getName()) return;
  float w = m_contentSize.width, h = m_contentSize.height;
  float s = m_texture->getMaxS(), t = m_texture->getMaxT();
  uint8_t r = m_color.r, g = m_color.g, b = m_color.b;
  // Integer maths, rounding down: 200 at opacity 128 becomes 25600 / 255 = 100.
  if (m_opacityModifyRGB) {
    r = static_cast<uint8_t>(r * m_opacity / 255);
    g = static_cast<uint8_t>(g * m_opacity / 255);
    b = static_cast<uint8_t>(b * m_opacity / 255);
  }
  Color4B c(r, g, b, m_opacity);
  // Rows go up from the top of the text: the top row is texture row 0.
  TexQuad quad;
  quad.bl = TexVertex{0, 0, c, 0, t};
  quad.br = TexVertex{w, 0, c, s, t};
  quad.tl = TexVertex{0, h, c, 0, 0};
  quad.tr = TexVertex{w, h, c, s, 0};
  Renderer::drawQuads(m_texture, nullptr, BlendFunc::alphaNonPremultiplied(), &quad, 1);
}

}  // namespace eng
