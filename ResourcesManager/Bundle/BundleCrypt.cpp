// The cipher of the archive format (public): a 0x500-word table from a fixed generator.
#include "ResourcesManager/Bundle/BundleCrypt.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

uint32_t g_cryptTable[0x500];
std::once_flag g_tableOnce;
std::atomic<bool> g_tableFilled{false};

// Each table word takes two steps of the generator, the first giving the high half and the second
// the low half. The seed runs on from word to word, so the loop order is part of the result: for
// each i the five words 0x100 apart are filled before the next i.
void fillTable() {
  uint32_t seed = 0x00100001;
  for (uint32_t i = 0; i < 0x100; ++i) {
    for (uint32_t k = 0; k < 5; ++k) {
      seed = (seed * 125 + 3) % 0x2AAAAB;
      const uint32_t high = seed & 0xFFFF;
      seed = (seed * 125 + 3) % 0x2AAAAB;
      const uint32_t low = seed & 0xFFFF;
      g_cryptTable[i + 0x100 * k] = (high << 16) | low;
    }
  }
  // Pairs with the acquire load in table(): a thread that sees true also sees the whole table and
  // can skip call_once.
  g_tableFilled.store(true, std::memory_order_release);
}

inline const uint32_t* table() {
  if (!g_tableFilled.load(std::memory_order_acquire)) BundleCrypt::Initialize();
  return g_cryptTable;
}

inline uint32_t upperCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// hashType picks the 0x100-word part of the table that the character indexes, so one name gives
// unrelated hashes for different types. The name must not be null; an empty one returns the start
// value of h.
uint32_t hashName(const char* name, unsigned hashType, bool foldSlash) {
  const uint32_t* t = table();
  uint32_t h = 0x7FED7FED;
  uint32_t s = 0xEEEEEEEE;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    uint32_t c = upperCase(*p);
    if (foldSlash && c == '/') c = '\\';
    h = t[(hashType + c) % 0x500] ^ (h + s);
    s = c + h + s + (s << 5) + 3;
  }
  return h;
}

inline uint32_t loadWord(const unsigned char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);  // the formats are little-endian, as is every target
  return w;
}

inline void storeWord(unsigned char* p, uint32_t w) { std::memcpy(p, &w, 4); }

inline uint32_t rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void BundleCrypt::Initialize() { std::call_once(g_tableOnce, fillTable); }

void BundleCrypt::EncryptBlock(void* data, unsigned length, unsigned key) {
  const uint32_t* t = table();
  unsigned char* p = static_cast<unsigned char*>(data);
  uint32_t s = 0xEEEEEEEE;
  // Only whole words are enciphered: of 10 bytes the first 8 change and the last 2 stay as they
  // are. DecryptBlock leaves the same tail alone, so the two still match.
  for (unsigned i = 0; i < length / 4; ++i, p += 4) {
    const uint32_t plain = loadWord(p);
    s += t[0x400 + (key & 0xFF)];
    storeWord(p, plain ^ (key + s));
    key = ((~key << 21) + 0x11111111) | (key >> 11);
    s = plain + s + (s << 5) + 3;
  }
}

void BundleCrypt::DecryptBlock(void* data, unsigned length, unsigned key) {
  const uint32_t* t = table();
  unsigned char* p = static_cast<unsigned char*>(data);
  uint32_t s = 0xEEEEEEEE;
  for (unsigned i = 0; i < length / 4; ++i, p += 4) {
    s += t[0x400 + (key & 0xFF)];
    // The plain word has to be recovered before s is updated, because s is fed with plain text on
    // both sides. One wrong word therefore upsets those after it.
    const uint32_t plain = loadWord(p) ^ (key + s);
    storeWord(p, plain);
    key = ((~key << 21) + 0x11111111) | (key >> 11);
    s = plain + s + (s << 5) + 3;
  }
}

unsigned BundleCrypt::HashString(const char* name, unsigned hashType) { return hashName(name, hashType, true); }

unsigned BundleCrypt::HashStringKeepSlash(const char* name, unsigned hashType) {
  return hashName(name, hashType, false);
}

unsigned BundleCrypt::DecryptFileKey(const char* name, unsigned a, unsigned b) {
  return (HashString(name, HashFileKey) + b) ^ a;
}

namespace bundle {

void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb) {
  uint32_t a, b, c;
  // Both pointers are read as seeds here and overwritten with the results at the end, so the
  // caller must set them first.
  a = b = c = 0xdeadbeef + static_cast<uint32_t>(length) + *pc;
  c += *pb;
  const unsigned char* k = static_cast<const unsigned char*>(key);
  auto mix = [&]() {
    a -= c; a ^= rot(c, 4);  c += b;
    b -= a; b ^= rot(a, 6);  a += c;
    c -= b; c ^= rot(b, 8);  b += a;
    a -= c; a ^= rot(c, 16); c += b;
    b -= a; b ^= rot(a, 19); a += c;
    c -= b; c ^= rot(b, 4);  b += a;
  };
  // Strictly more than 12, so the last full block is left for the final mixing: 24 bytes take one
  // round here and 12 go to the tail. Length 0 below therefore means an empty key.
  while (length > 12) {
    a += loadWord(k);
    b += loadWord(k + 4);
    c += loadWord(k + 8);
    mix();
    length -= 12;
    k += 12;
  }
  if (length == 0) {
    *pc = c;
    *pb = b;
    return;
  }
  // The zero-padded copy lets three whole words be read without running past the key's end.
  unsigned char tail[12] = {0};
  std::memcpy(tail, k, length);
  a += loadWord(tail);
  b += loadWord(tail + 4);
  c += loadWord(tail + 8);
  c ^= b; c -= rot(b, 14);
  a ^= c; a -= rot(c, 11);
  b ^= a; b -= rot(a, 25);
  c ^= b; c -= rot(b, 16);
  a ^= c; a -= rot(c, 4);
  b ^= a; b -= rot(a, 14);
  c ^= b; c -= rot(b, 24);
  *pc = c;
  *pb = b;
}

uint64_t resourceKey(const char* path) {
  // The whole normalised name is hashed, however long: the packer and the client must agree.
  std::string name(path ? path : "");
  for (char& ch : name) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    else if (ch == '/') ch = '\\';
  }
  uint32_t pc = 2, pb = 1;
  hashlittle2(name.data(), name.size(), &pc, &pb);
  return (static_cast<uint64_t>(pb) << 32) | pc;
}

}  // namespace bundle
