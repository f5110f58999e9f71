/*
 * Checks AuthCrypt, a stream cipher for packet headers that is keyed from a BigNumber and a seed
 * in the client settings. The fixture stores a new random seed for each test, and Init must find
 * it there before Encrypt and Decrypt change any bytes. Each direction has its own key stream,
 * which moves on with the bytes it handles. Results are compared with an independent
 * implementation reached through zortest::Reference.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "config/ClientSettings.h"
#include "support/SSL/AuthCrypt.h"
#include "support/SSL/BigNumber.h"
#include "support/SSL/CryptoReference.h"

namespace {

using zortest::Hex;

class AuthCryptTest : public ::testing::Test {
protected:
  void SetUp() override {
    seed = zortest::RandomBytes(16);
    config::ClientSettings::set(config::kConnectionCipherSeed, Hex(seed));
  }
  void TearDown() override { config::ClientSettings::unset(config::kConnectionCipherSeed); }

  // The first byte is the least significant one, so zeros at the end of the vector are leading
  // zeros of the number and don't count as key bytes.
  static BigNumber KeyFrom(const std::vector<uint8_t>& littleEndian) {
    BigNumber k;
    k.SetBinary(littleEndian.data(), int(littleEndian.size()));
    return k;
  }

  std::vector<uint8_t> seed;
};

TEST_F(AuthCryptTest, PassesBytesUnchangedBeforeInit) {
  AuthCrypt crypt;
  uint8_t header[4] = {1, 2, 3, 4};
  crypt.Encrypt(header, 4);
  crypt.Decrypt(header, 4);
  // Without a successful Init both calls leave the data as it is.
  EXPECT_EQ(Hex(header, 4), "01020304");
  EXPECT_FALSE(crypt.IsInitialized());
}

TEST_F(AuthCryptTest, TwoEndsWithTheSameKeyRoundTripOnce) {
  BigNumber k = KeyFrom(zortest::RandomBytes(16));
  AuthCrypt client, server;
  ASSERT_TRUE(client.Init(&k));
  ASSERT_TRUE(server.Init(&k));
  uint8_t header[4] = {0x10, 0x00, 0x08, 0x00};
  client.Encrypt(header, 4);
  EXPECT_NE(Hex(header, 4), "10000800");
  uint8_t copy[4];
  // Keeps the encrypted bytes, because Decrypt works in place. Decrypting the same bytes again
  // uses the next four bytes of the key stream and so gives something else.
  std::copy(header, header + 4, copy);
  server.Decrypt(header, 4);
  EXPECT_EQ(Hex(header, 4), "10000800");
  server.Decrypt(copy, 4);
  EXPECT_NE(Hex(copy, 4), "10000800") << "the receive stream has moved on";
}

TEST_F(AuthCryptTest, KeyStreamMatchesAnIndependentImplementation) {
  auto full = zortest::RandomBytes(16);
  // Makes the top byte nonzero, so that this key has all 16 bytes significant.
  full[15] |= 1;
  auto shortTop = full;
  shortTop[15] = 0;  // the top byte is zero: only the 15 significant bytes are hashed
  std::vector<uint8_t> headers = zortest::RandomBytes(4000);
  for (const auto& keyBytes : {full, shortTop}) {
    BigNumber k = KeyFrom(keyBytes);
    // The length is asked from the number, not fixed at 15, because the random byte below the
    // cleared one may be zero as well.
    std::vector<uint8_t> significant(keyBytes.begin(), keyBytes.begin() + k.GetNumBytes());
    AuthCrypt crypt;
    ASSERT_TRUE(crypt.Init(&k));
    std::vector<uint8_t> out = headers;
    // The reference handles the 4000 bytes in one go, so a match shows that the stream continues
    // across 1000 calls of four bytes.
    for (size_t at = 0; at < out.size(); at += 4) crypt.Encrypt(out.data() + at, 4);
    EXPECT_EQ(Hex(out), zortest::Reference("headercipher " + Hex(seed) + " " + Hex(significant), headers))
        << Hex(keyBytes);
  }
}

TEST_F(AuthCryptTest, DirectionsAdvanceIndependentlyAndInitRestartsBoth) {
  BigNumber k = KeyFrom(zortest::RandomBytes(16));
  AuthCrypt crypt;
  ASSERT_TRUE(crypt.Init(&k));
  uint8_t a[4] = {}, b[4] = {};
  crypt.Encrypt(a, 4);
  crypt.Decrypt(b, 4);
  // Both buffers held the same zeros, so equal output means equal key streams, and the Encrypt
  // call before didn't move the receiving side.
  EXPECT_EQ(Hex(a, 4), Hex(b, 4)) << "both directions start from the same key stream";
  ASSERT_TRUE(crypt.Init(&k));
  uint8_t c[4] = {};
  crypt.Encrypt(c, 4);
  EXPECT_EQ(Hex(c, 4), Hex(a, 4));
}

TEST_F(AuthCryptTest, AMissingOrMalformedSeedFailsTheKeying) {
  BigNumber k = KeyFrom(zortest::RandomBytes(16));
  // Null stands for a setting that is absent. The second value is proper hex but only 4 bytes
  // long, where the fixture uses 16, and the third isn't hex at all.
  for (const char* value : {static_cast<const char*>(nullptr), "00112233", "zz"}) {
    if (value)
      config::ClientSettings::set(config::kConnectionCipherSeed, value);
    else
      config::ClientSettings::unset(config::kConnectionCipherSeed);
    AuthCrypt crypt;
    EXPECT_FALSE(crypt.Init(&k));
    EXPECT_FALSE(crypt.IsInitialized());
  }
  config::ClientSettings::set(config::kConnectionCipherSeed, Hex(seed));
  AuthCrypt crypt;
  ASSERT_TRUE(crypt.Init(&k));
  config::ClientSettings::unset(config::kConnectionCipherSeed);
  // The object was keyed successfully just before, so this failure also has to clear its old
  // state.
  EXPECT_FALSE(crypt.Init(&k));
  EXPECT_FALSE(crypt.IsInitialized()) << "a failed re-keying does not keep the old streams";
  EXPECT_FALSE(crypt.Init(static_cast<BigNumber*>(nullptr)));
}

TEST_F(AuthCryptTest, OtherKeyingFormsUseTheNumbersAsHmacKeys) {
  auto sBytes = zortest::RandomBytes(16), aBytes = zortest::RandomBytes(16), cBytes = zortest::RandomBytes(12);
  // Nonzero top bytes keep every byte significant, so the reference can be given the vectors as
  // they are.
  sBytes[15] |= 1;
  aBytes[15] |= 1;
  cBytes[11] |= 1;
  BigNumber s = KeyFrom(sBytes), a = KeyFrom(aBytes), c = KeyFrom(cBytes);
  std::vector<uint8_t> data = zortest::RandomBytes(64);

  AuthCrypt two;
  // The first number takes the place of the configured seed as the HMAC key, and the second is the
  // key that gets hashed.
  ASSERT_TRUE(two.Init(&s, &c));
  std::vector<uint8_t> out = data;
  two.Decrypt(out.data(), out.size());
  EXPECT_EQ(Hex(out), zortest::Reference("headercipher " + Hex(sBytes) + " " + Hex(cBytes), data));

  AuthCrypt three;
  // Here each direction has its own HMAC key: the first number for Encrypt, the second for
  // Decrypt. The third is shared by both.
  ASSERT_TRUE(three.Init(&a, &s, &c));
  std::vector<uint8_t> sent = data, received = data;
  three.Encrypt(sent.data(), sent.size());
  three.Decrypt(received.data(), received.size());
  EXPECT_EQ(Hex(sent), zortest::Reference("headercipher " + Hex(aBytes) + " " + Hex(cBytes), data));
  EXPECT_EQ(Hex(received), zortest::Reference("headercipher " + Hex(sBytes) + " " + Hex(cBytes), data));
}

}  // namespace
