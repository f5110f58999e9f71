// A document the text fetcher downloaded: the whole input is the body, read as the fetcher
// reads it before firing its event.
#include "PelStore/CHttpTextHelp.h"
#include "fuzz/FuzzTarget.h"

namespace {

zorfuzz::Seeds seeds() {
  return {
      "{\"content\": \"\\u516c\\u544a: the servers restart at 04:00\", \"other\": 1}",
      "{\"content\": 5}",
      "[\"content\"]",
      "{\"content\": \"a\", \"content\": \"b\"}",
  };
}

void one(const uint8_t* data, size_t size) {
  CHttpTextHelp::ContentOf(std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

ZOR_FUZZ_TARGET(TextFetcher, seeds, one)
