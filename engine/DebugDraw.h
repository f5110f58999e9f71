// Outlines in one colour, drawn in the current model-view space from a node's draw(): the
// control kit's debug outlines. Nothing is drawn without a drawing context.
#pragma once
#include <vector>
#include "engine/Color.h"
#include "engine/Geometry.h"

namespace eng {

void drawLine(const Point& from, const Point& to, const Color4B& color);
// The rectangle with corners origin and destination.
void drawRect(const Point& origin, const Point& destination, const Color4B& color);
// A polygon through the points; open leaves out the edge back to the first point.
void drawPoly(const std::vector<Point>& points, bool closed, const Color4B& color);

}  // namespace eng
