// Our pooled allocator, standing in for the platform kit's: thread-safe pools of 16-byte
// aligned blocks. Small blocks come from per-size free lists with a per-thread cache in front;
// larger ones from the system heap. Every block follows a 16-byte header naming the pool that
// made it, so a block always goes back to its own pool whichever call releases it.
// Pools are never destroyed (there is no call for it); their memory is reused, not returned.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pooledalloc {

struct nedpool;

// A null pool means the default pool.
void* nedmalloc(std::size_t size);
void* nedmemalign(std::size_t alignment, std::size_t size);
void nedfree(void* block);
// capacity and threads are hints of the original interface; every pool grows on demand and
// serves any number of threads.
nedpool* nedcreatepool(std::size_t capacity, int threads);
void nedpsetvalue(nedpool* pool, void* value);
inline void* nedgetvalue(nedpool** pool, void* block);
void* nedpmalloc(nedpool* pool, std::size_t size);
void* nedpmemalign(nedpool* pool, std::size_t alignment, std::size_t size);
// Releases into the pool that made the block; the pool argument is only a hint.
void nedpfree(nedpool* pool, void* block);

// Sanitized builds give every block its own system-heap allocation, so the sanitizer checks
// each one; the pool layer's own tests turn the free lists back on (blocks made either way
// stay releasable).
void setPassThroughForTests(bool on);

// The memory facade prefixes its standard-heap blocks with 16 bytes as well, its own tag in
// the same place, so one read tells the makers apart.
constexpr unsigned kHeaderSize = 16;

namespace detail {
constexpr uint32_t kTagSmall = 0x6C6D5350;  // live block from a free list
constexpr uint32_t kTagLarge = 0x676C5350;  // live block from the system heap
constexpr uint32_t kTagFree = 0x65665350;   // released block waiting in a free list

struct Header {
  nedpool* pool;
  uint32_t info;  // the size bin of a small block, the offset from the heap block of a large one
  uint32_t tag;
};
static_assert(sizeof(Header) == kHeaderSize, "header keeps blocks 16-byte aligned");

// The first member of every pool (the release path reads it without a call).
struct PoolFront {
  std::atomic<void*> value{nullptr};
};

inline uint32_t tagOf(const void* block) {
  uint32_t tag;
  std::memcpy(&tag, static_cast<const char*>(block) - 4, sizeof tag);
  return tag;
}
}  // namespace detail

// Whether a block that follows 16 bytes of header (every block of these pools and of the
// memory facade does) is a live block of these pools.
inline bool isPooledBlock(const void* block) {
  if (!block) return false;
  uint32_t tag = detail::tagOf(block);
  return tag == detail::kTagSmall || tag == detail::kTagLarge;
}

// The user value of the pool that made the block (null for a block that is not ours), and
// that pool through *pool when pool is not null.
inline void* nedgetvalue(nedpool** pool, void* block) {
  if (pool) *pool = nullptr;
  if (!isPooledBlock(block)) return nullptr;
  nedpool* owner = reinterpret_cast<const detail::Header*>(static_cast<const char*>(block) - kHeaderSize)->pool;
  if (pool) *pool = owner;
  return reinterpret_cast<const detail::PoolFront*>(owner)->value.load(std::memory_order_acquire);
}

}  // namespace pooledalloc
