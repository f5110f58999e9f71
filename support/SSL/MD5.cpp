/*
 * Passes input to an EVP digest; Finalize fills m_digest, with zeros on failure, and leaves the
 * context ready for new input.
 */
#include "support/SSL/MD5.h"
#include <openssl/evp.h>

MD5Hash::MD5Hash() : m_ctx(EVP_md5()), m_digest() {}

void MD5Hash::Initialize() { m_ctx.Initialize(); }

void MD5Hash::UpdateData(const uint8_t* data, size_t length) { m_ctx.Update(data, length); }

void MD5Hash::UpdateData(const std::string& text) { m_ctx.Update(text.data(), text.size()); }

bool MD5Hash::Finalize() { return m_ctx.Finalize(m_digest, kLength); }
