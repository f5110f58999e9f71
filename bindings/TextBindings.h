// Script forms of text members that cannot be bound as they stand. Only the generated bindings
// include this header.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "pelFont/PelFontDelegate.h"

// Scripts' strings are read-only: the words are replaced in a copy, which the binding pushes as
// a new string before the next call reuses it. Nil gives nil.
inline const char* CheckFilterReplace(PelFontDelegate* self, const char* text) {
  if (!text) return nullptr;
  static std::string result;
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  result = self->CheckFilterReplace(copy.data());
  return result.c_str();
}
