// Line cutting and line placement shared by the labels: a text of code points becomes lines
// of indices (hard breaks at 0, '\n' and '\r'; with wrap, per character at the maximum width),
// and aligned lines get their start positions. How wide a code point is stays the label's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include "engine/Geometry.h"
#include "support/String.h"

namespace textlines {

using Line = std::vector<size_t>;  // indices into the code-point text
// The pen step of the code point at an index, spacing included; negative: it takes no room
// and never breaks a line.
using StepOf = std::function<int(size_t)>;

// Widths and start positions are bounded to this many pixels either way: a damaged font's
// metrics times a long text would otherwise pass the range of int.
constexpr int64_t kMaxExtent = int64_t(1) << 30;
int bounded(double v);

bool isBreak(uint32_t c);
std::vector<Line> cut(const String& text, bool wrap, float maxWidth, const StepOf& step);
int width(const Line& line, const StepOf& step);
size_t widest(const std::vector<Line>& lines, const StepOf& step);

// Where the lines start: x of the text block, y of the first line's base. False for an
// alignment outside 0 to 2 horizontally (no line is placed then).
struct Placement {
  int hAlign = 0, vAlign = 0;
  eng::Size content, text;
  float lineHeight = 0;

  bool start(int* x, int* y) const;
  // The x of a line of the given width that starts at the block's x.
  int lineX(int blockX, int lineWidth) const;
};

}  // namespace textlines
