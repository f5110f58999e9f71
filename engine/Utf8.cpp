/*
 * Takes the sequence length from the lead byte and gathers the bits through a local pointer, so
 * the caller's cursor moves only on success.
 */
#include "engine/Utf8.h"

namespace eng {

int utf8Next(const char** cursor, const char* end) {
  if (!cursor || !*cursor || *cursor >= end) return -1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
  unsigned lead = *p++;
  if (lead < 0x80) {
    *cursor = reinterpret_cast<const char*>(p);
    return static_cast<int>(lead);
  }
  if (lead < 0xC0) return -1;
  int more = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  int code = static_cast<int>(lead & (lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F : 0x07));
  for (int i = 0; i < more; ++i, ++p) {
    if (p >= stop || (*p & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six low bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
    code = (code << 6) | (*p & 0x3F);
  }
  *cursor = reinterpret_cast<const char*>(p);
  return code;
}

}  // namespace eng
