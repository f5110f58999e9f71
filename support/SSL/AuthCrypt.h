// The frame-header cipher of a connection: two RC4 streams (send, receive) keyed with an
// HMAC-SHA1 of the connection key. Before the first successful Init bytes pass unchanged, so
// a connection owner must refuse to talk when Init reports failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include "support/SSL/RC4.h"

class BigNumber;

class AuthCrypt {
public:
  AuthCrypt();

  // Keys both streams from K under the ConnectionCipherSeed setting. False (and not
  // initialised) when the seed is missing or any OpenSSL step failed.
  bool Init(BigNumber* K);
  // Both streams keyed with HMAC-SHA1 under s's bytes over k's bytes.
  bool Init(BigNumber* s, BigNumber* k);
  // Send stream under a's bytes, receive stream under b's bytes, both over c's bytes.
  bool Init(BigNumber* a, BigNumber* b, BigNumber* c);

  void Encrypt(uint8_t* data, size_t length);
  void Decrypt(uint8_t* data, size_t length);
  bool IsInitialized() const { return m_bInitialized; }

private:
  bool KeyStreams(const uint8_t* sendKey, const uint8_t* receiveKey);

  RC4 m_decrypt;
  RC4 m_encrypt;
  bool m_bInitialized;
};
