// The second rich-text label's markup and banned words: the input up to its first NUL is a
// list of words (one a line), the rest the text, parsed and filtered.
#include <cstring>
#include <sstream>
#include "ZorFont/ZorLabelParser.h"
#include "fuzz/FuzzTarget.h"

namespace {

std::string input(const std::string& words, const std::string& text) { return words + std::string(1, '\0') + text; }

zorfuzz::Seeds seeds() {
  return {
      input("bad\n坏蛋", "#<color>FF8000</color>a#<stroke>255,128,0</stroke>#<under>bad bad 坏蛋"),
      input("", "#<reset_c>#<reset_s>#<reset_u>#<image>a</image>#<linke>1,t,p</linke>#<replace>k,v</replace>"),
      input("x", "#<stroke>FF0000#<color>1,,2</color>#<bold>b</bold>#<color#"),
  };
}

void one(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(bytes, 0, size);
  const size_t split = nul ? size_t(static_cast<const char*>(nul) - bytes) : size;
  const std::string text = split < size ? std::string(bytes + split + 1, size - split - 1) : std::string();
  ZorLabelParser* parser = new ZorLabelParser;
  std::istringstream words(std::string(bytes, split));
  for (std::string word; std::getline(words, word);) parser->AddFilterLetter(word.c_str());
  String out;
  parser->PraseStringCode(text.c_str(), out, nullptr);
  std::string filtered = text.c_str();
  String decoded;
  parser->CheckFilter(filtered, decoded);
  parser->release();
}

}  // namespace

ZOR_FUZZ_TARGET(ZorMarkup, seeds, one)
