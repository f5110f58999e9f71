/*
 * Shades a rectangle by giving its four corners their own colours and letting the GPU interpolate
 * between them. The start colour lives in the base layer's colour and the rest here; draw()
 * projects each corner on the unit direction to get a fraction t from 0 (start) to 1 (end).
 * setVector() keeps the direction non-zero, which draw() relies on when it divides by its length.
 */
#include "engine/LayerGradient.h"
#include <algorithm>
#include <cmath>
#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
  return create(start, end, Point(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Point& vector) {
  LayerGradient* layer = new LayerGradient;
  layer->initWithColor(start, end, vector);
  return autoreleased(layer);
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Point& vector) {
  // The base opacity starts at 255 because draw() multiplies it in; passing start.a would apply
  // the start alpha twice.
  LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
  m_endColor = Color3B(end.r, end.g, end.b);
  m_startOpacity = start.a;
  m_endOpacity = end.a;
  setVector(vector);
  return true;
}

void LayerGradient::setVector(const Point& vector) {
  float len = std::hypot(vector.x, vector.y);
  m_vector = std::isfinite(len) && len > 0 ? vector : Point(0, -1);
}

void LayerGradient::draw() {
  float len = std::hypot(m_vector.x, m_vector.y);
  Point u(m_vector.x / len, m_vector.y / len);
  // Corners of the unit square about its centre, projected on the direction: -k at the
  // start side, +k at the end side.
  float k = m_compressed ? (std::fabs(u.x) + std::fabs(u.y)) / 2 : 0.5f;
  const float w = m_contentSize.width, h = m_contentSize.height;
  const Point corners[4] = {Point(0, 0), Point(w, 0), Point(0, h), Point(w, h)};
  const Point unit[4] = {Point(-0.5f, -0.5f), Point(0.5f, -0.5f), Point(-0.5f, 0.5f), Point(0.5f, 0.5f)};
  const Color3B& s = getColor();
  const Color3B& e = m_endColor;
  const float layerOpacity = getOpacity() / 255.0f;
  TexVertex v[4];
  for (int i = 0; i < 4; ++i) {
    // For vector (1, -1) compressed, k is about 0.707 and the top left corner projects to -0.707,
    // so t is 0; uncompressed, t would be -0.207 and is clamped.
    float t = std::clamp(0.5f + (unit[i].x * u.x + unit[i].y * u.y) / (2 * k), 0.0f, 1.0f);
    auto mix = [t](int a, int b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    v[i].x = corners[i].x;
    v[i].y = corners[i].y;
    uint8_t a = static_cast<uint8_t>(std::lround((m_startOpacity + (m_endOpacity - m_startOpacity) * t) * layerOpacity));
    v[i].color = Color4B(mix(s.r, e.r), mix(s.g, e.g), mix(s.b, e.b), a);
  }
  Renderer::drawVertices(nullptr, BlendFunc::alphaNonPremultiplied(), Primitive::TriangleStrip, v, 4);
}

}  // namespace eng
