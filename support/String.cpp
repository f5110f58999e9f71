#include "support/String.h"
#include <cstring>
#include "support/StringHelper_.h"

String String::createWithUtf8(const char* text) {
  String result;
  if (!text) return result;
  const char* end = text + std::strlen(text);
  int code;
  while ((code = utf8_next(&text, end)) >= 0) result += static_cast<CEGUI::utf32>(code);
  return result;
}
