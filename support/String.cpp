#include "support/String.h"
#include <cstring>
#include "support/StringHelper_.h"

String String::createWithUtf8(const char* text) {
  String result;
  if (!text) return result;
  const char* end = text + std::strlen(text);
  // The text type grows by exactly what is appended: without room set aside, decoding is
  // quadratic in the text's length (seconds for a long label text).
  result.reserve(static_cast<String::size_type>(end - text));
  int code;
  while ((code = utf8_next(&text, end)) >= 0) result += static_cast<CEGUI::utf32>(code);
  return result;
}
