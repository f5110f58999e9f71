// SHA-1 digests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "support/SSL/EvpDigest.h"

class BigNumber;

class Sha1Hash {
public:
  static const unsigned kLength = 20;

  Sha1Hash();
  void Initialize();
  void UpdateData(const uint8_t* data, size_t length);
  void UpdateData(const std::string& text);
  // Feeds the byte arrays of the numbers; the list ends with a null pointer.
  void UpdateBigNumbers(BigNumber* first, ...);
  bool Finalize();
  const uint8_t* GetDigest() const { return m_digest; }
  int GetLength() const { return kLength; }

private:
  EvpDigest m_ctx;
  uint8_t m_digest[kLength];
};
