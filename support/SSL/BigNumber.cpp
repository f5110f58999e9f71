/*
 * Wraps one owned OpenSSL number. Setters and compound operators change it in place, while Exp and
 * ModExp build a new one. Failing OpenSSL calls go through Check, which empties the error queue,
 * and the caller then keeps the old value or falls back to zero. Byte conversions use the
 * magnitude only, least significant byte first, so a sign is lost there but kept in the hex and
 * decimal text.
 */
#include "support/SSL/BigNumber.h"
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <algorithm>
#include <cstdlib>

namespace {

// A failed call leaves an entry in the thread's OpenSSL error queue; left there it would be
// blamed on the next TLS or digest call of the same thread.
bool Check(int result) {
  if (result) return true;
  ERR_clear_error();
  return false;
}

// Far above any key size; keeps a power from eating the process.
const uint64_t kMaxPowerBits = 1u << 20;

// Scratch space that OpenSSL needs for multiplication, division and powers, freed on scope exit.
// The allocation can fail, which is why users test get() first.
class Ctx {
public:
  Ctx() : m_ctx(BN_CTX_new()) {}
  ~Ctx() { BN_CTX_free(m_ctx); }
  BN_CTX* get() const { return m_ctx; }

private:
  BN_CTX* m_ctx;
};

}  // namespace

BigNumber::BigNumber() : m_pBN(BN_new()), m_pArray(nullptr) {}

BigNumber::BigNumber(uint32_t value) : BigNumber() { SetDword(value); }

BigNumber::BigNumber(const BigNumber& other) : m_pBN(BN_dup(other.m_pBN)), m_pArray(nullptr) {}

BigNumber::~BigNumber() {
  BN_clear_free(m_pBN);
  std::free(m_pArray);
}

void BigNumber::SetDword(uint32_t value) { Check(BN_set_word(m_pBN, value)); }

// The number is not cleared first: from 0, 0x100000002 becomes 1, then 0x100000000, then
// 0x100000002, but from 5 the result is (5 + 1) << 32, plus 2.
void BigNumber::SetQword(uint64_t value) {
  Check(BN_add_word(m_pBN, static_cast<uint32_t>(value >> 32)) && BN_lshift(m_pBN, m_pBN, 32) &&
        BN_add_word(m_pBN, static_cast<uint32_t>(value)));
}

void BigNumber::SetBinary(const uint8_t* bytes, int length) {
  if (!bytes || length <= 0) {
    BN_zero(m_pBN);
    return;
  }
  if (!Check(BN_lebin2bn(bytes, length, m_pBN) != nullptr)) BN_zero(m_pBN);
}

void BigNumber::SetUint64(uint64_t value) {
  uint8_t bytes[8];
  // Shifts fix the byte order that SetBinary expects, whatever the host's own order is.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  SetBinary(bytes, 8);
}

void BigNumber::SetHexStr(const char* text) {
  // Zeroed first, so null text or text without a leading number gives 0.
  BN_zero(m_pBN);
  if (text) Check(BN_hex2bn(&m_pBN, text));
}

void BigNumber::SetRand(int bits) {
  // With 3 bits the top and bottom bits are both set, so the result is 5 or 7.
  if (bits <= 0 || !Check(BN_rand(m_pBN, bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD))) BN_zero(m_pBN);
}

uint64_t BigNumber::GetUint64() const {
  std::vector<uint8_t> bytes = AsByteVector();
  uint64_t value = 0;
  // Goes from the highest kept byte down: 0x0102 is stored as 02 01, so value becomes 1 and then
  // 0x0102. Longer numbers lose the bytes above the eighth.
  for (size_t i = std::min<size_t>(bytes.size(), 8); i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

BigNumber BigNumber::operator=(const BigNumber& other) {
  if (this != &other) Check(BN_copy(m_pBN, other.m_pBN) != nullptr);
  return *this;
}

bool BigNumber::operator==(const BigNumber& other) const { return BN_cmp(m_pBN, other.m_pBN) == 0; }

BigNumber BigNumber::operator+=(const BigNumber& other) {
  Check(BN_add(m_pBN, m_pBN, other.m_pBN));
  return *this;
}

BigNumber BigNumber::operator-=(const BigNumber& other) {
  Check(BN_sub(m_pBN, m_pBN, other.m_pBN));
  return *this;
}

BigNumber BigNumber::operator*=(const BigNumber& other) {
  Ctx ctx;
  Check(ctx.get() && BN_mul(m_pBN, m_pBN, other.m_pBN, ctx.get()));
  return *this;
}

BigNumber BigNumber::operator/=(const BigNumber& other) {
  Ctx ctx;
  // The quotient is cut towards zero; the null argument discards the remainder.
  if (!BN_is_zero(other.m_pBN)) Check(ctx.get() && BN_div(m_pBN, nullptr, m_pBN, other.m_pBN, ctx.get()));
  return *this;
}

BigNumber BigNumber::operator%=(const BigNumber& other) {
  Ctx ctx;
  // The remainder takes the sign of the dividend: -7 % 3 gives -1.
  if (!BN_is_zero(other.m_pBN)) Check(ctx.get() && BN_mod(m_pBN, m_pBN, other.m_pBN, ctx.get()));
  return *this;
}

BigNumber BigNumber::Exp(const BigNumber& exponent) const {
  BigNumber result;
  // Refused before any work: OpenSSL would spend minutes growing a number that it then
  // rejects as too long.
  int baseBits = BN_num_bits(m_pBN);
  // Base bits times exponent bounds the size of the result: a 2048-bit base may go to the power
  // 512 (exactly 2^20 bits) but not 513. Bases 0, 1 and -1 never grow, so they skip the test. The
  // 32-bit check comes first so that the exponent is read in full and the product fits 64 bits.
  if (baseBits > 1 && (BN_num_bits(exponent.m_pBN) > 32 ||
                       uint64_t(baseBits) * BN_get_word(exponent.m_pBN) > kMaxPowerBits))
    return result;
  Ctx ctx;
  if (!Check(ctx.get() && BN_exp(result.m_pBN, m_pBN, exponent.m_pBN, ctx.get()))) BN_zero(result.m_pBN);
  return result;
}

BigNumber BigNumber::ModExp(const BigNumber& exponent, const BigNumber& modulus) const {
  BigNumber result;
  Ctx ctx;
  if (BN_is_zero(modulus.m_pBN) ||
      !Check(ctx.get() && BN_mod_exp(result.m_pBN, m_pBN, exponent.m_pBN, modulus.m_pBN, ctx.get())))
    BN_zero(result.m_pBN);
  return result;
}

int BigNumber::GetNumBytes() const { return BN_num_bytes(m_pBN); }

uint32_t BigNumber::AsDword() const {
  // As on the 32-bit target, where a longer value comes back as all ones.
  if (BN_num_bits(m_pBN) > 32) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(BN_get_word(m_pBN));
}

const uint8_t* BigNumber::AsByteArray() {
  int n = GetNumBytes();
  std::free(m_pArray);
  // Zero has no bytes, yet one is allocated so that the caller still gets a real pointer with a
  // length of 0.
  m_pArray = static_cast<uint8_t*>(std::calloc(n > 0 ? n : 1, 1));
  if (m_pArray && n > 0) BN_bn2lebinpad(m_pBN, m_pArray, n);
  return m_pArray;
}

std::vector<uint8_t> BigNumber::AsByteVector() const {
  std::vector<uint8_t> bytes(GetNumBytes());
  if (!bytes.empty()) BN_bn2lebinpad(m_pBN, bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

namespace {
// Copies the text and frees it with OpenSSL's own allocator; a failed conversion (null) becomes an
// empty string.
std::string TakeOpenSslText(char* text) {
  std::string out = text ? text : "";
  OPENSSL_free(text);
  return out;
}
}  // namespace

std::string BigNumber::AsHexStr() const { return TakeOpenSslText(BN_bn2hex(m_pBN)); }

std::string BigNumber::AsDecStr() const { return TakeOpenSslText(BN_bn2dec(m_pBN)); }
