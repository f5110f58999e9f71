#include "engine/DebugDraw.h"
#include "engine/Renderer.h"

namespace eng {

void drawLine(const Point& from, const Point& to, const Color4B& color) {
  const Point points[] = {from, to};
  Renderer::drawLines(points, 2, false, color);
}

void drawRect(const Point& origin, const Point& destination, const Color4B& color) {
  const Point points[] = {origin, Point(destination.x, origin.y), destination, Point(origin.x, destination.y)};
  Renderer::drawLines(points, 4, true, color);
}

void drawPoly(const std::vector<Point>& points, bool closed, const Color4B& color) {
  Renderer::drawLines(points.data(), static_cast<unsigned>(points.size()), closed, color);
}

}  // namespace eng
