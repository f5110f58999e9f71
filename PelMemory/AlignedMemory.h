// Aligned blocks from the standard heap's byte arrays: the advance to the aligned address is
// kept in the byte just before the block.
#pragma once
#include <cstddef>

class AlignedMemory {
public:
  // align must be a power of two from 1 to 128; anything else stops the process.
  static void* AllocateAligned(std::size_t align, std::size_t size);
  static void* Allocate(std::size_t size) { return AllocateAligned(16, size); }
  static void Free(void* block);
};
