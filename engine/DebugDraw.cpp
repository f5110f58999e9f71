/*
 * Turns points into vertices of one colour and submits them untextured with non-premultiplied
 * alpha blending; lines, rectangles and polygons all go through one helper.
 */
#include "engine/DebugDraw.h"
#include "engine/Renderer.h"

namespace eng {

namespace {
void drawOutline(const Point* points, size_t count, bool closed, const Color4B& color) {
  std::vector<TexVertex> v(count);
  for (size_t i = 0; i < count; ++i) {
    v[i].x = points[i].x;
    v[i].y = points[i].y;
    v[i].color = color;
  }
  Renderer::drawVertices(nullptr, BlendFunc::alphaNonPremultiplied(), closed ? Primitive::LineLoop : Primitive::LineStrip,
                         v.data(), v.size());
}
}  // namespace

void drawLine(const Point& from, const Point& to, const Color4B& color) {
  const Point points[] = {from, to};
  drawOutline(points, 2, false, color);
}

void drawRect(const Point& origin, const Point& destination, const Color4B& color) {
  // The corners run round the edge, so neighbours share a side: (1, 2) to (5, 8) gives (1, 2), (5,
  // 2), (5, 8), (1, 8), and the line loop closes the last side.
  const Point points[] = {origin, Point(destination.x, origin.y), destination, Point(origin.x, destination.y)};
  drawOutline(points, 4, true, color);
}

void drawPoly(const std::vector<Point>& points, bool closed, const Color4B& color) {
  drawOutline(points.data(), points.size(), closed, color);
}

}  // namespace eng
