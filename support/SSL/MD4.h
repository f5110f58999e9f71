// MD4 digests. The low-level calls are used: the default provider of OpenSSL 3 refuses MD4
// through EVP, and loading the legacy provider there would change what every other user gets.
#pragma once
#include <openssl/md4.h>
#include <cstddef>
#include <cstdint>
#include <string>

class MD4Hash {
public:
  static const unsigned kLength = 16;

  MD4Hash();
  void Initialize();
  void UpdateData(const uint8_t* data, size_t length);
  void UpdateData(const std::string& text);
  bool Finalize();
  const uint8_t* GetDigest() const { return m_digest; }
  int GetLength() const { return kLength; }

private:
  MD4_CTX m_ctx;
  uint8_t m_digest[kLength];
};
