// The update server's version file: the whole input is the reply body, judged for the local
// version 1.0.5.
#include "fuzz/FuzzTarget.h"
#include "update/GameUpdate.h"

namespace {

zorfuzz::Seeds seeds() {
  return {
      "{\"Maintaining\": false, \"VerData\": [{\"Version\": \"1.0.5\", \"PendingVersion\": \"1.1.0\", \"State\": 0}]}",
      "{\"Maintaining\": true, \"VerData\": [{\"Version\": \"1.0.4\", \"PendingVersion\": \"1.0.5\", \"State\": 1},"
      " {\"Version\": \"2\"}, {}]}",
      "{\"VerData\": [{\"Version\": 105, \"PendingVersion\": null, \"State\": \"1\"}], \"Maintaining\": \"yes\"}",
      "[{\"VerData\": {}}]",
  };
}

void one(const uint8_t* data, size_t size) {
  GameUpdate::ClassifyVersionBody(std::string(reinterpret_cast<const char*>(data), size), "1.0.5");
}

}  // namespace

ZOR_FUZZ_TARGET(VersionFile, seeds, one)
