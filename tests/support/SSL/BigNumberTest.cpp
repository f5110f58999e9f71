/*
 * Checks BigNumber, an integer of arbitrary size, through its conversions, arithmetic and random
 * values. Hex text is written with the most significant digit first, while byte arrays run from
 * the least significant byte up, and the tests fix both orders. Arithmetic is compared with
 * Python's integers through zortest::ReferenceInt. The rest covers the edges: zero, bad text, long
 * inputs, division by zero and copies that must not share a value.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/SSL/BigNumber.h"
#include "support/SSL/CryptoReference.h"

namespace {

using zortest::Hex;

BigNumber FromHex(const char* text) {
  BigNumber n;
  n.SetHexStr(text);
  return n;
}

TEST(BigNumber, HexText) {
  // Output is upper case and padded to whole bytes, so "102" becomes "0102", but zero is a single
  // "0". Parsing stops at the first character that isn't a hex digit: "12zz" gives 12, and text
  // without any digits gives 0.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"1A", "1A"}, {"1a", "1A"}, {"102", "0102"}, {"0000FF", "FF"}, {"0", "0"},
      {"-1f", "-1F"}, {"12zz", "12"}, {"zz", "0"}, {"", "0"}, {"-", "0"},
      {"123456789ABCDEF0123456789abcdef", "0123456789ABCDEF0123456789ABCDEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromHex(c.in).AsHexStr(), c.out) << c.in;
  EXPECT_EQ(FromHex("1A").GetUint64(), 26u);
  EXPECT_EQ(FromHex("1a").GetUint64(), 26u);
  EXPECT_EQ(FromHex("FFFFFFFFFFFFFFFF").AsDecStr(), "18446744073709551615");
  BigNumber n;
  n.SetHexStr(nullptr);
  EXPECT_EQ(n.AsHexStr(), "0");
}

TEST(BigNumber, LittleEndianBytes) {
  // Zero bytes at the high end are dropped, so 01 02 00 00 keeps two bytes, while the zero inside
  // the last row stays. The number zero has no bytes at all, so code that reads the first byte
  // must check the length.
  const struct {
    std::vector<uint8_t> in;
    const char* hex;
    std::vector<uint8_t> out;
  } cases[] = {
      {{0x01, 0x02, 0x00, 0x00}, "0201", {0x01, 0x02}},
      {{0x00}, "0", {}},
      {{}, "0", {}},
      {{0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x01}, "0100DEADBEEF", {0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x01}},
  };
  for (const auto& c : cases) {
    BigNumber n;
    n.SetBinary(c.in.data(), int(c.in.size()));
    EXPECT_EQ(n.AsHexStr(), c.hex);
    EXPECT_EQ(n.GetNumBytes(), int(c.out.size())) << c.hex;
    EXPECT_EQ(n.AsByteVector(), c.out) << c.hex;
    const uint8_t* array = n.AsByteArray();
    EXPECT_EQ(std::vector<uint8_t>(array, array + n.GetNumBytes()), c.out) << c.hex;
  }
}

TEST(BigNumber, SixtyFourBitValues) {
  const struct {
    uint64_t value;
    const char* hex;
  } cases[] = {{258, "0102"}, {0, "0"}, {255, "FF"}, {0xFEDCBA9876543210ull, "FEDCBA9876543210"}};
  for (const auto& c : cases) {
    BigNumber n;
    n.SetUint64(c.value);
    EXPECT_EQ(n.AsHexStr(), c.hex);
    EXPECT_EQ(n.GetUint64(), c.value) << c.hex;
    // A new number for each value, because SetQword also builds on what the number held before, as
    // the case after the loop shows.
    BigNumber q;
    q.SetQword(c.value);
    EXPECT_EQ(q.AsHexStr(), c.hex);
  }
  BigNumber q(1);
  // The number starts at 1 and the high word is 2: (1 + 2) shifted left by 32 bits, plus the low
  // word 3, gives 0300000003.
  q.SetQword(0x0000000200000003ull);
  EXPECT_EQ(q.AsHexStr(), "0300000003") << "the high word is added before the shift";
  EXPECT_EQ(BigNumber(7).AsDword(), 7u);
  // A value that doesn't fit in 32 bits gives all ones, not its low 32 bits, which would be 0
  // here.
  EXPECT_EQ(FromHex("100000000").AsDword(), 0xFFFFFFFFu);
}

TEST(BigNumber, LongInputsStayInsideTheirBuffers) {
  auto bytes = zortest::RandomBytes(5000);
  // Sets the top bit so that no high byte is dropped and the length is exactly 5000.
  bytes.back() |= 0x80;
  BigNumber n;
  n.SetBinary(bytes.data(), int(bytes.size()));
  EXPECT_EQ(n.GetNumBytes(), 5000);
  EXPECT_EQ(n.AsByteVector(), bytes);
  uint64_t low = 0;
  // Byte 0 is the least significant, so the loop starts at byte 7 and shifts each one up.
  for (int i = 7; i >= 0; --i) low = (low << 8) | bytes[i];
  EXPECT_EQ(n.GetUint64(), low) << "the low eight bytes of a longer value";
  BigNumber copy(n);
  EXPECT_TRUE(copy == n);
  copy.SetDword(1);
  EXPECT_FALSE(copy == n) << "a copy owns its value";
}

TEST(BigNumber, ArithmeticMatchesPythonIntegers) {
  const char* a = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
  const char* b = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
  const char* m = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF61";
  std::string pa = std::string("0x") + a, pb = std::string("0x") + b, pm = std::string("0x") + m;
  // Each row pairs a Python expression with the same calculation on BigNumber. The compound
  // operators change their left operand, so the functions work on a copy and x, y and z stay the
  // same for the next row. The subtraction takes the larger number from the smaller to get a
  // negative result. Python rounds quotients down, which makes no difference here because both
  // operands are positive.
  const struct {
    std::string python;
    BigNumber (*ours)(const BigNumber&, const BigNumber&, const BigNumber&);
  } cases[] = {
      {pa + "+" + pb, [](const BigNumber& x, const BigNumber& y, const BigNumber&) { BigNumber r(x); return r += y; }},
      {pb + "-" + pa, [](const BigNumber& x, const BigNumber& y, const BigNumber&) { BigNumber r(y); return r -= x; }},
      {pa + "*" + pb, [](const BigNumber& x, const BigNumber& y, const BigNumber&) { BigNumber r(x); return r *= y; }},
      {pa + "//" + pb, [](const BigNumber& x, const BigNumber& y, const BigNumber&) { BigNumber r(x); return r /= y; }},
      {pa + "%" + pb, [](const BigNumber& x, const BigNumber& y, const BigNumber&) { BigNumber r(x); return r %= y; }},
      {"pow(" + pa + "," + pb + "," + pm + ")",
       [](const BigNumber& x, const BigNumber& y, const BigNumber& z) { return x.ModExp(y, z); }},
      {pb + "**5", [](const BigNumber&, const BigNumber& y, const BigNumber&) { return y.Exp(BigNumber(5)); }},
  };
  BigNumber x = FromHex(a), y = FromHex(b), z = FromHex(m);
  for (const auto& c : cases) {
    std::string ours = c.ours(x, y, z).AsHexStr();
    std::string want = zortest::ReferenceInt(c.python);
    // Python prints no leading zero digit; ours pads to whole bytes.
    bool negative = !ours.empty() && ours[0] == '-';
    // The sign is set aside first, otherwise the zeros behind it would not be at the front and
    // could not be stripped.
    std::string digits = ours.substr(negative ? 1 : 0);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    for (auto& ch : digits) ch = char(std::tolower(ch));
    EXPECT_EQ((negative ? "-" : "") + digits, want) << c.python;
  }
}

TEST(BigNumber, DivisionByZeroAndAZeroModulusDoNotFail) {
  BigNumber n(1234), zero;
  // The division leaves n as it was, and the value it returns is that same unchanged number.
  BigNumber q = (n /= zero);
  EXPECT_EQ(n.AsDecStr(), "1234");
  EXPECT_EQ(q.AsDecStr(), "1234");
  n %= zero;
  EXPECT_EQ(n.AsDecStr(), "1234");
  EXPECT_EQ(n.ModExp(BigNumber(3), zero).AsDecStr(), "0");
  // The exponent is 2^80 - 1, so the result would need about that many bits. Zero is the answer in
  // place of an error, and callers can't tell it from a real zero.
  EXPECT_EQ(BigNumber(2).Exp(FromHex("FFFFFFFFFFFFFFFFFFFF")).AsDecStr(), "0") << "too large to compute";
}

TEST(BigNumber, RandomValuesHaveExactlyTheBitsAskedForAndAreOdd) {
  for (int bits : {1, 8, 31, 64, 160}) {
    BigNumber n;
    n.SetRand(bits);
    auto bytes = n.AsByteVector();
    // Rounds up to whole bytes: 31 bits need (31 + 7) / 8 = 4.
    ASSERT_EQ(n.GetNumBytes(), (bits + 7) / 8);
    EXPECT_EQ(bytes[0] & 1, 1) << bits;
    // Tests the highest bit asked for. For 31 bits that is bit 30, which is bit 6 of the last
    // byte.
    EXPECT_TRUE(bytes.back() & (1u << ((bits - 1) % 8))) << bits;
  }
  BigNumber none;
  none.SetRand(0);
  EXPECT_EQ(none.AsHexStr(), "0");
}

TEST(BigNumber, AssignmentCopiesTheValue) {
  BigNumber a = FromHex("ABCDEF"), b;
  BigNumber result = (b = a);
  EXPECT_TRUE(b == a);
  EXPECT_TRUE(result == a);
  // Changing the source afterwards shows that b has its own value.
  a.SetDword(1);
  EXPECT_EQ(b.AsHexStr(), "ABCDEF");
}

}  // namespace
