#include "pooledalloc/PooledAlloc.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <type_traits>

// Under AddressSanitizer every block is, by default, its own system-heap allocation, so the
// sanitizer sees overflows, use after release and leaks of each block, not one opaque slab.
#if defined(__SANITIZE_ADDRESS__)
#define POOLEDALLOC_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOLEDALLOC_PASS_THROUGH 1
#endif
#endif

namespace pooledalloc {

namespace {

constexpr std::size_t kGranule = 16;
constexpr unsigned kBins = 16;  // user sizes up to 256 bytes come from free lists
constexpr std::size_t kSmallMax = kBins * kGranule;
constexpr unsigned kCachedPools = 32;  // pools created later work without a thread cache
constexpr unsigned kCacheLimit = 64;   // blocks a thread keeps per pool and size
constexpr unsigned kBatch = 32;        // blocks moved between a thread and a pool at once
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kMaxAlignment = std::size_t(1) << 20;

#ifdef POOLEDALLOC_PASS_THROUGH
std::atomic<bool> g_passThrough{true};
#else
std::atomic<bool> g_passThrough{false};
#endif

using detail::kTagFree;
using detail::kTagLarge;
using detail::kTagSmall;

using detail::Header;

struct FreeNode {
  FreeNode* next;
};

struct Bin {
  std::mutex lock;
  FreeNode* head = nullptr;
  char* carve = nullptr;
  char* carveEnd = nullptr;
};

Header* headerOf(const void* block) {
  return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize);
}

FreeNode* nodeOf(Header* h) { return reinterpret_cast<FreeNode*>(reinterpret_cast<char*>(h) + kHeaderSize); }

Header* headerOfNode(FreeNode* n) { return headerOf(n); }

std::size_t slotBytes(unsigned bin) { return kHeaderSize + (bin + 1) * kGranule; }

}  // namespace

struct nedpool {
  constexpr explicit nedpool(unsigned i) : index(i) {}
  detail::PoolFront front;  // first: the header's inline nedgetvalue reads it
  const unsigned index;
  nedpool* next = nullptr;    // every pool stays linked, so none is ever unreachable
  void* slabs = nullptr;      // chain of slabs (first word of each), under any bin's lock
  Bin bins[kBins];
};

static_assert(std::is_standard_layout_v<nedpool> && offsetof(nedpool, front) == 0,
              "a pool pointer is a pointer to its front");

namespace {

// Constant-initialised: usable from static initialisers of any translation unit.
nedpool g_defaultPool{0};
std::atomic<unsigned> g_nextIndex{1};
std::atomic<nedpool*> g_cachedPools[kCachedPools] = {};
std::atomic<nedpool*> g_allPools{nullptr};
std::mutex g_slabLock;

nedpool* poolOrDefault(nedpool* pool) { return pool ? pool : &g_defaultPool; }

// --- per-thread cache -------------------------------------------------------------------

struct CacheBin {
  FreeNode* head;
  uint32_t count;
};

struct ThreadCache {
  CacheBin bins[kCachedPools][kBins];
};

// Plain thread-locals stay readable while other thread-local destructors run (a release
// pool draining at thread exit still frees blocks); after the flush those go to the pools.
// Initial-exec: the allocation path must not pay a TLS lookup call in a position-independent
// build. kCacheGone marks a thread whose cache was flushed at exit.
ThreadCache* const kCacheGone = reinterpret_cast<ThreadCache*>(uintptr_t(1));
__attribute__((tls_model("initial-exec"))) thread_local ThreadCache* t_cache = nullptr;

void pushCentral(nedpool* pool, unsigned bin, FreeNode* first, FreeNode* last) {
  Bin& b = pool->bins[bin];
  std::lock_guard<std::mutex> lock(b.lock);
  last->next = b.head;
  b.head = first;
}

void flushBin(nedpool* pool, unsigned bin, CacheBin& cb, uint32_t keep) {
  if (cb.count <= keep) return;
  FreeNode* first = cb.head;
  FreeNode* last = first;
  for (uint32_t i = 1; i < cb.count - keep; ++i) last = last->next;
  cb.head = last->next;
  cb.count = keep;
  pushCentral(pool, bin, first, last);
}

struct CacheOwner {
  ~CacheOwner() {
    ThreadCache* tc = t_cache;
    t_cache = kCacheGone;
    if (!tc || tc == kCacheGone) return;
    for (unsigned p = 0; p < kCachedPools; ++p) {
      nedpool* pool = p == 0 ? &g_defaultPool : g_cachedPools[p].load(std::memory_order_acquire);
      for (unsigned b = 0; b < kBins; ++b)
        if (pool && tc->bins[p][b].count) flushBin(pool, b, tc->bins[p][b], 0);
    }
    std::free(tc);
  }
};
thread_local CacheOwner t_cacheOwner;

ThreadCache* threadCache() {
  ThreadCache* tc = t_cache;
  if (__builtin_expect(tc != nullptr, 1)) return tc == kCacheGone ? nullptr : tc;
  tc = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
  if (!tc) return nullptr;
  (void)&t_cacheOwner;  // registers the flush at thread exit
  t_cache = tc;
  return tc;
}

// --- size bins ---------------------------------------------------------------------------

unsigned binOf(std::size_t size) { return size == 0 ? 0 : static_cast<unsigned>((size - 1) / kGranule); }

// Carves up to n fresh slots of the bin into a list; caller holds the bin's lock.
FreeNode* carve(nedpool* pool, unsigned bin, unsigned n, FreeNode** lastOut, unsigned* got) {
  Bin& b = pool->bins[bin];
  const std::size_t slot = slotBytes(bin);
  if (!b.carve || static_cast<std::size_t>(b.carveEnd - b.carve) < slot) {
    char* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (!slab) return nullptr;
    {
      std::lock_guard<std::mutex> lock(g_slabLock);
      *reinterpret_cast<void**>(slab) = pool->slabs;
      pool->slabs = slab;
    }
    b.carve = slab + kGranule;  // first granule links the slab chain
    b.carveEnd = slab + kSlabBytes;
  }
  FreeNode* first = nullptr;
  FreeNode* last = nullptr;
  unsigned count = 0;
  while (count < n && static_cast<std::size_t>(b.carveEnd - b.carve) >= slot) {
    Header* h = reinterpret_cast<Header*>(b.carve);
    h->pool = pool;
    h->info = bin;
    h->tag = kTagFree;
    FreeNode* node = nodeOf(h);
    node->next = nullptr;
    if (last) last->next = node; else first = node;
    last = node;
    b.carve += slot;
    ++count;
  }
  *lastOut = last;
  *got = count;
  return first;
}

// Takes up to n free blocks of the bin from the pool; caller holds the bin's lock.
FreeNode* takeCentral(nedpool* pool, unsigned bin, unsigned n, unsigned* got) {
  Bin& b = pool->bins[bin];
  if (!b.head) {
    FreeNode* last = nullptr;
    return carve(pool, bin, n, &last, got);
  }
  FreeNode* first = b.head;
  FreeNode* last = first;
  unsigned count = 1;
  while (count < n && last->next) {
    last = last->next;
    ++count;
  }
  b.head = last->next;
  last->next = nullptr;
  *got = count;
  return first;
}

void* handOut(FreeNode* node) {
  headerOfNode(node)->tag = kTagSmall;
  return node;
}

ThreadCache* cacheFor(const nedpool* pool) { return pool->index < kCachedPools ? threadCache() : nullptr; }

__attribute__((noinline)) void* allocSmallSlow(nedpool* pool, unsigned bin) {
  std::lock_guard<std::mutex> lock(pool->bins[bin].lock);
  unsigned got = 0;
  if (ThreadCache* tc = cacheFor(pool)) {
    CacheBin& cb = tc->bins[pool->index][bin];
    cb.head = takeCentral(pool, bin, kBatch, &got);
    cb.count = got;
    FreeNode* node = cb.head;
    if (!node) return nullptr;
    cb.head = node->next;
    --cb.count;
    return handOut(node);
  }
  FreeNode* node = takeCentral(pool, bin, 1, &got);
  return node ? handOut(node) : nullptr;
}

__attribute__((noinline)) void freeSmallSlow(nedpool* pool, unsigned bin, FreeNode* node) {
  if (ThreadCache* tc = cacheFor(pool)) {
    CacheBin& cb = tc->bins[pool->index][bin];
    node->next = cb.head;
    cb.head = node;
    if (++cb.count > kCacheLimit) flushBin(pool, bin, cb, kCacheLimit - kBatch);
    return;
  }
  pushCentral(pool, bin, node, node);
}

// The common cases stay in one function without calls: a block taken from or put back into
// this thread's cache.
inline void* allocSmall(nedpool* pool, unsigned bin) {
  ThreadCache* tc = t_cache;
  if (__builtin_expect(reinterpret_cast<uintptr_t>(tc) > 1 && pool->index < kCachedPools, 1)) {
    CacheBin& cb = tc->bins[pool->index][bin];
    if (FreeNode* node = cb.head) {
      cb.head = node->next;
      --cb.count;
      return handOut(node);
    }
  }
  return allocSmallSlow(pool, bin);
}

inline void freeSmall(Header* h) {
  nedpool* pool = h->pool;
  const unsigned bin = h->info;
  h->tag = kTagFree;
  FreeNode* node = nodeOf(h);
  ThreadCache* tc = t_cache;
  if (__builtin_expect(reinterpret_cast<uintptr_t>(tc) > 1 && pool->index < kCachedPools, 1)) {
    CacheBin& cb = tc->bins[pool->index][bin];
    if (cb.count < kCacheLimit) {
      node->next = cb.head;
      cb.head = node;
      ++cb.count;
      return;
    }
  }
  freeSmallSlow(pool, bin, node);
}

void* allocLarge(nedpool* pool, std::size_t alignment, std::size_t size) {
  const std::size_t extra = kHeaderSize + (alignment > kGranule ? alignment : 0);
  if (size > SIZE_MAX - extra) return nullptr;
  char* raw = static_cast<char*>(std::malloc(size + extra));
  if (!raw) return nullptr;
  uintptr_t user = (reinterpret_cast<uintptr_t>(raw) + kHeaderSize + alignment - 1) & ~(uintptr_t(alignment) - 1);
  Header* h = reinterpret_cast<Header*>(user - kHeaderSize);
  h->pool = pool;
  h->info = static_cast<uint32_t>(user - reinterpret_cast<uintptr_t>(raw));
  h->tag = kTagLarge;
  return reinterpret_cast<void*>(user);
}

std::size_t normaliseAlignment(std::size_t alignment) {
  std::size_t a = kGranule;
  while (a < alignment) a <<= 1;  // the original rounds a non-power of two up as well
  return a;
}

__attribute__((noinline)) void* allocateOther(nedpool* pool, std::size_t alignment, std::size_t size) {
  alignment = normaliseAlignment(alignment);
  if (alignment > kMaxAlignment) return nullptr;
  if (g_passThrough.load(std::memory_order_relaxed) || alignment > kGranule || size > kSmallMax)
    return allocLarge(pool, alignment, size);
  return allocSmall(pool, binOf(size));
}

inline void* allocate(nedpool* pool, std::size_t alignment, std::size_t size) {
  pool = poolOrDefault(pool);
  if (__builtin_expect(size <= kSmallMax && alignment <= kGranule && !g_passThrough.load(std::memory_order_relaxed), 1))
    return allocSmall(pool, binOf(size));
  return allocateOther(pool, alignment, size);
}

inline void release(void* block) {
  if (!block) return;
  Header* h = headerOf(block);
  if (h->tag == kTagSmall) {
    freeSmall(h);
  } else if (h->tag == kTagLarge) {
    h->tag = kTagFree;
    std::free(static_cast<char*>(block) - h->info);
  }
  // Anything else is not a live block of ours (released twice, or foreign): left alone.
}

}  // namespace

void* nedmalloc(std::size_t size) { return allocate(nullptr, kGranule, size); }
void* nedmemalign(std::size_t alignment, std::size_t size) { return allocate(nullptr, alignment, size); }
void* nedpmalloc(nedpool* pool, std::size_t size) { return allocate(pool, kGranule, size); }
void* nedpmemalign(nedpool* pool, std::size_t alignment, std::size_t size) { return allocate(pool, alignment, size); }

void nedfree(void* block) { release(block); }

void nedpfree(nedpool*, void* block) { release(block); }

nedpool* nedcreatepool(std::size_t, int) {
  unsigned index = g_nextIndex.fetch_add(1);
  nedpool* pool = new nedpool(index < kCachedPools ? index : kCachedPools);
  if (index < kCachedPools) g_cachedPools[index].store(pool, std::memory_order_release);
  nedpool* head = g_allPools.load();
  do pool->next = head;
  while (!g_allPools.compare_exchange_weak(head, pool));
  return pool;
}

void nedpsetvalue(nedpool* pool, void* value) { poolOrDefault(pool)->front.value.store(value); }

void setPassThroughForTests(bool on) { g_passThrough.store(on); }

}  // namespace pooledalloc
