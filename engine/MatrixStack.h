// 4x4 matrices (column-major, as GL takes them) and the projection and model-view stacks that
// visiting the node tree pushes and pops. Pure arithmetic: drawing reads the tops.
#pragma once
#include <cstddef>
#include <vector>
#include "engine/Geometry.h"

namespace eng {

struct Mat4 {
  float m[16];
  static Mat4 identity();
  static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
  static Mat4 fromAffine(const AffineTransform& t);
  Mat4 operator*(const Mat4& o) const;
  Point apply(const Point& p) const;  // z 0, w 1
};

class MatrixStack {
public:
  static MatrixStack& projection();
  static MatrixStack& modelView();
  MatrixStack() { m_stack.push_back(Mat4::identity()); }
  void push() { m_stack.push_back(m_stack.back()); }
  // The bottom entry stays; an unbalanced pop is a fault of the caller and is ignored.
  void pop() {
    if (m_stack.size() > 1) m_stack.pop_back();
  }
  void loadIdentity() { m_stack.back() = Mat4::identity(); }
  void load(const Mat4& m) { m_stack.back() = m; }
  void multiply(const Mat4& m) { m_stack.back() = m_stack.back() * m; }
  // Cheaper than multiply(Mat4::fromAffine(t)) for the 2D transforms of nodes.
  void multiply(const AffineTransform& t);
  const Mat4& top() const { return m_stack.back(); }
  size_t depth() const { return m_stack.size(); }

private:
  std::vector<Mat4> m_stack;
};

}  // namespace eng
