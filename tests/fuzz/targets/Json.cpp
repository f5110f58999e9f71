// JSON through JsonDictionary: the first byte says whether comments are kept, the rest is the
// text; what parses is written back out.
#include "fuzz/FuzzTarget.h"
#include "support/JsonDictionary.h"

namespace {

zorfuzz::Seeds seeds() {
  return {
      std::string("\0", 1) + "// a screen\n{\"name\": \"Main\", \"controls\": [1, 2, 3], \"size\": {\"w\": 480}}",
      "\x01{\"text\": \"\\u4e2d\\u6587 \\\"q\\\"\", /* c */ \"f\": -1.5e3, \"b\": [true, false, null]}",
      std::string("\0", 1) + "[[], {}, \"\", 0, 18446744073709551615, -9223372036854775808, 1e400]",
  };
}

void one(const uint8_t* data, size_t size) {
  if (size == 0) return;
  JsonDictionary value;
  std::string errors;
  if (value.Parse(reinterpret_cast<const char*>(data + 1), size - 1, data[0] & 1, errors)) value.toStyledString();
}

}  // namespace

ZOR_FUZZ_TARGET(Json, seeds, one)
