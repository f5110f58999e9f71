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
int SCompDecompress2(void* out, int* outLength, void* in, int inLength);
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

// The archive library's LZMA compressor writes its five property bytes one byte early, over the
// filter byte its own decoder (and every other reader) expects first. These move them on.
void fixLzmaBlock(uint8_t* block, size_t length);
// A block of the single-method form compressed by the archive library's LZMA method, fixed and
// read back by the library; the bytes unchanged when LZMA does not make them shorter, nothing
// when the library cannot read its own block.
Bytes lzmaBlock(const uint8_t* in, size_t length);

// Writes the entries with the archive library and patches the signatures (unless told not to).
// Entries compressed with LZMA (0x12) get their sectors fixed and are checked by reading them
// back through the library, which reads LZMA sectors only in format 2.
bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, unsigned formatVersion = 2,
                  bool patch = true, unsigned sectorShift = 3, std::string* error = nullptr);

// Puts `junk` bytes before the archive, or a user-data record (whose header offset points at
// the archive) before it.
void prependJunk(const std::string& path, size_t junk);
void prependUserData(const std::string& path, size_t userDataSize);

}  // namespace zortest
