// The scripts' random source: a seeded linear congruential generator shared by the whole
// process (main thread). Results must match the devices' bit for bit, so the float path is
// single precision throughout.
#pragma once
#include <cstdint>

class CRandom {
public:
  // From min to max inclusive; min itself, without stepping, when max <= min.
  static int RandomInt(int min, int max);
  static float RandomFloat(float min, float max);

  // 0 until the first step, which seeds it from the clock.
  static uint32_t m_Seed;

private:
  static uint32_t step();
};
