/*
 * Checks the bounded copy, compare and print functions of StringHelper, the UTF-8 decoder
 * utf8_next, and String, which is built from UTF-8 text. The copy and print tests write into a
 * four-byte buffer between guard bytes and count the assertion boxes, so a cut text, a stray write
 * and a missing report all show. The decoding tests expect everything before the first bad
 * sequence and nothing after it.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "support/AssertBoxes.h"
#include "support/String.h"
#include "support/StringHelper_.h"

namespace {

// The largest unsigned value serves as the count that means as much as fits.
const unsigned kAll = static_cast<unsigned>(-1);

// A 4-byte destination inside a guarded block: the guards show any write past it.
struct Guarded {
  // Bytes 0 to 3 and 8 to 11 are guards; 4 to 7 are the destination.
  char block[12];
  Guarded() { std::memset(block, '#', sizeof block); }
  char* buffer() { return block + 4; }
  bool guardsIntact() const {
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11})
      if (block[i] != '#') return false;
    return true;
  }
};

TEST(StringHelper, CopiesAreBoundedByTheDestination) {
  const struct {
    const char* name;
    std::function<void(char*)> copy;
    const char* text;
    int boxes;
  } cases[] = {
      {"strcpy fits", [](char* d) { StringHelper::PelStrcpy(d, 4, "abc"); }, "abc", 0},
      {"strcpy cut", [](char* d) { StringHelper::PelStrcpy(d, 4, "abcdef"); }, "abc", 1},
      {"strncpy as much as fits", [](char* d) { StringHelper::PelStrncpy(d, 4, "abcdef", kAll); }, "abc", 0},
      {"strncpy two", [](char* d) { StringHelper::PelStrncpy(d, 4, "abcdef", 2); }, "ab", 0},
      {"strncpy shorter source", [](char* d) { StringHelper::PelStrncpy(d, 4, "a", 3); }, "a", 0},
      {"strncpy too many", [](char* d) { StringHelper::PelStrncpy(d, 4, "abcdef", 4); }, "", 1},
  };
  for (const auto& c : cases) {
    Guarded g;
    zortest::AssertBoxes boxes;
    c.copy(g.buffer());
    EXPECT_STREQ(g.buffer(), c.text) << c.name;
    EXPECT_EQ(boxes.count(), c.boxes) << c.name;
    EXPECT_TRUE(g.guardsIntact()) << c.name;
  }
}

TEST(StringHelper, ShorterSourceIsZeroFilledUpToN) {
  char buffer[6];
  std::memset(buffer, 'x', sizeof buffer);
  StringHelper::PelStrncpy(buffer, 6, "a", 4);
  // The count of 4 covers 'a' and three zeros, and the fifth byte is the terminator. The explicit
  // length makes the comparison go past the first NUL.
  EXPECT_EQ(std::string(buffer, 5), std::string("a\0\0\0\0", 5));
}

TEST(StringHelper, ZeroSizeOrNoBufferCopiesNothing) {
  char byte = 'x';
  zortest::AssertBoxes boxes;
  // The destination comes back as it was given, even when null, and the three calls raise one box
  // apiece.
  EXPECT_EQ(StringHelper::PelStrcpy(&byte, 0, "abc"), &byte);
  EXPECT_EQ(StringHelper::PelStrncpy(&byte, 0, "abc", kAll), &byte);
  EXPECT_EQ(StringHelper::PelStrncpy(nullptr, 4, "abc", 2), nullptr);
  EXPECT_EQ(byte, 'x');
  EXPECT_EQ(boxes.count(), 3);
}

TEST(StringHelper, LengthAndCaseInsensitiveCompare) {
  EXPECT_EQ(StringHelper::PelStrlen("hello"), 5u);
  EXPECT_EQ(StringHelper::PelStricmp("Guild", "gUILD"), 0);
  // Compared without folding, 'a' (97) is above 'A' (65) and the result would be positive; folded,
  // c comes before d.
  EXPECT_LT(StringHelper::PelStricmp("abc", "ABD"), 0);
  EXPECT_GT(StringHelper::PelStricmp("b", "A"), 0);
}

// Vsnprintf takes a va_list, so this wrapper builds one from ordinary arguments and ends it after
// the call.
int CallVsnprintf(char* buffer, size_t size, unsigned count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = StringHelper::Vsnprintf(buffer, size, count, format, args);
  va_end(args);
  return result;
}

TEST(StringHelper, FormattedPrintCounts) {
  const struct {
    const char* name;
    unsigned count;
    const char* stored;
    int result;
    int boxes;
  } cases[] = {
      {"default count keeps size - 2", kAll, "12", 5, 0},
      {"explicit count", 3, "12", 5, 0},
      {"count of the whole buffer is refused but bounded", 4, "123", 5, 1},
      {"count past the buffer is held to it", 100, "123", 5, 1},
  };
  for (const auto& c : cases) {
    Guarded g;
    zortest::AssertBoxes boxes;
    EXPECT_EQ(CallVsnprintf(g.buffer(), 4, c.count, "%d", 12345), c.result) << c.name;
    EXPECT_STREQ(g.buffer(), c.stored) << c.name;
    EXPECT_EQ(boxes.count(), c.boxes) << c.name;
    EXPECT_TRUE(g.guardsIntact()) << c.name;
  }
  Guarded g;
  EXPECT_EQ(StringHelper::Sprintf(g.buffer(), 4, "%d", 12345), 5);
  EXPECT_STREQ(g.buffer(), "12");
}

TEST(StringHelper, FormattedPrintMisuse) {
  char buffer[8] = "old";
  zortest::AssertBoxes boxes;
  // Size 0 is handled before the other checks: no box and no write. A null buffer and a null
  // format raise one box each, and the null format also empties the buffer.
  EXPECT_EQ(CallVsnprintf(buffer, 0, kAll, "%d", 1), 0);
  EXPECT_STREQ(buffer, "old") << "size 0 touches nothing";
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(CallVsnprintf(nullptr, 8, kAll, "%d", 1), 0);
  EXPECT_EQ(CallVsnprintf(buffer, 8, kAll, nullptr), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(boxes.count(), 2);
}

// Collects code points until utf8_next returns a negative value, which it does both at the end and
// at a bad sequence. The test is >= 0 because 0 is a valid result, as for C0 80. The end is passed
// explicitly, so a NUL byte would not stop it.
std::vector<int> Decode(const std::string& bytes) {
  std::vector<int> out;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  int c;
  while ((c = utf8_next(&p, end)) >= 0) out.push_back(c);
  return out;
}

TEST(Utf8, DecodesAndStopsAtTheFirstBadSequence) {
  // The decoder checks the form of a sequence, not its meaning: overlong forms, surrogates and
  // values above U+10FFFF come through, while the StringCheck tests expect ED A0 80 to be refused.
  // E4 B8 AD gives 4 << 12 | 0x38 << 6 | 0x2D = 0x4E2D.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> codes;
  } cases[] = {
      {"ascii and CJK", "\xE4\xB8\xAD" "A", {0x4E2D, 0x41}},
      {"two and four bytes", "\xC3\xA9\xF0\x9F\x98\x80", {0xE9, 0x1F600}},
      {"stray continuation", "A\x80" "B", {0x41}},
      {"cut three-byte sequence", "A\xE4\xB8", {0x41}},
      {"continuation of the wrong form", "\xE4\x41\xAD", {}},
      {"overlong form as decoded", "\xC0\x80", {0}},
      {"surrogate as decoded", "\xED\xA0\x80", {0xD800}},
      {"largest four-byte lead", "\xF7\xBF\xBF\xBF", {0x1FFFFF}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

TEST(Utf8, ACutSequenceLeavesTheCursorOnItsLead) {
  const std::string bytes = "\xE4\xB8";
  const char* p = bytes.data();
  EXPECT_EQ(utf8_next(&p, bytes.data() + bytes.size()), -1);
  // The cursor stays on the lead byte, so a caller can tell a cut sequence from the real end,
  // where it equals end.
  EXPECT_EQ(p, bytes.data());
  EXPECT_EQ(utf8_next(&p, p), -1) << "at the end";
}

std::vector<unsigned> CodePoints(const String& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.length(); ++i) out.push_back(s[i]);
  return out;
}

TEST(StringFromUtf8, HoldsTheCodePointsBeforeAnyBadSequence) {
  EXPECT_EQ(CodePoints(String::createWithUtf8("\xE4\xB8\xAD" "A")), (std::vector<unsigned>{0x4E2D, 0x41}));
  EXPECT_EQ(CodePoints(String::createWithUtf8("A\x80" "B")), (std::vector<unsigned>{0x41}));
  EXPECT_TRUE(String::createWithUtf8(nullptr).empty());
  String name = String::createWithUtf8("\xE5\xBC\xA0\xE4\xB8\x89 Zo\xC3\xAB");
  // The length counts code points, not bytes: two Chinese characters, a space, Z, o and ë make 6,
  // while the UTF-8 text has 11 bytes.
  EXPECT_EQ(name.length(), 6u);
  EXPECT_STREQ(name.c_str(), "\xE5\xBC\xA0\xE4\xB8\x89 Zo\xC3\xAB") << "the UTF-8 copy is the same text";
}

}  // namespace
