// The fixed values the client shares with its servers, read from the client settings. Each
// reader names the missing or malformed setting in an error line (never the value) and gives
// nothing back, so callers refuse instead of talking with a wrong or empty secret.
#pragma once
#include <optional>
#include <string>

namespace netsecrets {

constexpr size_t kConnectionKeyLength = 16;
constexpr size_t kCipherSeedLength = 16;
constexpr size_t kPasswordSaltLength = 27;

// `who` starts the error line ("Connect", "PostMethod_RegisterAccount", ...).
std::optional<std::string> connectionKey(const char* who);
std::optional<std::string> cipherSeed(const char* who);
std::optional<std::string> passwordSalt(const char* who);

}  // namespace netsecrets
