/*
 * Brings a double into the target's range before casting it, by wrapping for integers and by
 * substituting an infinity for floats.
 */
#include "engine/script/LuaNumbers.h"
#include <cfloat>
#include <cmath>
#include <limits>

namespace eng {
namespace lua {

uint64_t wrapTo64(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kTwo63 = 9223372036854775808.0;
  constexpr double kTwo64 = 18446744073709551616.0;
  double t = std::trunc(value);
  if (t >= kTwo64 || t <= -kTwo64) t = std::fmod(t, kTwo64);  // exact for doubles
  if (t >= kTwo63) return static_cast<uint64_t>(t);
  // The signed step keeps negatives defined: -1 passes through int64_t and becomes 2^64 - 1.
  if (t >= -kTwo63) return static_cast<uint64_t>(static_cast<int64_t>(t));
  // t in (-2^64, -2^63): adding 2^64 is exact and lands in (0, 2^63).
  return static_cast<uint64_t>(t + kTwo64);
}

float toFloat(double value) {
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
    const float inf = std::numeric_limits<float>::infinity();
    return value > 0 ? inf : -inf;
  }
  // NaN and infinities skip the range test and keep their kind here.
  return static_cast<float>(value);
}

}  // namespace lua
}  // namespace eng
