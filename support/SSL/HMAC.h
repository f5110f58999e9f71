// HMAC-SHA1 under a 16-byte key (the keying of the frame-header cipher).
#pragma once
#include <cstddef>
#include <cstdint>

class BigNumber;
struct evp_mac_ctx_st;

class HMACHash {
public:
  static const unsigned kLength = 20;

  // Any other key length than 16 is reported; the key is still used as given.
  HMACHash(uint32_t keyLength, const uint8_t* key);
  ~HMACHash();
  HMACHash(const HMACHash&) = delete;
  HMACHash& operator=(const HMACHash&) = delete;

  void UpdateData(const uint8_t* data, size_t length);
  void UpdateBigNumber(BigNumber* number);
  bool Finalize();
  // The digest over the number (valid while this object lives); all zeros on failure.
  uint8_t* ComputeHash(BigNumber* number);
  const uint8_t* GetDigest() const { return m_digest; }
  int GetLength() const { return kLength; }
  // False once any OpenSSL step failed: the digest is then not to be used.
  bool IsOk() const { return m_bOk; }

private:
  evp_mac_ctx_st* m_pCtx;
  uint8_t m_digest[kLength];
  bool m_bOk;
};
