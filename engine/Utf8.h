// The UTF-8 decoder of the engine's text input and system font.
#pragma once

namespace eng {

// Decodes one code point at *cursor (before end) and advances past it; -1 at the end or on a
// bad sequence, the cursor then stays. Overlong forms and surrogates are returned as decoded.
int utf8Next(const char** cursor, const char* end);

}  // namespace eng
