// The RC4 stream cipher under the frame-header cipher. The low-level key schedule is used:
// the default provider of OpenSSL 3 refuses RC4 through EVP.
#pragma once
#include <cstddef>
#include <cstdint>

struct rc4_key_st;

class RC4 {
public:
  static const int kDefaultKeyLength = 20;

  RC4();
  explicit RC4(const uint8_t* key);
  explicit RC4(int keyLength);
  RC4(const uint8_t* key, int keyLength);
  ~RC4();
  RC4(const RC4&) = delete;
  RC4& operator=(const RC4&) = delete;

  // Keys the stream with keyLength bytes at key, starting a fresh key stream. False for a key
  // length outside 1..256 (the stream then stays unkeyed).
  bool Init(const uint8_t* key);
  // Enciphers (or deciphers: the same) in place. False, data untouched, when not keyed.
  bool UpdateData(size_t length, uint8_t* data);
  bool IsKeyed() const { return m_bKeyed; }

private:
  rc4_key_st* m_pKey;  // kept apart so that OpenSSL's function RC4 stays out of this header
  int m_iKeyLength;
  bool m_bKeyed;
};
