/*
 * Splits text into lines of indices, measures them and computes where they start. A label calls
 * cut first, passes the lines to width or widest, and feeds the measured size into Placement. The
 * step callback supplies each character's width throughout.
 */
#include "pelFont/TextLines.h"
#include <algorithm>
#include <cmath>

namespace textlines {

int bounded(double v) {
  // NaN passes through clamp unchanged, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  return int(std::clamp(v, -double(kMaxExtent), double(kMaxExtent)));
}

bool isBreak(uint32_t c) { return c == 0 || c == '\n' || c == '\r'; }

std::vector<Line> cut(const String& text, bool wrap, float maxWidth, const StepOf& step) {
  std::vector<Line> lines;
  std::vector<Line> pieces(1);
  for (String::size_type i = 0; i < text.length(); ++i) {
    if (isBreak(text[i])) pieces.emplace_back();
    else pieces.back().push_back(i);
  }
  for (size_t p = 0; p < pieces.size(); ++p) {
    const Line& piece = pieces[p];
    // A leading break adds no empty line, but later ones do: "\nab" gives one line, "ab\n" two.
    if (p == 0 && piece.empty()) continue;
    if (!wrap) {
      lines.push_back(piece);
      continue;
    }
    Line line;
    int64_t running = 0;
    for (size_t i : piece) {
      const int s = step(i);
      if (s >= 0) {
        // With steps of 10 and a maximum of 25, the third character would reach 30 and opens a new
        // line; an exact fit stays.
        if (float(running + s) > maxWidth) {
          lines.push_back(line);
          line.clear();
          running = 0;
        }
        running += s;
      }
      line.push_back(i);
    }
    lines.push_back(line);
  }
  return lines;
}

int width(const Line& line, const StepOf& step) {
  int64_t w = 0;
  for (size_t i : line) w += std::max(step(i), 0);
  return bounded(double(w));
}

size_t widest(const std::vector<Line>& lines, const StepOf& step) {
  int w = 0;
  for (const Line& line : lines) w = std::max(w, width(line, step));
  return size_t(w);
}

bool Placement::start(int* x, int* y) const {
  float sx = 0, sy = 0;
  switch (hAlign) {
    case 1: sx = (content.width - text.width) / 2; break;
    case 2: sx = content.width - text.width; break;
    default: break;
  }
  switch (vAlign) {
    case 0: sy = content.height - lineHeight; break;
    case 1: sy = (content.height - lineHeight) - (content.height - text.height) / 2; break;
    case 2: sy = text.height - lineHeight; break;
    default: break;
  }
  *x = bounded(sx);
  *y = bounded(sy);
  return hAlign >= 0 && hAlign <= 2;
}

int Placement::lineX(int blockX, int lineWidth) const {
  if (hAlign == 1) return bounded(blockX + double(text.width - float(lineWidth)) / 2);
  if (hAlign == 2) return bounded(blockX + double(text.width - float(lineWidth)));
  return blockX;
}

}  // namespace textlines
