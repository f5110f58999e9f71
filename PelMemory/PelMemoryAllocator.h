// Process-wide allocator facade: every engine and game object, and the raw blocks of the
// archive, image and font code, come from here. The implementation is chosen once at start-up.
#pragma once
#include <cstddef>

enum PelMemoryAllocatorType {
  PelMemoryAllocatorType_STD = 0,
  PelMemoryAllocatorType_AlignedSTD = 1,
  PelMemoryAllocatorType_Ned = 2,
  PelMemoryAllocatorType_NedPool = 3,
};

class PelMemoryAllocatorImpl {
public:
  virtual ~PelMemoryAllocatorImpl() {}
  virtual void* Allocate(unsigned size) = 0;
  virtual void* AllocateAligned(unsigned align, unsigned size) = 0;
  virtual void Free(void* block) = 0;
};

class PelMemoryAllocator {
public:
  static void Init(int type);
  static void* Allocate(unsigned size, const char* file = nullptr, int line = 0, const char* function = nullptr);
  static void* AllocateAligned(unsigned align, unsigned size, const char* file = nullptr, int line = 0,
                               const char* function = nullptr);
  static void Free(void* block);
};
