/*
 * Checks StringCheck, which decides whether a UTF-8 name is made of permitted letters. The first
 * test runs whole names through IsValidString with a set of classes and a set of exemptions; the
 * second probes the character functions at the borders of their ranges.
 */
#include <gtest/gtest.h>
#include <string>
#include "support/StringCheck.h"

namespace {

TEST(StringCheck, NamesAgainstClassesAndExemptions) {
  // A name has to fit one enabled class as a whole: Cyrillic with a Latin n fails even under
  // CHECKFLAG_ALL. Exempted spaces and digits are left out of that check, so "Tom 2" needs both
  // exemptions. With no class enabled even an empty name fails. Some literals are split because a
  // digit right after \xA0 would be read as part of the escape.
  const struct {
    const char* text;  // UTF-8
    unsigned char classes, exemptions;
    bool valid;
  } cases[] = {
      {"", CHECKFLAG_BAISC_LATIN, 0, true},
      {"", CHECKFLAG_ALL, 0, true},
      {"", 0, 0, false},
      {"Tom", 0, EXCLUDE_SPACEORNUMBERIC, false},
      {"Tom 2", CHECKFLAG_BAISC_LATIN, 0, false},
      {"Tom 2", CHECKFLAG_BAISC_LATIN, EXCLUDE_SPACE, false},
      {"Tom 2", CHECKFLAG_BAISC_LATIN, EXCLUDE_NUMBERIC, false},
      {"Tom 2", CHECKFLAG_BAISC_LATIN, EXCLUDE_SPACEORNUMBERIC, true},
      {"Tom", CHECKFLAG_ALL, 0, true},  // through extended Latin
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", CHECKFLAG_CYRILLIC, 0, true},   // Иван
      {"\xD0\x98\xD0\xB2\xD0\xB0n", CHECKFLAG_ALL, 0, false},             // Ива + Latin n
      {"\xD0\x81\xD1\x91", CHECKFLAG_CYRILLIC, 0, true},                   // Ё ё
      {"\xE5\xBC\xA0\xE4\xB8\x89", CHECKFLAG_EAST_ASIA, 0, true},           // 张三
      {"\xE5\xBC\xA0\xE4\xB8\x89\xEF\xBC\x91", CHECKFLAG_EAST_ASIA, 0, true},  // + full-width 1
      {"\xE5\xBC\xA0" "1", CHECKFLAG_EAST_ASIA, 0, false},
      {"\xE5\xBC\xA0" "1", CHECKFLAG_EAST_ASIA, EXCLUDE_NUMBERIC, true},
      {"\xEA\xB9\x80\xE3\x81\x82", CHECKFLAG_EAST_ASIA, 0, true},            // 김 あ
      {"\xF0\x9F\x98\x80", CHECKFLAG_ALL | CHECKFLAG_BAISC_LATIN, EXCLUDE_SPACEORNUMBERIC, false},
      {"\xC3\xA9", CHECKFLAG_EXTENDEN_LATIN, 0, true},   // é
      {"\xC3\xA9", CHECKFLAG_BAISC_LATIN, 0, false},
      {"\xC3\xBF", CHECKFLAG_ALL | CHECKFLAG_BAISC_LATIN, 0, false},  // ÿ
      {"\xC3\x97", CHECKFLAG_EXTENDEN_LATIN, 0, false},  // ×
      {"\xE1\xBA\x9E", CHECKFLAG_EXTENDEN_LATIN, 0, true},  // ẞ
      {"a\x80", CHECKFLAG_ALL, 0, false},            // not UTF-8
      {"\xE4\xB8", CHECKFLAG_ALL, 0, false},         // cut sequence
      {"\xC0\xAF", CHECKFLAG_ALL, 0, false},         // overlong
      {"\xED\xA0\x80", CHECKFLAG_EAST_ASIA, 0, false},  // surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringCheck::IsValidString(c.text, c.classes, c.exemptions), c.valid)
        << '"' << c.text << "\" classes " << int(c.classes) << " exemptions " << int(c.exemptions);
  // A null text is invalid, unlike an empty one. The cast gives the null a type for the call.
  EXPECT_FALSE(StringCheck::IsValidString(static_cast<const char*>(nullptr), CHECKFLAG_ALL, 0));
}

TEST(StringCheck, CharacterClassesAtTheirEdges) {
  const struct {
    wchar_t c;
    bool basic, extended, cyrillic, eastAsian;
  } cases[] = {
      {L'@', false, false, false, false},     {L'A', true, true, false, false},
      {L'z', true, true, false, false},       {0x00BF, false, false, false, false},
      {0x00C0, false, true, false, false},    {0x00D7, false, false, false, false},
      {0x00F7, false, false, false, false},   {0x00FE, false, true, false, false},
      {0x00FF, false, false, false, false},   {0x012F, false, true, false, false},
      {0x0130, false, false, false, false},   {0x0400, false, false, false, false},
      {0x0410, false, false, true, false},    {0x044F, false, false, true, false},
      {0x0450, false, false, false, false},   {0x1100, false, false, false, true},
      {0x11FA, false, false, false, false},   {0x3040, false, false, false, false},
      {0x4DB6, false, false, false, false},   {0x9FC3, false, false, false, true},
      {0x9FC4, false, false, false, false},   {0xD7A3, false, false, false, true},
      {0xFF01, false, false, false, true},    {0xFFEF, false, false, false, false},
      {0x20000, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringCheck::IsBaiscLatinCharacter(c.c), c.basic) << std::hex << int(c.c);
    EXPECT_EQ(StringCheck::IsExtendedLatinCharacter(c.c), c.extended) << std::hex << int(c.c);
    EXPECT_EQ(StringCheck::IsCyrillicCharacter(c.c), c.cyrillic) << std::hex << int(c.c);
    EXPECT_EQ(StringCheck::IsEastAsianCharacter(c.c), c.eastAsian) << std::hex << int(c.c);
  }
  EXPECT_TRUE(StringCheck::IsSpace(L' '));
  EXPECT_FALSE(StringCheck::IsSpace(0x3000)) << "only U+0020";
  EXPECT_TRUE(StringCheck::IsNumeric(L'9'));
  // U+FF11 is the full-width 1. The digit exemption does not cover it; in the names above it
  // passes as an East Asian character.
  EXPECT_FALSE(StringCheck::IsNumeric(0xFF11));
}

}  // namespace
