// The archive format's block cipher and name hash, with a crypt table of our own. Also the
// lookup3 file-name key that names every resource in the bundle indices.
#pragma once
#include <cstddef>
#include <cstdint>

class BundleCrypt {
public:
  // Hash types: offsets into the crypt table.
  enum : unsigned {
    HashTableIndex = 0x000,
    HashNameA = 0x100,
    HashNameB = 0x200,
    HashFileKey = 0x300,
  };

  // Fills the table once; every other operation also makes sure it is filled.
  static void Initialize();
  static void EncryptBlock(void* data, unsigned length, unsigned key);
  static void DecryptBlock(void* data, unsigned length, unsigned key);
  // Case-insensitive, '/' hashed as '\\'.
  static unsigned HashString(const char* name, unsigned hashType);
  // Case-insensitive, '/' kept: the hash an archive writer that does not fold separators used.
  static unsigned HashStringKeepSlash(const char* name, unsigned hashType);
  static unsigned DecryptFileKey(const char* name, unsigned a, unsigned b);
};

namespace bundle {

// Bob Jenkins' lookup3 hashlittle2 (kept out of the global namespace: the archive library
// exports a function of that name and calls it through the PLT).
void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb);

// The 64-bit resource key of a path: ASCII letters lower-cased, '/' as '\\', then
// hashlittle2 with pc = 2, pb = 1; key = pb << 32 | pc.
uint64_t resourceKey(const char* path);

}  // namespace bundle
