/*
 * Pins down CRandom, whose whole state is the static m_Seed. Setting the seed makes a sequence
 * repeatable, so the tests set it first and then compare results with fixed numbers or bounds.
 * Results must stay the same bit for bit, also at the ends of the ranges.
 */
#include "support/Random.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>

namespace {

// Comparing bits shows a difference in the last place that a tolerance would hide.
uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Expected values computed independently of this code (seed * 214013 + 2531011 mod 2^32).
TEST(CRandom, SequenceFromSeedOne) {
  CRandom::m_Seed = 1;
  EXPECT_EQ(CRandom::RandomInt(0, 9), 9);
  // One step from seed 1: 1 * 214013 + 2531011 = 2745024.
  EXPECT_EQ(CRandom::m_Seed, 2745024u);
  const int rest[] = {2, 7, 3, 1, 9};
  for (int expected : rest) EXPECT_EQ(CRandom::RandomInt(0, 9), expected);

  CRandom::m_Seed = 1;
  const int wide[] = {608, 723, -785, -327};
  for (int expected : wide) EXPECT_EQ(CRandom::RandomInt(-1000, 1000), expected);
}

TEST(CRandom, FloatsAreSinglePrecision) {
  CRandom::m_Seed = 1;
  // After the first step the top 16 bits of the seed are 41, and -1.25 + 4.75 * 41 / 65535 is
  // about -1.24703, the first value here.
  const uint32_t expected[] = {0xbf9f9ea0, 0x401daa7e, 0xbf4a790a, 0x4042edd4};
  for (uint32_t bits : expected) EXPECT_EQ(bitsOf(CRandom::RandomFloat(-1.25f, 3.5f)), bits);
}

TEST(CRandom, EmptyRangesReturnMinWithoutStepping) {
  struct Row {
    int min, max;
  };
  // Equal and reversed bounds both count as empty. For the last row, max - min would overflow an
  // int, so the bounds have to be compared before any subtraction.
  for (Row r : {Row{5, 5}, Row{7, 3}, Row{INT_MAX, INT_MIN}}) {
    CRandom::m_Seed = 1234;
    EXPECT_EQ(CRandom::RandomInt(r.min, r.max), r.min);
    EXPECT_EQ(CRandom::m_Seed, 1234u);
  }
  CRandom::m_Seed = 1234;
  EXPECT_EQ(CRandom::RandomFloat(2, 2), 2.0f);
  EXPECT_EQ(CRandom::RandomFloat(3, -1), 3.0f);
  EXPECT_EQ(CRandom::m_Seed, 1234u);
}

// The span of the whole int range is 2^32; taken as 32 bits it would be 0 (a division by 0).
TEST(CRandom, WholeIntRange) {
  CRandom::m_Seed = 1;
  EXPECT_EQ(CRandom::RandomInt(INT_MIN, INT_MAX), -2144738669);
  for (int i = 0; i < 1000; ++i) CRandom::RandomInt(INT_MIN, INT_MAX);
  CRandom::m_Seed = 1;
  int v = CRandom::RandomInt(INT_MIN + 1, INT_MAX);  // span 2^32 - 1
  EXPECT_GE(v, INT_MIN + 1);
}

TEST(CRandom, FloatEndsOfTheRange) {
  CRandom::m_Seed = 1880880705;  // steps to 0xFFFF0000: the top value 65535
  // The divisor is 65535 and not 65536, so the upper bound itself can be returned.
  EXPECT_EQ(CRandom::RandomFloat(0, 1), 1.0f);
  EXPECT_EQ(CRandom::m_Seed, 0xFFFF0000u);
  CRandom::m_Seed = 420660460;  // steps to 0x0000FFFF: the top value 0
  EXPECT_EQ(CRandom::RandomFloat(-2, 5), -2.0f);

  CRandom::m_Seed = 99;
  for (int i = 0; i < 100000; ++i) {
    float f = CRandom::RandomFloat(0, 1);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    int n = CRandom::RandomInt(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LE(n, 3);
  }
}

TEST(CRandom, UnseededGeneratorSeedsItselfFromTheClock) {
  // Zero stands for "not seeded yet", so a caller can't use it as a fixed seed.
  CRandom::m_Seed = 0;
  CRandom::RandomInt(0, 100);
  EXPECT_NE(CRandom::m_Seed, 0u);
  EXPECT_NE(CRandom::m_Seed, 2531011u);  // not stepped from 0
}

}  // namespace
