/*
 * Computes one HMAC-SHA1 per object: the constructor keys the context, updates feed it, and
 * Finalize stores the digest. Any failure sticks in m_bOk, skips the remaining steps and ends in a
 * zero digest. Finalize does not key the context again, so each message needs its own object.
 */
#include "support/SSL/HMAC.h"
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <cstring>
#include "support/Assert.h"
#include "support/SSL/BigNumber.h"

namespace {
// Fetched once and kept for the life of the process; each hash creates only its own context from
// it.
EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
  return mac;
}
}  // namespace

HMACHash::HMACHash(uint32_t keyLength, const uint8_t* key) : m_pCtx(nullptr), m_digest(), m_bOk(false) {
  PEL_ASSERT_AT(keyLength == 16, "HMACHash", 15);
  EVP_MAC* mac = HmacAlgorithm();
  m_pCtx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
  // A writable array, as the parameter builder takes a non-const pointer; the size 0 makes it
  // measure the string itself.
  char digest[] = "SHA1";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
  // A null key would mean "keep the previous key": an empty one is passed as a real pointer.
  static const uint8_t kNoKey[1] = {0};
  m_bOk = m_pCtx && EVP_MAC_init(m_pCtx, key && keyLength ? key : kNoKey, key ? keyLength : 0, params);
  if (!m_bOk) ERR_clear_error();
}

HMACHash::~HMACHash() { EVP_MAC_CTX_free(m_pCtx); }

void HMACHash::UpdateData(const uint8_t* data, size_t length) {
  if (m_bOk && length) m_bOk = EVP_MAC_update(m_pCtx, data, length);
}

// Zero contributes no bytes at all.
void HMACHash::UpdateBigNumber(BigNumber* number) { UpdateData(number->AsByteArray(), number->GetNumBytes()); }

bool HMACHash::Finalize() {
  size_t length = 0;
  uint8_t out[EVP_MAX_MD_SIZE];
  if (m_bOk) m_bOk = EVP_MAC_final(m_pCtx, out, &length, sizeof out);
  PEL_ASSERT_AT(!m_bOk || length == kLength, "Finalize", 40);
  m_bOk = m_bOk && length == kLength;
  if (m_bOk)
    std::memcpy(m_digest, out, kLength);
  else {
    std::memset(m_digest, 0, kLength);
    ERR_clear_error();
  }
  return m_bOk;
}

uint8_t* HMACHash::ComputeHash(BigNumber* number) {
  UpdateBigNumber(number);
  Finalize();
  return m_digest;
}
