#include "support/Random.h"
#include <cstring>
#include <ctime>

uint32_t CRandom::m_Seed = 0;

uint32_t CRandom::step() {
  if (m_Seed == 0) m_Seed = static_cast<uint32_t>(std::time(nullptr));
  m_Seed = m_Seed * 214013u + 2531011u;
  return m_Seed;
}

int CRandom::RandomInt(int min, int max) {
  if (max <= min) return min;
  uint32_t seed = step();
  uint32_t r = (seed >> 15) ^ seed;
  // 64-bit span: INT_MIN..INT_MAX spans 2^32, which a 32-bit span would make 0.
  int64_t span = int64_t(max) - int64_t(min) + 1;
  return static_cast<int>(int64_t(min) + int64_t(r % uint64_t(span)));
}

float CRandom::RandomFloat(float min, float max) {
  if (max <= min) return min;
  uint32_t seed = step();
  // About 1/65535, so the top value 65535 lands on max.
  const uint32_t factorBits = 0x37800080u;
  float factor;
  std::memcpy(&factor, &factorBits, sizeof factor);
  float unit = static_cast<float>(seed >> 16) * factor;
  float range = max - min;
  float scaled = unit * range;
  return scaled + min;
}
