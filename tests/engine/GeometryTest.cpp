/*
 * Checks rectangle and affine transform arithmetic on plain values, without a director or a view.
 * Edges belong to a rectangle when asking what it contains or touches, yet an overlap without area
 * is reported as the zero rectangle. Positive angles turn counter-clockwise, with y pointing up.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "engine/Geometry.h"

using eng::AffineTransform;
using eng::Point;
using eng::Rect;

namespace {

TEST(Geometry, ContainsPointIncludesEdges) {
  const Rect r(10, 20, 30, 40);
  struct Case { const char* name; Point p; bool inside; };
  const Case cases[] = {
      {"inside", {20, 30}, true},
      {"lower-left corner", {10, 20}, true},
      {"upper-right corner", {40, 60}, true},
      {"on the right edge", {40, 30}, true},
      {"just right of it", {40.01f, 30}, false},
      {"below", {20, 19.99f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.name;
}

TEST(Geometry, RectanglesThatTouchIntersect) {
  const Rect a(0, 0, 10, 10);
  struct Case { const char* name; Rect b; bool meets; };
  const Case cases[] = {
      {"overlap", {5, 5, 10, 10}, true},
      {"shared edge", {10, 0, 5, 5}, true},
      {"shared corner", {10, 10, 5, 5}, true},
      {"inside", {2, 2, 1, 1}, true},
      {"gap to the right", {10.5f, 0, 5, 5}, false},
      {"gap above", {0, 10.5f, 5, 5}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.intersectsRect(c.b), c.meets) << c.name;
    // The answer may not depend on which rectangle is asked.
    EXPECT_EQ(c.b.intersectsRect(a), c.meets) << c.name << " (swapped)";
  }
}

TEST(Geometry, IntersectionAndSuperimposed) {
  EXPECT_EQ(eng::intersection(Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
  // Touching edges overlap in nothing: the zero rectangle.
  EXPECT_EQ(eng::intersection(Rect(0, 0, 10, 10), Rect(10, 0, 5, 5)), Rect::zero());

  Rect grown(0, 0, 10, 10);
  grown.superimposed(Rect(2, 2, 3, 3));  // one lying inside leaves it unchanged
  EXPECT_EQ(grown, Rect(0, 0, 10, 10));
  // The new one spans x -5 to -2 and y 4 to 24. Joined with 0 to 10 on both axes that makes x -5
  // to 10 and y 0 to 24, so 15 x 24 with its centre at (2.5, 12).
  grown.superimposed(Rect(-5, 4, 3, 20));
  EXPECT_EQ(grown, Rect(-5, 0, 15, 24));
  EXPECT_EQ(grown.center(), Point(2.5f, 12));
}

TEST(Geometry, AffineTransformsComposeAndInvert) {
  const Point p(3, 4);
  struct Case { const char* name; AffineTransform t; Point expected; };
  // The call made last acts on the point first. In the last row (3, 4) is scaled to (6, 8) and
  // then moved to (7, 9); the other order would give (8, 10).
  const Case cases[] = {
      {"translate", AffineTransform::identity().translated(10, -2), {13, 2}},
      {"scale", AffineTransform::identity().scaled(2, 3), {6, 12}},
      {"rotate a quarter counter-clockwise", AffineTransform::identity().rotated(float(M_PI / 2)), {-4, 3}},
      {"translate after scale", AffineTransform::identity().translated(1, 1).scaled(2, 2), {7, 9}},
  };
  for (const Case& c : cases) {
    Point q = c.t.apply(p);
    EXPECT_NEAR(q.x, c.expected.x, 1e-5) << c.name;
    EXPECT_NEAR(q.y, c.expected.y, 1e-5) << c.name;
    // The inverse must lead back to the starting point, up to float rounding.
    Point back = c.t.inverted().apply(q);
    EXPECT_NEAR(back.x, p.x, 1e-5) << c.name;
    EXPECT_NEAR(back.y, p.y, 1e-5) << c.name;
  }
  // A collapsed transform has no inverse; the identity keeps callers finite.
  EXPECT_EQ(AffineTransform::identity().scaled(0, 1).inverted(), AffineTransform::identity());
}

TEST(Geometry, TransformOfARectIsTheBoxOfItsCorners) {
  // The corner (10, 20) turns to (-20, 10), so the box reaches from x -20 to 0 and from y 0 to 10:
  // width and height change places.
  Rect r = AffineTransform::identity().rotated(float(M_PI / 2)).apply(Rect(0, 0, 10, 20));
  EXPECT_NEAR(r.origin.x, -20, 1e-4);
  EXPECT_NEAR(r.origin.y, 0, 1e-4);
  EXPECT_NEAR(r.size.width, 20, 1e-4);
  EXPECT_NEAR(r.size.height, 10, 1e-4);
}

}  // namespace
