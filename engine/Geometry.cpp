/*
 * Implements the rectangle operations and the affine transforms. Rectangles are compared and
 * combined by their edges, then turned back into origin and size. The transform methods return new
 * values and leave their operand as it was; translated, scaled and rotated put the new step before
 * the existing mapping, while after composes two complete transforms.
 */
#include "engine/Geometry.h"
#include <algorithm>
#include <cmath>

namespace eng {

float Point::getDistance(const Point& o) const { return std::hypot(x - o.x, y - o.y); }

bool Rect::containsPoint(const Point& p) const {
  return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& o) const {
  return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
           o.getMaxY() < getMinY());
}

// An empty rectangle is not ignored: the zero rectangle grown by (10, 10, 5, 5) becomes (0, 0, 15,
// 15). The edges are taken first because the assignment overwrites them.
void Rect::superimposed(const Rect& o) {
  float left = std::min(getMinX(), o.getMinX());
  float bottom = std::min(getMinY(), o.getMinY());
  float right = std::max(getMaxX(), o.getMaxX());
  float top = std::max(getMaxY(), o.getMaxY());
  *this = Rect(left, bottom, right - left, top - bottom);
}

const Rect& Rect::zero() {
  static const Rect z;
  return z;
}

Rect intersection(const Rect& a, const Rect& b) {
  float left = std::max(a.getMinX(), b.getMinX());
  float bottom = std::max(a.getMinY(), b.getMinY());
  float right = std::min(a.getMaxX(), b.getMaxX());
  float top = std::min(a.getMaxY(), b.getMaxY());
  if (right - left <= 0 || top - bottom <= 0) return Rect::zero();
  return Rect(left, bottom, right - left, top - bottom);
}

AffineTransform AffineTransform::make(float a, float b, float c, float d, float tx, float ty) {
  AffineTransform t;
  t.a = a; t.b = b; t.c = c; t.d = d; t.tx = tx; t.ty = ty;
  return t;
}

// The offset passes through the linear part: under a scale of 2, translated(5, 0) adds 10 to tx.
AffineTransform AffineTransform::translated(float x, float y) const {
  return make(a, b, c, d, tx + a * x + c * y, ty + b * x + d * y);
}

AffineTransform AffineTransform::scaled(float sx, float sy) const {
  return make(a * sx, b * sx, c * sy, d * sy, tx, ty);
}

AffineTransform AffineTransform::rotated(float radians) const {
  float s = std::sin(radians), co = std::cos(radians);
  // A quarter turn of the identity gives a = 0, b = 1, c = -1, d = 0, taking (1, 0) to (0, 1) up
  // to rounding.
  return make(a * co + c * s, b * co + d * s, c * co - a * s, d * co - b * s, tx, ty);
}

AffineTransform AffineTransform::after(const AffineTransform& o) const {
  return make(a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
              a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty);
}

AffineTransform AffineTransform::inverted() const {
  float det = a * d - b * c;
  if (det == 0) return identity();  // a collapsed node maps nothing back; keep callers finite
  float k = 1.0f / det;
  // Scale 2 with tx 10 has det 4, so the inverse has scale 0.5 and tx -5: 5 maps to 20 and back to
  // 5.
  return make(k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty));
}

Point AffineTransform::apply(const Point& p) const {
  return Point(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
}

Rect AffineTransform::apply(const Rect& r) const {
  // All four corners are needed, since a rotation or a negative scale changes which one is the
  // extreme.
  Point corners[4] = {apply(Point(r.getMinX(), r.getMinY())), apply(Point(r.getMaxX(), r.getMinY())),
                      apply(Point(r.getMinX(), r.getMaxY())), apply(Point(r.getMaxX(), r.getMaxY()))};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Exact comparison without tolerance, so transforms that differ only by rounding are unequal.
bool AffineTransform::operator==(const AffineTransform& o) const {
  return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
}

}  // namespace eng
