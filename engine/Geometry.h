// The engine's plane geometry: points, sizes, rectangles and 2D affine transforms. Coordinates
// are floats in points, y upwards (the drawing space); screen coordinates only meet these
// through the director's conversions.
#pragma once

namespace eng {

struct Point {
  float x = 0;
  float y = 0;
  Point() {}
  Point(float px, float py) : x(px), y(py) {}
  bool equals(const Point& o) const { return x == o.x && y == o.y; }
  Point operator+(const Point& o) const { return Point(x + o.x, y + o.y); }
  Point operator-(const Point& o) const { return Point(x - o.x, y - o.y); }
  Point operator*(float s) const { return Point(x * s, y * s); }
  bool operator==(const Point& o) const { return equals(o); }
  bool operator!=(const Point& o) const { return !equals(o); }
  float getDistance(const Point& o) const;
};

struct Size {
  float width = 0;
  float height = 0;
  Size() {}
  Size(float w, float h) : width(w), height(h) {}
  bool equals(const Size& o) const { return width == o.width && height == o.height; }
  bool operator==(const Size& o) const { return equals(o); }
  bool operator!=(const Size& o) const { return !equals(o); }
};

struct Rect {
  Point origin;
  Size size;
  Rect() {}
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  Rect(const Point& o, const Size& s) : origin(o), size(s) {}

  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width / 2; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height / 2; }
  float getMaxY() const { return origin.y + size.height; }

  // Edges belong to the rectangle.
  bool containsPoint(const Point& p) const;
  // Rectangles that only touch along an edge or at a corner intersect.
  bool intersectsRect(const Rect& other) const;
  // Grows this rectangle into the smallest one holding both.
  void superimposed(const Rect& other);
  Point center() const { return Point(getMidX(), getMidY()); }
  bool equals(const Rect& o) const { return origin.equals(o.origin) && size.equals(o.size); }
  bool operator==(const Rect& o) const { return equals(o); }
  bool operator!=(const Rect& o) const { return !equals(o); }

  // Origin (0, 0), size (0, 0): the box queries' "no box".
  static const Rect& zero();
};

// The overlap of two rectangles; the zero rectangle when the width or height would be 0 or less.
Rect intersection(const Rect& a, const Rect& b);

// | a c tx |
// | b d ty |   applied to column vectors (x, y, 1).
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1;
  float tx = 0, ty = 0;

  static AffineTransform identity() { return AffineTransform(); }
  static AffineTransform make(float a, float b, float c, float d, float tx, float ty);
  AffineTransform translated(float x, float y) const;
  AffineTransform scaled(float sx, float sy) const;
  // Radians, counter-clockwise in the drawing space.
  AffineTransform rotated(float radians) const;
  // this applied after other: result(p) = this(other(p)).
  AffineTransform after(const AffineTransform& other) const;
  AffineTransform inverted() const;
  Point apply(const Point& p) const;
  Rect apply(const Rect& r) const;  // the bounding box of the transformed corners
  bool operator==(const AffineTransform& o) const;
};

}  // namespace eng
