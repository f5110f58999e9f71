// Arbitrary-precision integer over OpenSSL's BIGNUM. Byte arrays are little-endian; hex text
// is upper case, two digits per byte. Failed operations (division by zero, a result too large)
// leave a defined value and never touch memory outside the number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct bignum_st;

class BigNumber {
public:
  BigNumber();
  BigNumber(uint32_t value);  // NOLINT: numbers are built from words everywhere
  BigNumber(const BigNumber& other);
  ~BigNumber();

  void SetDword(uint32_t value);
  // value = (value + high word) << 32 + low word.
  void SetQword(uint64_t value);
  // The bytes read as an unsigned number, least significant first.
  void SetBinary(const uint8_t* bytes, int length);
  void SetUint64(uint64_t value);
  // Optional '-', then hex digits in either case; stops at the first other character.
  void SetHexStr(const char* text);
  // Exactly bits bits (top bit set), odd; 0 when bits is 0 or negative.
  void SetRand(int bits);
  // The low 8 bytes of the value's magnitude.
  uint64_t GetUint64() const;

  BigNumber operator=(const BigNumber& other);
  bool operator==(const BigNumber& other) const;
  BigNumber operator+=(const BigNumber& other);
  BigNumber operator-=(const BigNumber& other);
  BigNumber operator*=(const BigNumber& other);
  // A zero divisor leaves the value unchanged.
  BigNumber operator/=(const BigNumber& other);
  BigNumber operator%=(const BigNumber& other);

  // 0 when the power cannot be computed (a result above 2^20 bits, or a zero modulus).
  BigNumber Exp(const BigNumber& exponent) const;
  BigNumber ModExp(const BigNumber& exponent, const BigNumber& modulus) const;

  int GetNumBytes() const;
  // The value when it fits in 32 bits, else 0xFFFFFFFF.
  uint32_t AsDword() const;
  // GetNumBytes() bytes, least significant first; valid until the next call or destruction.
  const uint8_t* AsByteArray();
  std::vector<uint8_t> AsByteVector() const;
  std::string AsHexStr() const;
  std::string AsDecStr() const;

  bignum_st* BN() const { return m_pBN; }

private:
  bignum_st* m_pBN;
  uint8_t* m_pArray;
};
