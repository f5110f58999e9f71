// Bounded zero-terminated string helpers and the UTF-8 decoder the text code shares. Misuse
// (a buffer of size 0, a text that does not fit) shows the assertion box; nothing is ever
// written past the buffer.
#pragma once
#include <cstdarg>
#include <cstddef>
#include "engine/Utf8.h"

class StringHelper {
public:
  static size_t PelStrlen(const char* text);
  // ASCII case-insensitive; 0 when equal.
  static int PelStricmp(const char* a, const char* b);
  // Copies and terminates; a longer source is cut to size - 1 characters.
  static char* PelStrcpy(char* destination, size_t size, const char* source);
  // Exactly n characters (zero-filled past a shorter source) and a terminator after them;
  // n = (unsigned)-1 means size - 1. A larger n leaves an empty text.
  static char* PelStrncpy(char* destination, size_t size, const char* source, unsigned n);

  // The formatted length (as vsnprintf reports it). With the default count at most size - 2
  // characters are stored: the count of size - 1 includes the terminator.
  static int Sprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
  static int Vsprintf(char* buffer, size_t size, const char* format, va_list args);
  static int Vsnprintf(char* buffer, size_t size, unsigned count, const char* format, va_list args);
};

// The engine's decoder: one code point at *cursor (before end), -1 at the end or on a bad
// sequence (the cursor then stays).
inline int utf8_next(const char** cursor, const char* end) { return eng::utf8Next(cursor, end); }
