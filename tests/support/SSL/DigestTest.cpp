/*
 * Checks the MD4, MD5, SHA-1 and HMAC classes against values computed outside them. Input is fed
 * in uneven pieces, finalized, and the digest compared as hex with what Python prints for the same
 * bytes; MD4 is held to fixed strings instead. Further tests cover reuse of a hasher after
 * Finalize, the byte order of BigNumber input and unusual HMAC key lengths.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/AssertBoxes.h"
#include "support/SSL/BigNumber.h"
#include "support/SSL/CryptoReference.h"
#include "support/SSL/HMAC.h"
#include "support/SSL/MD4.h"
#include "support/SSL/MD5.h"
#include "support/SSL/SHA1.h"

namespace {

using zortest::Hex;
using zortest::Reference;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Uneven pieces across the 64-byte block boundaries.
template <class Hasher>
void FeedInPieces(Hasher& h, const std::vector<uint8_t>& data) {
  // One pass over the list is 5296 bytes, 48 past a block edge, so the next pass meets the blocks
  // at other offsets. In the first pass 1 and 63 fill a block exactly and 65 leaves one byte
  // pending.
  static const size_t pieces[] = {1, 63, 64, 65, 0, 1000, 4096, 7};
  size_t at = 0, i = 0;
  while (at < data.size()) {
    // i moves on even for the 0 entry, so an empty update cannot stall the loop. The last piece is
    // cut to what remains: "abc" goes in as 1 and 2 bytes. Empty data makes no UpdateData call, so
    // Finalize meets a fresh hasher.
    size_t n = std::min(pieces[i++ % 8], data.size() - at);
    h.UpdateData(data.data() + at, n);
    at += n;
  }
}

template <class Hasher>
std::string DigestOf(const std::vector<uint8_t>& data) {
  Hasher h;
  FeedInPieces(h, data);
  EXPECT_TRUE(h.Finalize());
  return Hex(h.GetDigest(), h.GetLength());
}

TEST(Digests, MatchPythonHashlib) {
  const std::vector<uint8_t> inputs[] = {Bytes(""), Bytes("abc"), zortest::RandomBytes(1 << 20)};
  for (const auto& data : inputs) {
    EXPECT_EQ(DigestOf<MD5Hash>(data), Reference("digest md5", data)) << data.size() << " bytes";
    EXPECT_EQ(DigestOf<Sha1Hash>(data), Reference("digest sha1", data)) << data.size() << " bytes";
  }
}

TEST(Digests, Md4MatchesTheOpenSslCommandLine) {
  // Expected digests from `openssl dgst -md4 -provider legacy -provider default`; the long
  // input is byte i = (i * 2654435761 mod 2^32) >> 24 for i below 1000003.
  std::vector<uint8_t> longInput(1000003);
  // The product wraps at 32 bits: i = 1 gives 0x9E3779B1, so the byte is 0x9E.
  for (size_t i = 0; i < longInput.size(); ++i) longInput[i] = uint8_t((uint32_t(i) * 2654435761u) >> 24);
  const struct {
    std::vector<uint8_t> data;
    const char* md4;
  } cases[] = {
      {Bytes(""), "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {Bytes("abc"), "a448017aaf21d8525fc10ae87aa6729d"},
      {Bytes("message digest"), "d9130a8164549fe818874806e1c7014b"},
      {longInput, "3321399de9092fa1e8f461a5dbdf6c8f"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigestOf<MD4Hash>(c.data), c.md4) << c.data.size() << " bytes";
}

TEST(Digests, AreReusableAndTextFeedsItsBytes) {
  MD5Hash md5;
  EXPECT_EQ(md5.GetLength(), 16);
  md5.UpdateData(std::string("ab"));
  md5.UpdateData(std::string("c"));
  md5.Finalize();
  std::string first = Hex(md5.GetDigest(), 16);
  EXPECT_EQ(first, Reference("digest md5", Bytes("abc")));
  md5.UpdateData(std::string("junk"));
  // Initialize must drop the pending "junk", or the digest would cover "junkabc".
  md5.Initialize();
  md5.UpdateData(std::string("abc"));
  md5.Finalize();
  EXPECT_EQ(Hex(md5.GetDigest(), 16), first);

  MD4Hash md4;
  md4.UpdateData(std::string("abc"));
  md4.Finalize();
  md4.UpdateData(std::string("abc"));
  md4.Finalize();
  EXPECT_EQ(Hex(md4.GetDigest(), 16), "a448017aaf21d8525fc10ae87aa6729d") << "a finished digest starts again";
}

TEST(Digests, Sha1OfBigNumbersHashesTheirLittleEndianBytes) {
  BigNumber a, b;
  a.SetHexStr("0102");
  b.SetHexStr("A0B0C0");
  Sha1Hash sha;
  // Bytes go in by argument order: 0x0102 gives 02 01, then 0xA0B0C0 gives C0 B0 A0. The closing
  // null adds none.
  sha.UpdateBigNumbers(&a, &b, static_cast<BigNumber*>(nullptr));
  sha.Finalize();
  EXPECT_EQ(Hex(sha.GetDigest(), 20), Reference("digest sha1", {0x02, 0x01, 0xC0, 0xB0, 0xA0}));
}

TEST(HMACHash, MatchesPythonHmac) {
  auto key = zortest::RandomBytes(16);
  const std::vector<uint8_t> inputs[] = {Bytes(""), Bytes("abc"), zortest::RandomBytes(300000)};
  zortest::AssertBoxes boxes;
  for (const auto& data : inputs) {
    HMACHash h(16, key.data());
    FeedInPieces(h, data);
    EXPECT_TRUE(h.Finalize());
    EXPECT_EQ(Hex(h.GetDigest(), 20), Reference("hmac " + Hex(key), data)) << data.size() << " bytes";
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST(HMACHash, ComputeHashDigestsTheNumbersBytes) {
  auto key = zortest::RandomBytes(16);
  BigNumber n;
  n.SetHexStr("00FF0102");  // leading zero byte is not part of the value
  HMACHash h(16, key.data());
  EXPECT_EQ(Hex(h.ComputeHash(&n), 20), Reference("hmac " + Hex(key), {0x02, 0x01, 0xFF}));
}

TEST(HMACHash, AnyOtherKeyLengthIsReportedAndUsedAsGiven) {
  // These lengths raise one box each, yet the digest still equals HMAC with that key. 64 fills a
  // SHA-1 block exactly; 100 exceeds it, where HMAC hashes the key first.
  for (uint32_t length : {0u, 5u, 64u, 100u}) {
    auto key = zortest::RandomBytes(length);
    zortest::AssertBoxes boxes;
    HMACHash h(length, key.data());
    h.UpdateData(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_TRUE(h.Finalize());
    EXPECT_EQ(boxes.count(), 1) << length;
    // An empty key has no hex digits, so '' holds its place in the operation text.
    EXPECT_EQ(Hex(h.GetDigest(), 20), Reference("hmac " + Hex(key) + (length ? "" : "''"), Bytes("abc")))
        << length;
  }
}

}  // namespace
