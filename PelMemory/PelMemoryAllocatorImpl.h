// The four implementations behind the allocator facade and the size-class pools of the
// pooled one. Callers use the facade; these are visible for the facade's own tests.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "PelMemory/PelMemoryAllocator.h"
#include "pooledalloc/PooledAlloc.h"

// System heap; the alignment of AllocateAligned is not applied (malloc's 16 bytes hold).
class PelMemoryAllocatorSTD : public PelMemoryAllocatorImpl {
public:
  void* Allocate(unsigned size) override;
  void* AllocateAligned(unsigned align, unsigned size) override;
  void Free(void* block) override;
};

// Byte arrays of the standard heap (AlignedMemory).
class PelMemoryAllocatorAlignedSTD : public PelMemoryAllocatorImpl {
public:
  void* Allocate(unsigned size) override;
  void* AllocateAligned(unsigned align, unsigned size) override;
  void Free(void* block) override;
};

// The pooled allocator's default pool.
class PelMemoryAllocatorNed : public PelMemoryAllocatorImpl {
public:
  void* Allocate(unsigned size) override;
  void* AllocateAligned(unsigned align, unsigned size) override;
  void Free(void* block) override;
};

// Size-class pools for small blocks, the default pool for the rest.
class PelMemoryAllocatorNedPool : public PelMemoryAllocatorImpl {
public:
  void* Allocate(unsigned size) override;
  void* AllocateAligned(unsigned align, unsigned size) override;
  void Free(void* block) override;
};

class _NedPoolingIntern {
public:
  static constexpr int kPoolSlots = 15;
  static constexpr int kDefaultPoolId = 14;  // no pool of its own: the default pool
  // Filled on first use of a size class; pools live until the process ends.
  static std::atomic<pooledalloc::nedpool*> s_pools[kPoolSlots];
  static std::atomic<pooledalloc::nedpool*> s_poolsAligned[kPoolSlots];
  // The user value of every pool made here: tells at release that a block is from one of them.
  static constexpr uint32_t s_poolFootprint = 0x50454C4D;

  static int poolIDFromSize(std::size_t size) {
    if (size == 0) return 0;
    if (size <= 16) return static_cast<int>((size - 1) / 4);
    std::size_t id = (size - 1) / 16 + 3;
    return id < 14 ? static_cast<int>(id) : 14;
  }
  static void* internalAlloc(std::size_t size) {
    return pooledalloc::nedpmalloc(poolFor(s_pools, poolIDFromSize(size)), size);
  }
  static void* internalAllocAligned(std::size_t align, std::size_t size) {
    return pooledalloc::nedpmemalign(poolFor(s_poolsAligned, poolIDFromSize(size)), align, size);
  }
  static void internalFree(void* block) {
    if (!block) return;
    pooledalloc::nedpool* pool = nullptr;
    if (pooledalloc::nedgetvalue(&pool, block) == footprint())
      pooledalloc::nedpfree(pool, block);
    else
      pooledalloc::nedfree(block);
  }

  // Tests of first use: forgets the pools (they stay alive, their blocks stay valid).
  static void forgetPoolsForTests();

private:
  static void* footprint() { return reinterpret_cast<void*>(uintptr_t(s_poolFootprint)); }
  // The pool of a size class in one set; null for the default pool.
  static pooledalloc::nedpool* poolFor(std::atomic<pooledalloc::nedpool*>* set, int id) {
    if (id >= kDefaultPoolId) return nullptr;
    pooledalloc::nedpool* pool = set[id].load(std::memory_order_acquire);
    return pool ? pool : createPool(set, id);
  }
  static pooledalloc::nedpool* createPool(std::atomic<pooledalloc::nedpool*>* set, int id);
};
