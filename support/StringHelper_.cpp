/*
 * Wraps the C string calls so that a null source reads as an empty text and sizes count the
 * terminator. Sprintf and Vsprintf both end in Vsnprintf, which holds the output to the buffer.
 */
#include "support/StringHelper_.h"
#include <strings.h>
#include <cstdio>
#include <cstring>
#include "support/Assert.h"

size_t StringHelper::PelStrlen(const char* text) { return text ? std::strlen(text) : 0; }

int StringHelper::PelStricmp(const char* a, const char* b) { return ::strcasecmp(a ? a : "", b ? b : ""); }

// With size 4, "hello" asserts and is stored as "hel".
char* StringHelper::PelStrcpy(char* destination, size_t size, const char* source) {
  PEL_ASSERT(destination && size != 0);
  if (!destination || size == 0) return destination;
  size_t length = PelStrlen(source);
  PEL_ASSERT(length < size);
  if (length >= size) length = size - 1;
  if (length) std::memcpy(destination, source, length);
  destination[length] = '\0';
  return destination;
}

// For n = 3 and "ab" the buffer gets a, b, a zero fill and the terminator at index 3, so size must
// be at least 4.
char* StringHelper::PelStrncpy(char* destination, size_t size, const char* source, unsigned n) {
  PEL_ASSERT(destination && size != 0);
  if (!destination || size == 0) return destination;
  size_t count = n == static_cast<unsigned>(-1) ? size - 1 : n;
  PEL_ASSERT(count < size);
  if (count >= size) {
    destination[0] = '\0';
    return destination;
  }
  std::strncpy(destination, source ? source : "", count);
  destination[count] = '\0';
  return destination;
}

int StringHelper::Sprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = Vsprintf(buffer, size, format, args);
  va_end(args);
  return result;
}

int StringHelper::Vsprintf(char* buffer, size_t size, const char* format, va_list args) {
  return Vsnprintf(buffer, size, static_cast<unsigned>(-1), format, args);
}

// An explicit count also includes the terminator: count 5 in a buffer of 10 stores at most 4
// characters.
int StringHelper::Vsnprintf(char* buffer, size_t size, unsigned count, const char* format, va_list args) {
  if (size == 0) return 0;
  const unsigned kAll = static_cast<unsigned>(-1);
  PEL_ASSERT(buffer != nullptr);
  PEL_ASSERT(count == kAll || count < size);
  PEL_ASSERT(format != nullptr);
  if (!buffer) return 0;
  // Needed when the limit comes to 0, as with size 1 and the default count: vsnprintf then writes
  // nothing.
  buffer[0] = '\0';
  if (!format) return 0;
  // A count that does not fit is held to the buffer.
  size_t limit = count == kAll ? size - 1 : (count < size ? count : size);
  int result = std::vsnprintf(buffer, limit, format, args);
  if (result == -1 && count != kAll) return static_cast<int>(count);
  return result;
}

