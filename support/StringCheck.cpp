/*
 * Decides whether a whole text fits one class of characters. UTF-8 input is validated, decoded to
 * one wchar_t per code point and passed to the wide overload, which runs the test of each flagged
 * class until one accepts. Those tests share AllIn, which walks the text with a per-character
 * predicate, mostly a lookup in the range tables, and lets exempted spaces or digits through.
 */
#include "support/StringCheck.h"
#include <utf8.h>
#include <cstring>
#include <iterator>

namespace {

struct Range {
  wchar_t first, last;
};

template <size_t N>
bool InRanges(wchar_t c, const Range (&ranges)[N]) {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// The gaps at 0x00D7 and 0x00F7 leave out the multiplication and division signs, which sit among
// the accented letters.
const Range kExtendedLatin[] = {
    {0x00C0, 0x00D6}, {0x00D8, 0x00DF}, {0x00E0, 0x00F6}, {0x00F8, 0x00FE}, {0x0100, 0x012F}, {0x1E9E, 0x1E9E},
};
// The two single entries are the upper and lower case Io, which lie outside the main block from
// 0x0410 to 0x044F.
const Range kCyrillic[] = {{0x0410, 0x044F}, {0x0401, 0x0401}, {0x0451, 0x0451}};
const Range kEastAsian[] = {
    {0x1100, 0x11F9}, {0x3041, 0x30FF}, {0x3131, 0x318E}, {0x31F0, 0x31FF},
    {0x3400, 0x4DB5}, {0x4E00, 0x9FC3}, {0xAC00, 0xD7A3}, {0xFF01, 0xFFEE},
};

bool Exempted(wchar_t c, unsigned char exemptions) {
  return ((exemptions & EXCLUDE_SPACE) && StringCheck::IsSpace(c)) ||
         ((exemptions & EXCLUDE_NUMBERIC) && StringCheck::IsNumeric(c));
}

// An empty text passes, since no character fails.
bool AllIn(const std::wstring& text, unsigned char exemptions, bool (*inClass)(wchar_t)) {
  for (wchar_t c : text)
    if (!inClass(c) && !Exempted(c, exemptions)) return false;
  return true;
}

}  // namespace

bool StringCheck::IsValidString(const char* text, unsigned char classes, unsigned char exemptions) {
  if (!text) return false;
  const char* end = text + std::strlen(text);
  // Checked first, so that the converter below can never throw.
  if (!utf8::is_valid(text, end)) return false;
  std::wstring codePoints;
  codePoints.reserve(utf8::unchecked::distance(text, end));
  utf8::unchecked::utf8to32(text, end, std::back_inserter(codePoints));
  return IsValidString(codePoints, classes, exemptions);
}

// Classes are not combined: one class must accept the entire text. With CHECKFLAG_ALL, a Latin
// letter followed by a Cyrillic one is refused, because extended Latin fails on the second
// character and Cyrillic and East Asian on the first. With no class flagged the answer is false,
// even for an empty text.
bool StringCheck::IsValidString(std::wstring& text, unsigned char classes, unsigned char exemptions) {
  static const struct {
    unsigned char flag;
    bool (*test)(const std::wstring&, unsigned char);
  } kClasses[] = {
      {CHECKFLAG_BAISC_LATIN, IsBasicLatinString},
      {CHECKFLAG_EXTENDEN_LATIN, IsExtendedLatinString},
      {CHECKFLAG_CYRILLIC, IsCyrillicString},
      {CHECKFLAG_EAST_ASIA, IsEastAsianString},
  };
  for (const auto& c : kClasses)
    if ((classes & c.flag) && c.test(text, exemptions)) return true;
  return false;
}

bool StringCheck::IsBasicLatinString(const std::wstring& text, unsigned char exemptions) {
  return AllIn(text, exemptions, IsBaiscLatinCharacter);
}

bool StringCheck::IsExtendedLatinString(const std::wstring& text, unsigned char exemptions) {
  return AllIn(text, exemptions, IsExtendedLatinCharacter);
}

bool StringCheck::IsCyrillicString(const std::wstring& text, unsigned char exemptions) {
  return AllIn(text, exemptions, IsCyrillicCharacter);
}

bool StringCheck::IsEastAsianString(const std::wstring& text, unsigned char exemptions) {
  return AllIn(text, exemptions, IsEastAsianCharacter);
}

bool StringCheck::IsBaiscLatinCharacter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool StringCheck::IsExtendedLatinCharacter(wchar_t c) { return IsBaiscLatinCharacter(c) || InRanges(c, kExtendedLatin); }

bool StringCheck::IsCyrillicCharacter(wchar_t c) { return InRanges(c, kCyrillic); }

bool StringCheck::IsEastAsianCharacter(wchar_t c) { return InRanges(c, kEastAsian); }

bool StringCheck::IsNumeric(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Only U+0020 counts; tabs and the ideographic space are not exempted by EXCLUDE_SPACE.
bool StringCheck::IsSpace(wchar_t c) { return c == L' '; }
