// Test archives: written by the archive library through our writer, then signature-patched,
// and the archive library's own functions for comparing results.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ResourcesManager/Bundle/BundlePack.h"

// The archive library's exported functions (declared here so that its header, with its many
// macros, stays out of the tests).
unsigned int HashString(const char* name, unsigned int hashType);
unsigned int HashStringSlash(const char* name, unsigned int hashType);
unsigned long long HashStringJenkins(const char* name);
void EncryptMpqBlock(void* data, unsigned int length, unsigned int key);
void DecryptMpqBlock(void* data, unsigned int length, unsigned int key);
void InitializeMpqCryptography();
extern "C" {
void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb);
int SCompCompress(void* out, int* outLength, void* in, int inLength, unsigned mask, int type, int level);
}

namespace zortest {

using Bytes = std::vector<uint8_t>;

inline Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& c : b) c = static_cast<uint8_t>(rng());
  return b;
}

// Compressible text-like content.
inline Bytes textBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  static const char words[] = "local function return end then if else hero city guild ";
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(words[(i / 5 + rng() % 3) % (sizeof words - 1)]);
  return b;
}

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string toString(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct ArchiveEntry {
  std::string name;
  Bytes bytes;
  uint32_t flags = bundle::kFileCompress;
  uint8_t compression = 0x02;
  uint16_t locale = 0;
};

// Writes the entries with the archive library and patches the signatures (unless told not to).
bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, unsigned formatVersion = 2,
                  bool patch = true, unsigned sectorShift = 3, std::string* error = nullptr);

// Puts `junk` bytes before the archive, or a user-data record (whose header offset points at
// the archive) before it.
void prependJunk(const std::string& path, size_t junk);
void prependUserData(const std::string& path, size_t userDataSize);

}  // namespace zortest
