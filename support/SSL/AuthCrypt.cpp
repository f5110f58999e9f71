/*
 * Turns big numbers into 20-byte HMAC-SHA1 digests and keys one RC4 stream per direction with
 * them. Each Init first drops the initialised state, and KeyStreams restores it only after both
 * streams are keyed and advanced, so a failed re-key leaves Encrypt and Decrypt doing nothing. The
 * streams keep their place between calls, so bytes must pass through each direction once and in
 * order.
 */
#include "support/SSL/AuthCrypt.h"
#include <openssl/crypto.h>
#include <algorithm>
#include <optional>
#include <string>
#include "config/ClientSettings.h"
#include "support/Log.h"
#include "support/SSL/BigNumber.h"
#include "support/SSL/HMAC.h"

namespace {

const size_t kSeedLength = 16;
const size_t kDroppedKeyStream = 1024;

// HMAC-SHA1 of message's bytes under key; false when OpenSSL failed.
bool Digest(const uint8_t* key, uint32_t keyLength, BigNumber* message, uint8_t* out) {
  // The digest lives inside hmac, so it is copied out before this function returns.
  HMACHash hmac(keyLength, key);
  const uint8_t* digest = hmac.ComputeHash(message);
  // A failed digest is all zeros; without this check it would become a constant cipher key.
  if (!hmac.IsOk()) {
    Dov::XLogError("AuthCrypt: HMAC-SHA1 failed");
    return false;
  }
  std::copy(digest, digest + HMACHash::kLength, out);
  return true;
}

bool Digest(BigNumber* key, BigNumber* message, uint8_t* out) {
  return Digest(key->AsByteArray(), static_cast<uint32_t>(key->GetNumBytes()), message, out);
}

}  // namespace

AuthCrypt::AuthCrypt() : m_decrypt(), m_encrypt(), m_bInitialized(false) {}

bool AuthCrypt::Init(BigNumber* K) {
  m_bInitialized = false;
  std::optional<std::string> seed = config::ClientSettings::secretBytes(config::kConnectionCipherSeed, kSeedLength);
  if (!seed) {
    Dov::XLogError("AuthCrypt: the connection cipher seed is not set");
    return false;
  }
  uint8_t key[HMACHash::kLength];
  // Both directions start from the same key but keep separate stream states.
  bool ok = K && Digest(reinterpret_cast<const uint8_t*>(seed->data()), kSeedLength, K, key) && KeyStreams(key, key);
  // Seed and derived key are wiped on success and failure alike.
  OPENSSL_cleanse(&(*seed)[0], seed->size());
  OPENSSL_cleanse(key, sizeof key);
  return ok;
}

bool AuthCrypt::Init(BigNumber* s, BigNumber* k) {
  m_bInitialized = false;
  uint8_t key[HMACHash::kLength];
  bool ok = s && k && Digest(s, k, key) && KeyStreams(key, key);
  OPENSSL_cleanse(key, sizeof key);
  return ok;
}

bool AuthCrypt::Init(BigNumber* a, BigNumber* b, BigNumber* c) {
  m_bInitialized = false;
  uint8_t sendKey[HMACHash::kLength], receiveKey[HMACHash::kLength];
  // The chain stops at the first failure, so no stream is keyed unless both digests succeeded.
  bool ok = a && b && c && Digest(a, c, sendKey) && Digest(b, c, receiveKey) && KeyStreams(sendKey, receiveKey);
  OPENSSL_cleanse(sendKey, sizeof sendKey);
  OPENSSL_cleanse(receiveKey, sizeof receiveKey);
  return ok;
}

bool AuthCrypt::KeyStreams(const uint8_t* sendKey, const uint8_t* receiveKey) {
  if (!m_encrypt.Init(sendKey) || !m_decrypt.Init(receiveKey)) {
    Dov::XLogError("AuthCrypt: the header cipher could not be keyed");
    return false;
  }
  // The first key-stream bytes of RC4 are weak: each direction drops them.
  uint8_t drop[kDroppedKeyStream] = {};
  m_encrypt.UpdateData(sizeof drop, drop);
  m_decrypt.UpdateData(sizeof drop, drop);
  // Enciphering zeros yields the key stream itself, so the buffer is wiped.
  OPENSSL_cleanse(drop, sizeof drop);
  m_bInitialized = true;
  return true;
}

void AuthCrypt::Encrypt(uint8_t* data, size_t length) {
  if (m_bInitialized) m_encrypt.UpdateData(length, data);
}

void AuthCrypt::Decrypt(uint8_t* data, size_t length) {
  if (m_bInitialized) m_decrypt.UpdateData(length, data);
}
