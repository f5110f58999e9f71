/*
 * Runs the hash engines as a repeating cycle: a constructor starts a digest, Update feeds it, and
 * Finalize delivers it and starts the next. In EvpDigest a failed step makes later updates do
 * nothing until Finalize reports it and starts afresh.
 */
#include "support/SSL/Digest.h"
#include <openssl/err.h>
#include <openssl/evp.h>
#include <cstring>

EvpDigest::EvpDigest(const EVP_MD* md) : m_pCtx(EVP_MD_CTX_new()), m_pMD(md), m_bOk(false) { Initialize(); }

EvpDigest::~EvpDigest() { EVP_MD_CTX_free(m_pCtx); }

void EvpDigest::Initialize() { m_bOk = m_pCtx && m_pMD && EVP_DigestInit_ex(m_pCtx, m_pMD, nullptr); }

void EvpDigest::Update(const void* data, size_t length) {
  if (m_bOk && length) m_bOk = EVP_DigestUpdate(m_pCtx, data, length);
}

bool EvpDigest::Finalize(uint8_t* digest, unsigned size) {
  // OpenSSL writes the algorithm's full length, so the result lands here and is copied only if it
  // matches the requested size.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned got = 0;
  bool ok = m_bOk && EVP_DigestFinal_ex(m_pCtx, out, &got) && got == size;
  if (ok)
    std::memcpy(digest, out, size);
  else {
    std::memset(digest, 0, size);
    ERR_clear_error();
  }
  Initialize();  // what is fed next starts a new digest
  return ok;
}

Md5Engine::Md5Engine() : EvpDigest(EVP_md5()) {}

Sha1Engine::Sha1Engine() : EvpDigest(EVP_sha1()) {}

void Md4Engine::Initialize() { MD4_Init(&m_ctx); }

void Md4Engine::Update(const void* data, size_t length) {
  if (length) MD4_Update(&m_ctx, data, length);
}

bool Md4Engine::Finalize(uint8_t* digest, unsigned size) {
  // The size is tested first because MD4_Final writes 16 bytes whatever the caller asked for.
  bool ok = size == MD4_DIGEST_LENGTH && MD4_Final(digest, &m_ctx) == 1;
  if (!ok) std::memset(digest, 0, size);
  Initialize();
  return ok;
}
