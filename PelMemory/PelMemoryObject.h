// Base of every engine and game object: routes new/delete through the allocator facade,
// 16-byte aligned. No data, no virtuals.
#pragma once
#include <climits>
#include <cstddef>
#include <new>
#include "PelMemory/PelMemoryAllocator.h"

class PelMemoryObject {
public:
  PelMemoryObject() {}
  ~PelMemoryObject() {}
  // Failure comes back as null so that factories can report it.
  static void* operator new(std::size_t size) noexcept {
    // The facade takes 32-bit sizes: a larger object must fail, not get a truncated block.
    if (size > UINT_MAX) return nullptr;
    return PelMemoryAllocator::AllocateAligned(16, static_cast<unsigned>(size));
  }
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept { PelMemoryAllocator::Free(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { PelMemoryAllocator::Free(block); }
  static void operator delete(void*, void*) noexcept {}
};
