/*
 * Keeps one formatted SQL text at a time and frees it with sqlite3_free, matching
 * sqlite3_vmprintf.
 */
#include "sqlite/StatementBuffer.h"
#include <sqlite3.h>

const char* CStatementBuffer::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = FormatV(format, args);
  va_end(args);
  return text;
}

const char* CStatementBuffer::FormatV(const char* format, va_list args) {
  // The old text goes first, so no argument may point into it.
  Clear();
  if (format) m_buffer = sqlite3_vmprintf(format, args);
  return m_buffer;
}

void CStatementBuffer::Clear() {
  sqlite3_free(m_buffer);
  m_buffer = nullptr;
}
