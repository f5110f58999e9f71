#include "PelMemory/PelMemoryAllocator.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "PelMemory/AlignedMemory.h"
#include "PelMemory/PelMemoryAllocatorImpl.h"
#include "support/Assert.h"

namespace {

// The 16 bytes before a standard-heap block: where the heap block starts and who made it.
// The tag sits where the pool header keeps its own, so one read tells the two apart.
struct HeapPrefix {
  void* start;
  uint32_t type;
  uint32_t tag;
};
static_assert(sizeof(HeapPrefix) == pooledalloc::kHeaderSize, "same size as the pool header");
constexpr uint32_t kHeapTag = 0x50484C50;

// Blocks of the aligned implementation may be aligned to less than 8: copy, never cast.
void writePrefix(void* block, void* start, PelMemoryAllocatorType type) {
  HeapPrefix p{start, static_cast<uint32_t>(type), kHeapTag};
  std::memcpy(static_cast<char*>(block) - sizeof p, &p, sizeof p);
}

bool readPrefix(const void* block, HeapPrefix* out) {
  std::memcpy(out, static_cast<const char*>(block) - sizeof *out, sizeof *out);
  return out->tag == kHeapTag;
}

// The heap block to release; the tag is cleared first, so a second release is recognised
// while the heap has not reused the memory.
void* takeStart(void* block) {
  HeapPrefix p;
  if (!readPrefix(block, &p)) return nullptr;
  std::memset(static_cast<char*>(block) - sizeof p, 0, sizeof p);
  return p.start;
}

template <class T>
T* instance() {
  static T* const impl = new T;  // ordinary heap, never deleted
  return impl;
}

PelMemoryAllocatorImpl* implementationOf(int type) {
  switch (type) {
    case PelMemoryAllocatorType_STD: return instance<PelMemoryAllocatorSTD>();
    case PelMemoryAllocatorType_AlignedSTD: return instance<PelMemoryAllocatorAlignedSTD>();
    case PelMemoryAllocatorType_Ned: return instance<PelMemoryAllocatorNed>();
    case PelMemoryAllocatorType_NedPool: return instance<PelMemoryAllocatorNedPool>();
    default: return nullptr;
  }
}

// The implementation that made the block, or null for a block that is not a live one of ours.
PelMemoryAllocatorImpl* makerOf(void* block) {
  // Pooled blocks of either pooled implementation release the same way (by their pool).
  if (pooledalloc::isPooledBlock(block)) return implementationOf(PelMemoryAllocatorType_NedPool);
  HeapPrefix p;
  if (!readPrefix(block, &p)) return nullptr;
  if (p.type == PelMemoryAllocatorType_STD || p.type == PelMemoryAllocatorType_AlignedSTD)
    return implementationOf(static_cast<int>(p.type));
  return nullptr;
}

std::mutex g_installLock;

}  // namespace

// --- standard heap ------------------------------------------------------------------------

void* PelMemoryAllocatorSTD::Allocate(unsigned size) {
  char* start = static_cast<char*>(std::malloc(std::size_t(size) + sizeof(HeapPrefix)));
  if (!start) return nullptr;
  void* block = start + sizeof(HeapPrefix);
  writePrefix(block, start, PelMemoryAllocatorType_STD);
  return block;
}

void* PelMemoryAllocatorSTD::AllocateAligned(unsigned, unsigned size) { return Allocate(size); }

void PelMemoryAllocatorSTD::Free(void* block) {
  if (block) std::free(takeStart(block));
}

void* PelMemoryAllocatorAlignedSTD::Allocate(unsigned size) { return AllocateAligned(16, size); }

void* PelMemoryAllocatorAlignedSTD::AllocateAligned(unsigned align, unsigned size) {
  // The prefix takes a whole number of alignment steps, so the block keeps the alignment.
  std::size_t room = align > sizeof(HeapPrefix) ? align : sizeof(HeapPrefix);
  char* start = static_cast<char*>(AlignedMemory::AllocateAligned(align, std::size_t(size) + room));
  if (!start) return nullptr;
  void* block = start + room;
  writePrefix(block, start, PelMemoryAllocatorType_AlignedSTD);
  return block;
}

void PelMemoryAllocatorAlignedSTD::Free(void* block) {
  if (block) AlignedMemory::Free(takeStart(block));
}

// --- pooled -----------------------------------------------------------------------------

void* PelMemoryAllocatorNed::Allocate(unsigned size) { return pooledalloc::nedmalloc(size); }

void* PelMemoryAllocatorNed::AllocateAligned(unsigned align, unsigned size) {
  return pooledalloc::nedmemalign(align ? align : 16, size);
}

void PelMemoryAllocatorNed::Free(void* block) { pooledalloc::nedfree(block); }

void* PelMemoryAllocatorNedPool::Allocate(unsigned size) { return _NedPoolingIntern::internalAlloc(size); }

void* PelMemoryAllocatorNedPool::AllocateAligned(unsigned align, unsigned size) {
  return _NedPoolingIntern::internalAllocAligned(align ? align : 16, size);
}

void PelMemoryAllocatorNedPool::Free(void* block) { _NedPoolingIntern::internalFree(block); }

std::atomic<pooledalloc::nedpool*> _NedPoolingIntern::s_pools[_NedPoolingIntern::kPoolSlots] = {};
std::atomic<pooledalloc::nedpool*> _NedPoolingIntern::s_poolsAligned[_NedPoolingIntern::kPoolSlots] = {};

namespace {
std::mutex g_poolCreation;
}  // namespace

// First use of a size class; two threads may get here at once.
pooledalloc::nedpool* _NedPoolingIntern::createPool(std::atomic<pooledalloc::nedpool*>* set, int id) {
  std::lock_guard<std::mutex> lock(g_poolCreation);
  pooledalloc::nedpool* pool = set[id].load(std::memory_order_relaxed);
  if (!pool) {
    pool = pooledalloc::nedcreatepool(0, 8);
    pooledalloc::nedpsetvalue(pool, footprint());
    set[id].store(pool, std::memory_order_release);
  }
  return pool;
}

void _NedPoolingIntern::forgetPoolsForTests() {
  std::lock_guard<std::mutex> lock(g_poolCreation);
  for (int i = 0; i < kPoolSlots; ++i) {
    s_pools[i].store(nullptr);
    s_poolsAligned[i].store(nullptr);
  }
}

// --- facade -----------------------------------------------------------------------------

std::atomic<PelMemoryAllocatorImpl*> PelMemoryAllocator::m_pImpl{nullptr};

void PelMemoryAllocator::Init(int type) {
  std::lock_guard<std::mutex> lock(g_installLock);
  m_pImpl.store(implementationOf(type), std::memory_order_release);
}

PelMemoryAllocatorImpl* PelMemoryAllocator::installFirst() {
  std::lock_guard<std::mutex> lock(g_installLock);
  PelMemoryAllocatorImpl* impl = m_pImpl.load(std::memory_order_relaxed);
  if (!impl) {
    impl = implementationOf(PelMemoryAllocatorType_NedPool);
    m_pImpl.store(impl, std::memory_order_release);
  }
  return impl;
}

int PelMemoryAllocator::installedType() {
  PelMemoryAllocatorImpl* impl = m_pImpl.load(std::memory_order_acquire);
  for (int type = PelMemoryAllocatorType_STD; type <= PelMemoryAllocatorType_NedPool; ++type)
    if (impl && impl == implementationOf(type)) return type;
  return -1;
}

void PelMemoryAllocator::Free(void* block) {
  installed();
  if (!block) return;
  if (pooledalloc::isPooledBlock(block)) {  // the common case, without a virtual call
    _NedPoolingIntern::internalFree(block);
    return;
  }
  PelMemoryAllocatorImpl* maker = makerOf(block);
  // Not a live block of ours: released twice, or never allocated here. Leaking it is safer
  // than handing it to a heap that does not own it.
  PEL_ASSERT(maker != nullptr);
  if (maker) maker->Free(block);
}
