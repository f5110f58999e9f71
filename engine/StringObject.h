// An engine object holding a byte string (UTF-8 text as the scripts see it).
#pragma once
#include <string>
#include "engine/Object.h"

namespace eng {

class StringObject : public Object {
public:
  static StringObject* create(const std::string& text);  // autoreleased
  explicit StringObject(std::string text) : m_text(std::move(text)) {}
  const std::string& getString() const { return m_text; }
  // Scripts answer through a string object they are given; null sets the empty text.
  void setString(const char* text) { m_text = text ? text : ""; }
  const char* getCString() const { return m_text.c_str(); }
  unsigned length() const { return static_cast<unsigned>(m_text.size()); }
  int intValue() const;
  double doubleValue() const;
  bool isEqual(const StringObject* other) const { return other && other->m_text == m_text; }

private:
  std::string m_text;
};

}  // namespace eng
