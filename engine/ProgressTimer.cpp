/*
 * Draws part of a sprite in proportion to a percentage. On each draw it reads the sprite's quad,
 * picks points in its unit square and maps them back through at(): a bar is a smaller rectangle,
 * the other kind a triangle fan swept from twelve o'clock. Colour and opacity live in the sprite,
 * which the timer retains.
 */
#include "engine/ProgressTimer.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// std::clamp would let a NaN through, so it is turned into 0 first.
float clamp01(float v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f); }

// The sprite's quad at (s, t) of its unit square: position, texture coordinates, colour.
TexVertex at(const TexQuad& q, float s, float t) {
  // Weights the four corners by closeness: with the left edge at 10 and the right at 50, s = 0.25
  // gives 20.
  auto mix = [s, t](float bl, float br, float tl, float tr) {
    return bl * (1 - s) * (1 - t) + br * s * (1 - t) + tl * (1 - s) * t + tr * s * t;
  };
  TexVertex v;
  v.x = mix(q.bl.x, q.br.x, q.tl.x, q.tr.x);
  v.y = mix(q.bl.y, q.br.y, q.tl.y, q.tr.y);
  v.u = mix(q.bl.u, q.br.u, q.tl.u, q.tr.u);
  v.v = mix(q.bl.v, q.br.v, q.tl.v, q.tr.v);
  v.color = q.bl.color;
  return v;
}

// The window [lo, hi] of length `fraction` around mid, moved to stay inside [0, 1].
void window(float mid, float fraction, float* lo, float* hi) {
  *lo = mid - fraction / 2;
  *hi = mid + fraction / 2;
  // What is cut off on one side is added to the other, keeping the length: mid 0.1 and fraction
  // 0.5 give [-0.15, 0.35], moved to [0, 0.5].
  if (*lo < 0) { *hi -= *lo; *lo = 0; }
  if (*hi > 1) { *lo -= *hi - 1; *hi = 1; }
  *lo = std::max(0.0f, *lo);
}

// Angle of p seen from m, from twelve o'clock in the sweep's direction, in [0, 2 pi).
float sweepAngle(const Point& m, const Point& p, bool reverse) {
  float dx = p.x - m.x, dy = p.y - m.y;
  // Passing x first measures clockwise from the y axis: a point straight to the right gives pi /
  // 2. Negating dx mirrors the sweep.
  float a = std::atan2(reverse ? -dx : dx, dy);
  return a < 0 ? a + kTwoPi : a;
}

// Where the ray from m at the sweep angle leaves the unit square.
Point exitPoint(const Point& m, float angle, bool reverse) {
  float dx = std::sin(angle) * (reverse ? -1 : 1), dy = std::cos(angle);
  float t = 1e9f;
  // The nearest edge ahead wins. A direction almost parallel to an edge skips it, which avoids
  // dividing by nearly zero.
  if (dx > 1e-6f) t = std::min(t, (1 - m.x) / dx);
  if (dx < -1e-6f) t = std::min(t, -m.x / dx);
  if (dy > 1e-6f) t = std::min(t, (1 - m.y) / dy);
  if (dy < -1e-6f) t = std::min(t, -m.y / dy);
  return Point(clamp01(m.x + dx * t), clamp01(m.y + dy * t));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  if (!sprite) return nullptr;
  ProgressTimer* p = new ProgressTimer;
  p->initWithSprite(sprite);
  return autoreleased(p);
}

ProgressTimer::~ProgressTimer() {
  if (m_sprite) m_sprite->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  m_anchorPoint = Point(0.5f, 0.5f);
  setSprite(sprite);
  return sprite != nullptr;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  assignRetained(m_sprite, sprite);
  setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
  m_percentage = std::isnan(percentage) ? 0 : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Point& midpoint) { m_midpoint = Point(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setBarChangeRate(const Point& rate) { m_barChangeRate = Point(clamp01(rate.x), clamp01(rate.y)); }

void ProgressTimer::setColor(const Color3B& color) {
  if (m_sprite) m_sprite->setColor(color);
}
const Color3B& ProgressTimer::getColor() const {
  static const Color3B white = Color3B::white();
  return m_sprite ? m_sprite->getColor() : white;
}
void ProgressTimer::setOpacity(uint8_t opacity) {
  if (m_sprite) m_sprite->setOpacity(opacity);
}
uint8_t ProgressTimer::getOpacity() const { return m_sprite ? m_sprite->getOpacity() : 255; }
void ProgressTimer::setOpacityModifyRGB(bool value) {
  if (m_sprite) m_sprite->setOpacityModifyRGB(value);
}
bool ProgressTimer::isOpacityModifyRGB() const { return m_sprite && m_sprite->isOpacityModifyRGB(); }

void ProgressTimer::draw() {
  if (!m_sprite || !m_sprite->getTexture() || m_percentage <= 0) return;
  const TexQuad& q = m_sprite->getQuad();
  const float alpha = m_percentage / 100;
  std::vector<TexVertex> v;
  Primitive primitive = Primitive::TriangleStrip;
  if (m_type == ProgressTimerType::Bar) {
    float x0, x1, y0, y1;
    // A rate of 0 keeps the full length on that axis and 1 follows the percentage; a rate of 0.5
    // at 25% shows 0.625.
    window(m_midpoint.x, 1 - m_barChangeRate.x + alpha * m_barChangeRate.x, &x0, &x1);
    window(m_midpoint.y, 1 - m_barChangeRate.y + alpha * m_barChangeRate.y, &y0, &y1);
    v = {at(q, x0, y0), at(q, x1, y0), at(q, x0, y1), at(q, x1, y1)};
  } else {
    primitive = Primitive::TriangleFan;
    const Point& m = m_midpoint;
    const float end = alpha * kTwoPi;
    v.push_back(at(q, m.x, m.y));
    v.push_back(at(q, m.x, 1));
    // The square's corners in the order the sweep meets them.
    std::vector<std::pair<float, Point>> corners;
    for (const Point& c : {Point(1, 1), Point(1, 0), Point(0, 0), Point(0, 1)}) {
      // With the midpoint at the centre and 50%, end is pi, so the forward sweep keeps (1, 1) and
      // (1, 0) and closes at (0.5, 0).
      float a = sweepAngle(m, c, m_reverse);
      if (a < end) corners.push_back({a, c});
    }
    // A fan needs its rim in sweep order, which changes with the midpoint and the direction.
    std::sort(corners.begin(), corners.end(),
              [](const std::pair<float, Point>& a, const std::pair<float, Point>& b) { return a.first < b.first; });
    for (auto& c : corners) v.push_back(at(q, c.second.x, c.second.y));
    // At 100% the rim closes exactly where it began, without rounding from exitPoint.
    Point last = alpha >= 1 ? Point(m.x, 1) : exitPoint(m, end, m_reverse);
    v.push_back(at(q, last.x, last.y));
  }
  Renderer::drawVertices(m_sprite->getTexture(), m_sprite->getBlendFunc(), primitive, v.data(), v.size());
}

}  // namespace eng
