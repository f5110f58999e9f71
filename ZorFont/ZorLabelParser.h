// The second rich-text label's markup parser: "#<color>", "#<stroke>" (one hexadecimal RGB
// value or three decimal channels), "#<under>", "#<reset_c>", "#<reset_s>", "#<reset_u>" become
// marker code points (at or above 0x1000000); image, link and replace elements are read and
// write nothing. Also the label's banned-word filter.
#pragma once
#include <string>
#include <vector>
#include "engine/Object.h"
#include "support/String.h"

class ZorLabel;

enum : uint32_t {
  kZorMarkColor = 0xF0000000,   // + RGB
  kZorMarkStroke = 0xF1000000,  // + RGB
  kZorMarkUnder = 0xF2000000,
  kZorMarkResetColor = 0xF3000000,
  kZorMarkResetStroke = 0xF4000000,
  kZorMarkResetUnder = 0xF5000000,
};

class ZorLabelParser : public eng::Object {
public:
  struct ElementContent {
    int type = 0;
    std::vector<std::string> values;
  };

  ZorLabelParser() {}
  ~ZorLabelParser() override;

  void AddFilterLetter(const char* word);
  // Stars the first occurrence of every word in out (the decoded text) and writes the result
  // back into text; true when a word was found.
  bool CheckFilter(std::string& text, String& out) const;
  // Appends the parsed text to out.
  void PraseStringCode(const char* text, String& out, ZorLabel* label);
  // The element after a '#': the characters it takes, '#' included, or -1.
  int PraseElement(const char* text, ElementContent& element);
  static int getElementType(const std::string& name);
  static void PraseValues(const std::string& text, std::vector<std::string>& values);
  void WriteElement(String& out, const ElementContent& element, ZorLabel* label);
  const std::vector<String>& getFilterWords() const { return m_filter; }

  static ZorLabelParser* m_pDefaultParser;

private:
  std::vector<String> m_filter;
};
