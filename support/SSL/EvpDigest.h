// One EVP digest context, shared by the hashers of the default provider (MD5, SHA-1).
#pragma once
#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;
struct evp_md_st;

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
