/*
 * Turns marked-up UTF-8 text into code points and reads the values its elements carry. walk drives
 * the scan: it decodes the plain pieces and stops at each '#', where the caller's callback can use
 * scanElement to read the element and answer with its end. rgbOf makes a colour of values already
 * split, and starFirst works on decoded text.
 */
#include "pelFont/MarkupScan.h"
#include <cstdlib>

namespace markup {

bool scanElement(const std::string& text, size_t start, const std::function<int(const std::string&)>& typeOf,
                 const std::function<bool(int)>& bare, Scanned* element) {
  if (start >= text.size() || text[start] != '<') return false;
  const size_t close = text.find('>', start + 1);
  if (close == std::string::npos) return false;
  const std::string name = text.substr(start + 1, close - start - 1);
  element->type = typeOf(name);
  if (element->type == 0) return false;
  element->values.clear();
  if (bare(element->type)) {
    element->end = close + 1;
    return true;
  }
  // The first matching closing tag ends the element, so a name cannot nest in itself. With start
  // 1, a one-letter name and the values "ff", close is 3, tail 6 and end 6 + 4 = 10.
  const std::string closing = "</" + name + ">";
  const size_t tail = text.find(closing, close);
  if (tail == std::string::npos) return false;
  element->values = text.substr(close + 1, tail - close - 1);
  element->end = tail + closing.size();
  return true;
}

void walk(const std::string& text, String& out, const std::function<size_t(size_t)>& element) {
  size_t pos = 0;
  // pos equals the size when an element ends the text; that last pass finds no '#' and returns.
  while (pos <= text.size()) {
    const size_t hash = text.find('#', pos);
    const size_t stop = hash == std::string::npos ? text.size() : hash;
    if (stop > pos) out += String::createWithUtf8(text.substr(pos, stop - pos).c_str());
    if (hash == std::string::npos) return;
    const size_t end = element(hash);
    // The callback's end must lie past hash, or the scan would not advance.
    pos = end == std::string::npos ? hash + 1 : end;
  }
}

uint32_t hexColor(const std::string& text) {
  uint32_t value = 0;
  // Six digits keep the result within 24 bits; "1f" gives 1 * 16 + 15 = 31.
  for (size_t i = 0; i < text.size() && i < 6; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

namespace {
uint32_t channel(const std::string& text) { return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10)) & 0xFF; }
}  // namespace

bool rgbOf(const std::vector<std::string>& values, uint32_t* rgb) {
  if (values.size() == 1) {
    *rgb = hexColor(values[0]);
    return true;
  }
  if (values.size() < 3) return false;
  *rgb = (channel(values[0]) << 16) | (channel(values[1]) << 8) | channel(values[2]);
  return true;
}

bool starFirst(String& text, const std::vector<String>& words) {
  bool found = false;
  for (const String& word : words) {
    const String::size_type at = text.find(word);
    if (at == String::npos) continue;
    text.replace(at, word.length(), word.length(), static_cast<CEGUI::utf32>('*'));
    found = true;
  }
  return found;
}

}  // namespace markup
