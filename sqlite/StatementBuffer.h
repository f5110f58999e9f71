// SQL text built with SQLite's own formatter, so that %q, %Q and %w quote values and names.
#pragma once
#include <cstdarg>

class CStatementBuffer {
public:
  CStatementBuffer() : m_buffer(nullptr) {}
  ~CStatementBuffer() { Clear(); }
  CStatementBuffer(const CStatementBuffer&) = delete;
  CStatementBuffer& operator=(const CStatementBuffer&) = delete;

  // The new text replaces the old one; null when SQLite could not allocate it. (No printf
  // format attribute: the compiler does not know %q, %Q and %w.)
  const char* Format(const char* format, ...);
  const char* FormatV(const char* format, va_list args);
  void Clear();
  const char* Text() const { return m_buffer; }
  operator const char*() const { return m_buffer; }

private:
  char* m_buffer;
};
