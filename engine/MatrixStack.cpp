/*
 * Builds 4x4 matrices and combines them on two process-wide stacks. Element (row, column) sits at
 * m[column * 4 + row], and a product applies its right operand first, so a node's transform
 * multiplied onto the top acts inside its parent's space. Each stack is created on first use and
 * starts with one identity entry.
 */
#include "engine/MatrixStack.h"

namespace eng {

Mat4 Mat4::identity() {
  Mat4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 o{};
  // With l = 0 and r = 800 the scale is 0.0025 and the offset -1, so x = 800 lands on 1. Opposite
  // planes must differ, or these divide by zero.
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  o.m[15] = 1;
  return o;
}

Mat4 Mat4::fromAffine(const AffineTransform& t) {
  Mat4 r = identity();
  r.m[0] = t.a; r.m[1] = t.b;
  r.m[4] = t.c; r.m[5] = t.d;
  r.m[12] = t.tx; r.m[13] = t.ty;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
      r.m[col * 4 + row] = s;
    }
  return r;
}

Point Mat4::apply(const Point& p) const {
  float w = m[3] * p.x + m[7] * p.y + m[15];
  float x = m[0] * p.x + m[4] * p.y + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[13];
  if (w != 0 && w != 1) return Point(x / w, y / w);
  return Point(x, y);
}

MatrixStack& MatrixStack::projection() {
  static MatrixStack s;
  return s;
}

MatrixStack& MatrixStack::modelView() {
  static MatrixStack s;
  return s;
}

void MatrixStack::multiply(const AffineTransform& t) {
  // Only the x, y and translation columns change for a transform in the plane.
  Mat4& a = m_stack.back();
  // New columns are held aside because all three sums need the old x and y columns.
  float c0[4], c1[4];
  for (int row = 0; row < 4; ++row) {
    c0[row] = a.m[row] * t.a + a.m[4 + row] * t.b;
    c1[row] = a.m[row] * t.c + a.m[4 + row] * t.d;
    a.m[12 + row] += a.m[row] * t.tx + a.m[4 + row] * t.ty;
  }
  for (int row = 0; row < 4; ++row) {
    a.m[row] = c0[row];
    a.m[4 + row] = c1[row];
  }
}

}  // namespace eng
