// Process-wide allocator facade: every engine and game object, and the raw blocks of the
// archive, image and font code, come from here. The implementation is chosen at start-up;
// the first use installs the size-class pools by itself.
//
// A block always goes back to the implementation that made it, so switching the
// implementation while blocks are outstanding is safe: blocks of the pooled implementations
// carry their pool in a 16-byte header, blocks of the standard-heap ones a 16-byte prefix.
#pragma once
#include <atomic>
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
  // A type outside 0 to 3 leaves nothing installed (the next use installs NedPool).
  static void Init(int type);
  static void* Allocate(unsigned size, const char* = nullptr, int = 0, const char* = nullptr) {
    return installed()->Allocate(size);
  }
  static void* AllocateAligned(unsigned align, unsigned size, const char* = nullptr, int = 0,
                               const char* = nullptr) {
    return installed()->AllocateAligned(align, size);
  }
  static void Free(void* block);
  // The installed type, or -1 when nothing is installed.
  static int installedType();

private:
  static PelMemoryAllocatorImpl* installed() {
    PelMemoryAllocatorImpl* impl = m_pImpl.load(std::memory_order_acquire);
    return impl ? impl : installFirst();
  }
  static PelMemoryAllocatorImpl* installFirst();
  // Implementations are stateless and never destroyed: a thread still inside one while
  // another switches, or a release during process exit, never meets a deleted object.
  static std::atomic<PelMemoryAllocatorImpl*> m_pImpl;
};
