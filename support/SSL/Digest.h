// The shared shape of the hashers: feed bytes, finish into a digest kept in the object, feed
// again for a new digest. Each engine owns its OpenSSL context.
#pragma once
#include <openssl/md4.h>
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;
struct evp_md_st;

// A digest of the default provider through EVP.
class EvpDigest {
public:
  explicit EvpDigest(const evp_md_st* md);
  ~EvpDigest();
  EvpDigest(const EvpDigest&) = delete;
  EvpDigest& operator=(const EvpDigest&) = delete;

  void Initialize();
  void Update(const void* data, size_t length);
  // Writes size bytes (zeros and false when any step failed) and starts a new digest.
  bool Finalize(uint8_t* digest, unsigned size);

private:
  evp_md_ctx_st* m_pCtx;
  const evp_md_st* m_pMD;
  bool m_bOk;
};

struct Md5Engine : EvpDigest {
  static const unsigned kLength = 16;
  Md5Engine();
};

struct Sha1Engine : EvpDigest {
  static const unsigned kLength = 20;
  Sha1Engine();
};

// The low-level calls: the default provider of OpenSSL 3 refuses MD4 through EVP, and loading
// the legacy provider there would change what every other user of the library gets.
class Md4Engine {
public:
  static const unsigned kLength = 16;
  Md4Engine() { Initialize(); }
  void Initialize();
  void Update(const void* data, size_t length);
  bool Finalize(uint8_t* digest, unsigned size);

private:
  MD4_CTX m_ctx;
};

template <class Engine>
class DigestHash {
public:
  static const unsigned kLength = Engine::kLength;

  DigestHash() : m_digest() {}
  void Initialize() { m_engine.Initialize(); }
  void UpdateData(const uint8_t* data, size_t length) { m_engine.Update(data, length); }
  void UpdateData(const std::string& text) { m_engine.Update(text.data(), text.size()); }
  // False (digest all zeros) when OpenSSL failed.
  bool Finalize() { return m_engine.Finalize(m_digest, kLength); }
  const uint8_t* GetDigest() const { return m_digest; }
  int GetLength() const { return kLength; }

private:
  Engine m_engine;
  uint8_t m_digest[kLength];
};
