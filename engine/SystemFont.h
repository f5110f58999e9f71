// The system fonts behind the engine's plain text label: any font name maps to DejaVu Sans
// (bold names to its bold face), and code points that face lacks (Chinese text above all)
// come from WenQuanYi Micro Hei. Text is laid out in lines (a line feed breaks; with a
// width set, words wrap, and CJK text wraps between any two characters) and rasterised into
// one 8-bit coverage bitmap. Sizes are bounded: a bitmap never exceeds kMaxSide pixels a
// side (text past it is cut off), and font sizes are kept within [1, kMaxPixelSize].
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
enum class VerticalTextAlignment { Top = 0, Center = 1, Bottom = 2 };

struct TextBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // rows from the top, width bytes each
};

class SystemFont {
public:
  static constexpr int kMaxSide = 2048;
  static constexpr float kMaxPixelSize = 512;

  // The font file a name is drawn with (the code points it lacks fall back to the CJK face).
  static const char* fileForName(const std::string& fontName);
  // False when no font can be loaded. boxWidth / boxHeight of 0 size the bitmap to the text;
  // otherwise the bitmap has that size and the text is aligned in it. Bytes that are not
  // UTF-8 are skipped.
  static bool render(const std::string& utf8, const std::string& fontName, float pixelSize, int boxWidth,
                     int boxHeight, TextAlignment align, VerticalTextAlignment valign, TextBitmap* out);
};

}  // namespace eng
