// Defined conversions of Lua numbers (doubles) to native integers. A C cast from a double outside
// the target's range is undefined (x86 happens to give INT_MIN); here the integral part wraps
// through 64 bits instead: -1 becomes 0xFFFFFFFF as an unsigned int, 2^32 + 5 becomes 5, and
// NaN and infinities become 0.
#pragma once
#include <cstdint>
#include <type_traits>

namespace eng {
namespace lua {

// The integral part of value modulo 2^64.
uint64_t wrapTo64(double value);

template <class T>
T toInteger(double value) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "integer targets only");
  return static_cast<T>(wrapTo64(value));
}

// Rounds to the nearest float; beyond the float range gives an infinity of the same sign (the
// plain conversion is undefined there).
float toFloat(double value);

}  // namespace lua
}  // namespace eng
