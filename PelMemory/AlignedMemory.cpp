#include "PelMemory/AlignedMemory.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// The standard library's assertion text; it stays on in every build type.
[[noreturn]] void badAlignment() {
  std::fprintf(stderr,
               "%s:%d: %s: Assertion `%s' failed.\n", __FILE__, 18,
               "static void* AlignedMemory::AllocateAligned(size_t, size_t)",
               "0 < align && align <= 128 && ((align &(align -1)) == 0)");
  std::abort();
}
}  // namespace

void* AlignedMemory::AllocateAligned(std::size_t align, std::size_t size) {
  if (!(0 < align && align <= 128 && ((align & (align - 1)) == 0))) badAlignment();
  if (size > SIZE_MAX - align) return nullptr;
  unsigned char* p = new (std::nothrow) unsigned char[align + size];
  if (!p) return nullptr;
  // From 1 to align: a fully aligned p still advances, so there is always a byte for it.
  std::size_t advance = align - ((align - 1) & reinterpret_cast<uintptr_t>(p));
  unsigned char* block = p + advance;
  block[-1] = static_cast<unsigned char>(advance);
  return block;
}

void AlignedMemory::Free(void* block) {
  if (!block) return;
  unsigned char* b = static_cast<unsigned char*>(block);
  delete[] (b - b[-1]);
}
