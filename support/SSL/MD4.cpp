/*
 * Feeds bytes or text into one MD4 state; Finalize writes the digest and restarts the state, so
 * later input belongs to a new digest.
 */
#include "support/SSL/MD4.h"

MD4Hash::MD4Hash() : m_ctx(), m_digest() { Initialize(); }

void MD4Hash::Initialize() { MD4_Init(&m_ctx); }

void MD4Hash::UpdateData(const uint8_t* data, size_t length) {
  if (length) MD4_Update(&m_ctx, data, length);
}

void MD4Hash::UpdateData(const std::string& text) { UpdateData(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

bool MD4Hash::Finalize() {
  bool ok = MD4_Final(m_digest, &m_ctx) == 1;
  MD4_Init(&m_ctx);
  return ok;
}
