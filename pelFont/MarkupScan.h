// The markup grammar both rich-text labels share: plain text with elements "#<name>" or
// "#<name>values</name>" in between. A '#' that starts no known element is dropped and what
// follows it reads as text. What an element writes stays each parser's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "support/String.h"

namespace markup {

struct Scanned {
  int type = 0;
  std::string values;  // the text between the tags
  size_t end = 0;      // just past the element
};

// The element whose '<' is at start. typeOf gives 0 for an unknown name; bare(type) says
// the element has no values and no closing tag.
bool scanElement(const std::string& text, size_t start, const std::function<int(const std::string&)>& typeOf,
                 const std::function<bool(int)>& bare, Scanned* element);

// Decodes the plain pieces into out and hands each '#' to element (its position), which
// answers where the scan goes on, or npos when no element starts there.
void walk(const std::string& text, String& out, const std::function<size_t(size_t)>& element);

// Up to six hexadecimal digits; anything else ends the number.
uint32_t hexColor(const std::string& text);
// One value in hexadecimal, or three or more decimal channels (each cut to its low byte);
// false for any other count.
bool rgbOf(const std::vector<std::string>& values, uint32_t* rgb);

// Stars the first occurrence of each word (one '*' a code point); true when any was found.
bool starFirst(String& text, const std::vector<String>& words);

}  // namespace markup
