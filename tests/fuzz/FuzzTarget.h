// A fuzz target is one file under targets/: a function run on every input and a seed recipe,
// joined by ZOR_FUZZ_TARGET. In the fuzz build (clang, libFuzzer) each file becomes a program of
// its own; in the test build every target joins the replay test, which runs its seeds and the
// findings kept under regressions/<name>/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorfuzz {

using Seeds = std::vector<std::string>;
using SeedRecipe = Seeds (*)();
using OneInput = void (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;
  SeedRecipe seeds;
  OneInput one;
};

// Every target of the test program, in registration order.
std::vector<Target>& targets();
bool add(const Target& target);

// The fuzz program's start: fresh settings, no log file; with ZOR_FUZZ_SEED_DIR set it writes
// the seeds there and ends.
int initialize(SeedRecipe seeds);

// Reads the input as frames in wire order (opcode, payload length, both 16-bit little-endian,
// then the payload, cut short at the end of the input).
template <class Receive>
void forEachFrame(const uint8_t* data, size_t size, Receive receive) {
  size_t at = 0;
  while (size - at >= 4) {
    uint16_t opcode = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    size_t length = static_cast<size_t>(data[at + 2] | data[at + 3] << 8);
    at += 4;
    if (length > size - at) length = size - at;
    receive(opcode, std::string(reinterpret_cast<const char*>(data + at), length));
    at += length;
  }
}

// One frame in the form forEachFrame reads.
std::string frame(uint16_t opcode, const std::string& payload);

}  // namespace zorfuzz

#ifdef ZOR_FUZZING
#define ZOR_FUZZ_TARGET(name, seeds, one)                                                           \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { return zorfuzz::initialize(seeds); }        \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                        \
    one(data, size);                                                                                \
    return 0;                                                                                       \
  }
#else
#define ZOR_FUZZ_TARGET(name, seeds, one) \
  static const bool zorFuzzAdded_##name = zorfuzz::add({#name, seeds, one});
#endif
