/*
 * Checks RC4 against a fixed vector and a separate implementation, and checks how it treats keys.
 * UpdateData changes the buffer in place and carries the key stream on from call to call; Init
 * starts the stream afresh.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/SSL/CryptoReference.h"
#include "support/SSL/RC4.h"

namespace {

using zortest::Hex;

std::vector<uint8_t> KeyOf(int n) {
  std::vector<uint8_t> key(n);
  for (int i = 0; i < n; ++i) key[i] = uint8_t(i + 1);
  return key;
}

TEST(RC4, TwentyByteKeyVector) {
  auto key = KeyOf(20);  // 01 02 ... 14
  RC4 rc4(key.data());
  uint8_t data[8] = {};
  EXPECT_TRUE(rc4.UpdateData(8, data));
  EXPECT_EQ(Hex(data, 8), "f644d3aa1f242c35");
}

TEST(RC4, StreamsMatchAnIndependentImplementationAcrossPieces) {
  auto data = zortest::RandomBytes(70000);
  for (int length : {1, 5, 16, 20, 256}) {
    auto key = zortest::RandomBytes(length);
    RC4 rc4(key.data(), length);
    std::vector<uint8_t> out = data;
    size_t at = 0;
    // Pieces grow 1, 4, 13, 40 and so on up to 29524; the eleventh takes the remaining 25719
    // bytes.
    for (size_t piece = 1; at < out.size(); piece = piece * 3 + 1) {
      size_t n = std::min(piece, out.size() - at);
      ASSERT_TRUE(rc4.UpdateData(n, out.data() + at));
      at += n;
    }
    EXPECT_EQ(Hex(out), zortest::Reference("rc4 " + Hex(key) + " 0", data)) << "key length " << length;
  }
}

TEST(RC4, InitRestartsTheKeyStreamAndTheCipherIsItsOwnInverse) {
  auto key = KeyOf(20);
  RC4 rc4(20);
  EXPECT_TRUE(rc4.Init(key.data()));
  std::vector<uint8_t> data = {'h', 'e', 'a', 'd'};
  rc4.UpdateData(4, data.data());
  // Without this second Init the next call would use stream bytes 5 to 8 and not restore the text.
  EXPECT_TRUE(rc4.Init(key.data()));
  rc4.UpdateData(4, data.data());
  EXPECT_EQ(data, (std::vector<uint8_t>{'h', 'e', 'a', 'd'}));
}

TEST(RC4, WithoutAUsableKeyNothingIsTouched) {
  auto key = KeyOf(20);
  RC4 unkeyed;
  RC4 empty(key.data(), 0);
  // The key holds 20 bytes, so a length of 257 must be refused before the key is read.
  RC4 tooLong(key.data(), 257);
  for (RC4* rc4 : {&unkeyed, &empty, &tooLong}) {
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(rc4->UpdateData(4, data));
    EXPECT_EQ(Hex(data, 4), "01020304");
    EXPECT_FALSE(rc4->IsKeyed());
  }
  // The length of 0 given at construction still rules out a good key pointer.
  EXPECT_FALSE(empty.Init(key.data()));
}

}  // namespace
