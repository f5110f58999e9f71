#include "support/SSL/SHA1.h"
#include <openssl/evp.h>
#include <cstdarg>
#include "support/SSL/BigNumber.h"

Sha1Hash::Sha1Hash() : m_ctx(EVP_sha1()), m_digest() {}

void Sha1Hash::Initialize() { m_ctx.Initialize(); }

void Sha1Hash::UpdateData(const uint8_t* data, size_t length) { m_ctx.Update(data, length); }

void Sha1Hash::UpdateData(const std::string& text) { m_ctx.Update(text.data(), text.size()); }

void Sha1Hash::UpdateBigNumbers(BigNumber* first, ...) {
  va_list numbers;
  va_start(numbers, first);
  for (BigNumber* n = first; n; n = va_arg(numbers, BigNumber*)) UpdateData(n->AsByteArray(), n->GetNumBytes());
  va_end(numbers);
}

bool Sha1Hash::Finalize() { return m_ctx.Finalize(m_digest, kLength); }
