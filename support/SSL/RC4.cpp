/*
 * Holds an RC4 state that Init fills and UpdateData advances, so consecutive calls continue one
 * key stream.
 */
#include "support/SSL/RC4.h"
#include <openssl/crypto.h>
#include <openssl/rc4.h>
#include <new>

RC4::RC4() : RC4(kDefaultKeyLength) {}

RC4::RC4(const uint8_t* key) : RC4(kDefaultKeyLength) { Init(key); }

// A failed allocation leaves a null state, which Init then reports as false.
RC4::RC4(int keyLength) : m_pKey(new (std::nothrow) RC4_KEY()), m_iKeyLength(keyLength), m_bKeyed(false) {}

RC4::RC4(const uint8_t* key, int keyLength) : RC4(keyLength) { Init(key); }

RC4::~RC4() {
  if (m_pKey) OPENSSL_cleanse(m_pKey, sizeof *m_pKey);
  delete m_pKey;
}

bool RC4::Init(const uint8_t* key) {
  // A zero length would make the key schedule read past the key.
  m_bKeyed = m_pKey && key && m_iKeyLength > 0 && m_iKeyLength <= 256;
  if (m_bKeyed) RC4_set_key(m_pKey, m_iKeyLength, key);
  return m_bKeyed;
}

bool RC4::UpdateData(size_t length, uint8_t* data) {
  if (!m_bKeyed) return false;
  // The leading :: selects OpenSSL's function instead of this class; input and output are the same
  // buffer.
  if (length) ::RC4(m_pKey, length, data, data);
  return true;
}
