// MD5 digests (password digests of the login, texture cache names).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "support/SSL/EvpDigest.h"

class MD5Hash {
public:
  static const unsigned kLength = 16;

  MD5Hash();
  void Initialize();
  void UpdateData(const uint8_t* data, size_t length);
  void UpdateData(const std::string& text);
  // False (digest all zeros) when OpenSSL failed.
  bool Finalize();
  const uint8_t* GetDigest() const { return m_digest; }
  int GetLength() const { return kLength; }

private:
  EvpDigest m_ctx;
  uint8_t m_digest[kLength];
};
