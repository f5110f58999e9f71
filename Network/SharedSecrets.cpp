/*
 * Reads the three settings and gives a value back only when it passes the length check: the two
 * hex secrets share one helper, the salt is checked as plain text.
 */
#include "Network/SharedSecrets.h"
#include "config/ClientSettings.h"
#include "support/Log.h"

namespace netsecrets {

namespace {
std::optional<std::string> hexSecret(const char* who, const char* key, size_t length) {
  // The length counts decoded bytes, so a 16-byte key is written as 32 hex digits.
  auto bytes = config::ClientSettings::secretBytes(key, length);
  if (!bytes)
    Dov::XLogError("%s refused: the client setting %s is missing or is not %zu bytes written as hex",
                   who, key, length);
  return bytes;
}
}  // namespace

std::optional<std::string> connectionKey(const char* who) {
  return hexSecret(who, config::kConnectionCipherKey, kConnectionKeyLength);
}

std::optional<std::string> cipherSeed(const char* who) {
  return hexSecret(who, config::kConnectionCipherSeed, kCipherSeedLength);
}

std::optional<std::string> passwordSalt(const char* who) {
  auto salt = config::ClientSettings::find(config::kPasswordSalt);
  // The empty case is tested first because an empty optional has no size to read.
  if (!salt || salt->size() != kPasswordSaltLength) {
    Dov::XLogError("%s refused: the client setting %s is missing or is not %zu characters", who,
                   config::kPasswordSalt, kPasswordSaltLength);
    return std::nullopt;
  }
  return salt;
}

}  // namespace netsecrets
