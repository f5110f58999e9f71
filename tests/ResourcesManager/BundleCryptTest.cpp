/*
 * Runs the reader's hashes, block cipher and resource key beside the archive library's own
 * functions on the same random input, and requires equal results. Calls through BundleCrypt or
 * bundle:: are the reader's, unqualified or :: calls the library's. Both sides work from a table
 * that has to be filled first, which the shared fixture does once for its suite. Further tests pin
 * single rules with fixed values, so that a mistake common to both sides would also show.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ArchiveFixture.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"

using zortest::Bytes;

namespace {

struct CryptSetup : ::testing::Test {
  static void SetUpTestSuite() {
    InitializeMpqCryptography();
    BundleCrypt::Initialize();
  }
};

// Gives 1 to 40 characters from 0x20 to 0xFF. Zero cannot occur, so c_str() passes the whole name,
// and the values above 0x7F show whether both sides treat char as unsigned.
std::string randomName(std::mt19937& rng) {
  // Printable bytes and some above 0x80, without '/' (the archive library keeps '/' apart).
  std::string s(1 + rng() % 40, ' ');
  for (char& c : s) {
    do c = static_cast<char>(0x20 + rng() % 0xE0);
    while (c == '/');
  }
  return s;
}

TEST_F(CryptSetup, HashStringMatchesTheArchiveLibraryForEveryHashType) {
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    const std::string name = randomName(rng);
    // The type picks the part of the table that the hash draws on, so each of the four values
    // checks a different part.
    for (unsigned type : {0x000u, 0x100u, 0x200u, 0x300u})
      ASSERT_EQ(BundleCrypt::HashString(name.c_str(), type), HashString(name.c_str(), type)) << name << " " << type;
  }
}

TEST_F(CryptSetup, BlocksMatchTheArchiveLibraryAndRoundTrip) {
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    // Lengths run from 0 to 299, so empty blocks and blocks with a tail of one to three bytes are
    // included.
    const Bytes plain = zortest::randomBytes(rng() % 300, rng());
    const unsigned key = rng();
    // Both ciphers work in place, so each gets its own copy and plain stays as the reference.
    Bytes ours = plain, theirs = plain;
    BundleCrypt::EncryptBlock(ours.data(), static_cast<unsigned>(ours.size()), key);
    EncryptMpqBlock(theirs.data(), static_cast<unsigned>(theirs.size()), key);
    ASSERT_EQ(ours, theirs);
    DecryptMpqBlock(theirs.data(), static_cast<unsigned>(theirs.size()), key);
    BundleCrypt::DecryptBlock(ours.data(), static_cast<unsigned>(ours.size()), key);
    ASSERT_EQ(ours, plain);
    ASSERT_EQ(theirs, plain);
  }
}

// The cipher works on whole four-byte words: 10 bytes are two words and a tail of two bytes, which
// must come out unchanged.
TEST_F(CryptSetup, TenByteBlockKeepsItsLastTwoBytes) {
  Bytes block = zortest::randomBytes(10, 3);
  const Bytes plain = block;
  BundleCrypt::EncryptBlock(block.data(), 10, 0xC0FFEE);
  EXPECT_NE(Bytes(block.begin(), block.begin() + 8), Bytes(plain.begin(), plain.begin() + 8));
  EXPECT_EQ(block[8], plain[8]);
  EXPECT_EQ(block[9], plain[9]);
  BundleCrypt::DecryptBlock(block.data(), 10, 0xC0FFEE);
  EXPECT_EQ(block, plain);
}

TEST_F(CryptSetup, HashStringIgnoresCaseAndSeparator) {
  const unsigned h = BundleCrypt::HashString("Script\\GameMain.lua", BundleCrypt::HashNameA);
  EXPECT_EQ(BundleCrypt::HashString("script\\gamemain.lua", BundleCrypt::HashNameA), h);
  EXPECT_EQ(BundleCrypt::HashString("SCRIPT/GAMEMAIN.LUA", BundleCrypt::HashNameA), h);
  // The plain hash treats '/' as '\\' on both sides. The two variants give different values for a
  // name with '/', so an entry stored under one is not found with the other.
  EXPECT_EQ(BundleCrypt::HashString("ui/a.bin", 0x100), HashString("ui/a.bin", 0x100));
  // The variant that keeps '/' is the one the archive library names its hash-table entries with.
  EXPECT_EQ(BundleCrypt::HashStringKeepSlash("ui/a.bin", 0x100), HashStringSlash("ui/a.bin", 0x100));
  EXPECT_NE(BundleCrypt::HashStringKeepSlash("ui/a.bin", 0x100), BundleCrypt::HashString("ui/a.bin", 0x100));
}

TEST_F(CryptSetup, SecondInitializeLeavesTheTable) {
  const unsigned before = BundleCrypt::HashString("(hash table)", BundleCrypt::HashFileKey);
  BundleCrypt::Initialize();
  EXPECT_EQ(BundleCrypt::HashString("(hash table)", BundleCrypt::HashFileKey), before);
  // Comparing the hash with itself would also pass with a wrongly filled table, so the expected
  // value is pinned too.
  EXPECT_EQ(before, 0xC3AF3770u);
}

TEST_F(CryptSetup, DecryptFileKeyAddsThenXors) {
  const unsigned base = BundleCrypt::HashString("a.lua", BundleCrypt::HashFileKey);
  // The order matters. With a base of 0, adding first gives 0x10 ^ 0x1234 = 0x1224, while doing
  // the xor first would give 0x1234 + 0x10 = 0x1244.
  EXPECT_EQ(BundleCrypt::DecryptFileKey("a.lua", 0x1234, 0x10), (base + 0x10) ^ 0x1234u);
}

TEST_F(CryptSetup, Lookup3AndResourceKeyMatchTheArchiveLibrary) {
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    // The hash consumes 12 bytes at a time, so lengths from 0 to 63 cover the empty input, each
    // possible tail and several full rounds.
    const Bytes data = zortest::randomBytes(rng() % 64, rng());
    // Both words are seeds on entry and results on return, so each side needs its own pair with
    // equal starting values.
    uint32_t pc1 = rng(), pb1 = rng();
    uint32_t pc2 = pc1, pb2 = pb1;
    bundle::hashlittle2(data.data(), data.size(), &pc1, &pb1);
    ::hashlittle2(data.data(), data.size(), &pc2, &pb2);
    ASSERT_EQ(pc1, pc2);
    ASSERT_EQ(pb1, pb2);
    const std::string name = randomName(rng);
    ASSERT_EQ(bundle::resourceKey(name.c_str()), HashStringJenkins(name.c_str())) << name;
  }
}

// Uses no fixture, so the key must not depend on the cipher table having been filled.
TEST(ResourceKey, SameForCaseAndSeparatorVariants) {
  const uint64_t k = bundle::resourceKey("Script/GameMain.lua");
  EXPECT_EQ(bundle::resourceKey("script\\gamemain.lua"), k);
  EXPECT_EQ(bundle::resourceKey("SCRIPT/GAMEMAIN.LUA"), k);
  EXPECT_NE(bundle::resourceKey("script/gamemain.luac"), k);
  // Long names are hashed whole, so two names that differ after byte 263 differ.
  EXPECT_NE(bundle::resourceKey((std::string(300, 'a') + "x").c_str()), bundle::resourceKey((std::string(300, 'a') + "y").c_str()));
}

}  // namespace
