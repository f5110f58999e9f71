/*
 * Creates autoreleased strings and reads their text as numbers, giving 0 when no number leads it.
 */
#include "engine/StringObject.h"
#include <cstdlib>

namespace eng {
StringObject* StringObject::create(const std::string& text) { return autoreleased(new StringObject(text)); }
int StringObject::intValue() const { return std::atoi(m_text.c_str()); }
double StringObject::doubleValue() const { return std::atof(m_text.c_str()); }
}  // namespace eng
