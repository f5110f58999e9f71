// Tells whether a text (typically a name the player typed) uses only the characters of one
// allowed script. The flag values are also script constants.
#pragma once
#include <string>

enum {
  CHECKFLAG_BAISC_LATIN = 1,
  CHECKFLAG_EXTENDEN_LATIN = 2,
  CHECKFLAG_CYRILLIC = 4,
  CHECKFLAG_EAST_ASIA = 8,
  CHECKFLAG_ALL = 14,  // extended Latin already holds the basic letters
};

enum {
  EXCLUDE_SPACE = 1,
  EXCLUDE_NUMBERIC = 2,
  EXCLUDE_SPACEORNUMBERIC = 3,
};

class StringCheck {
public:
  // False for a null text or one that is not valid UTF-8.
  static bool IsValidString(const char* text, unsigned char classes, unsigned char exemptions);
  // True when one of the flagged classes (tried in the order of the flags) holds every code point.
  static bool IsValidString(std::wstring& text, unsigned char classes, unsigned char exemptions);

  static bool IsBasicLatinString(const std::wstring& text, unsigned char exemptions);
  static bool IsExtendedLatinString(const std::wstring& text, unsigned char exemptions);
  static bool IsCyrillicString(const std::wstring& text, unsigned char exemptions);
  static bool IsEastAsianString(const std::wstring& text, unsigned char exemptions);

  static bool IsBaiscLatinCharacter(wchar_t c);
  static bool IsExtendedLatinCharacter(wchar_t c);
  static bool IsCyrillicCharacter(wchar_t c);
  static bool IsEastAsianCharacter(wchar_t c);
  static bool IsNumeric(wchar_t c);
  static bool IsSpace(wchar_t c);
};
