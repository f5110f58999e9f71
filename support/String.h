// The library's text type: a UTF-32 string with a cached UTF-8 copy, built from UTF-8 bytes
// only. The constructors that would read a char text as Latin-1 are not offered.
#pragma once
#include <CEGUI/String.h>
#include <string>

class String : public CEGUI::String {
public:
  String() {}
  String(const CEGUI::String& other) : CEGUI::String(other) {}  // NOLINT: results of the base's operations
  String(const char*) = delete;
  String(const std::string&) = delete;

  // The code points of the text up to its terminator or its first bad sequence; a null text
  // gives an empty string.
  static String createWithUtf8(const char* text);
};
