// Runs tests/peers/crypto_reference.py (Python's hashlib and hmac, a plain RC4) so that the
// expected values never come from our own code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "fixtures/TestBytes.h"

namespace zortest {

// "digest md5", "hmac <keyhex>", "rc4 <keyhex> <drop>", "headercipher <keyhex> <msghex>"
// over data; the printed hex.
std::string Reference(const std::string& operation, const std::vector<uint8_t>& data);
// A Python integer expression, as hex (a leading '-' when negative).
std::string ReferenceInt(const std::string& expression);

}  // namespace zortest
