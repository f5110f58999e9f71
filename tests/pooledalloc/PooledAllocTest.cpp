/*
 * Checks the pooled allocator from the caller's side: alignment, refusal of impossible sizes, the
 * pool and value found from a block's address, and release on a thread that did not allocate the
 * block. A static initializer turns pass-through off before the first test runs. Blocks come from
 * the default pool (nedmalloc, or a null pool argument) or from a pool made by nedcreatepool, and
 * nedfree takes both kinds back without being told the pool. The tests fill blocks while others
 * are still live, so overlapping or doubly issued memory shows up as damage or as equal addresses.
 */
#include "pooledalloc/PooledAlloc.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace pooledalloc;

// The free lists and thread caches are what these tests are about, also under the sanitizer.
const bool kFreeLists = (setPassThroughForTests(false), true);

// Valid just for powers of two: align - 1 is then a mask of the low bits that must be zero. For 64
// the mask is 63, so address 0x1040 passes and 0x1050 fails.
bool alignedTo(const void* p, uintptr_t align) { return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0; }

TEST(PooledAlloc, BlocksAreSixteenAlignedAndDistinct) {
  nedpool* pool = nedcreatepool(0, 8);
  std::vector<void*> blocks;
  // Size 0 is included and must also give a block of its own. Nothing is freed until the end, so
  // two equal addresses would mean one block was handed out twice.
  for (size_t size = 0; size <= 600; size += 3) {
    blocks.push_back(nedmalloc(size));
    blocks.push_back(nedpmalloc(pool, size));
  }
  std::set<void*> distinct;
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_NE(blocks[i], nullptr);
    EXPECT_TRUE(alignedTo(blocks[i], 16));
    // Two blocks were pushed per size, so index i leads back to size (i / 2) * 3: blocks 4 and 5
    // have 6 bytes. Filling the full requested size makes an undersized block run into its
    // neighbours.
    std::memset(blocks[i], 0xEE, (i / 2) * 3);
    distinct.insert(blocks[i]);
  }
  EXPECT_EQ(distinct.size(), blocks.size());
  for (void* p : blocks) nedfree(p);
}

TEST(PooledAlloc, AlignedBlocks) {
  struct Row {
    size_t alignment, size, expected;
  };
  // Small alignments are raised to 16, and 48, which is no power of two, goes up to 64.
  const Row rows[] = {
      {0, 10, 16}, {8, 10, 16}, {32, 10, 32}, {64, 300, 64}, {4096, 1, 4096}, {48, 5, 64},  // rounded up
  };
  nedpool* pool = nedcreatepool(0, 8);
  for (const Row& r : rows) {
    for (nedpool* p : {static_cast<nedpool*>(nullptr), pool}) {
      void* block = nedpmemalign(p, r.alignment, r.size);
      ASSERT_NE(block, nullptr);
      EXPECT_TRUE(alignedTo(block, r.expected)) << r.alignment;
      std::memset(block, 1, r.size);
      nedpool* owner = nullptr;
      nedgetvalue(&owner, block);
      // The two comparisons must agree: a block from the created pool names that pool, while a
      // block from the default pool must name something else, whatever that is.
      EXPECT_EQ(owner == pool, p == pool);
      nedpfree(p, block);
    }
  }
}

TEST(PooledAlloc, ImpossibleRequestsFailWithNull) {
  // Sums near SIZE_MAX wrap: 16 bytes added to SIZE_MAX - 8 would give 7, turning an impossible
  // request into a tiny one.
  EXPECT_EQ(nedmalloc(SIZE_MAX), nullptr);
  EXPECT_EQ(nedmalloc(SIZE_MAX - 8), nullptr);
  EXPECT_EQ(nedmemalign(64, SIZE_MAX - 32), nullptr);
  EXPECT_EQ(nedmemalign(size_t(1) << 40, 8), nullptr);
  nedfree(nullptr);
  nedpfree(nullptr, nullptr);
}

TEST(PooledAlloc, EachBlockNamesItsPoolAndItsValue) {
  nedpool* a = nedcreatepool(0, 8);
  nedpool* b = nedcreatepool(0, 8);
  int tagA = 0, tagB = 0;
  nedpsetvalue(a, &tagA);
  nedpsetvalue(b, &tagB);
  for (size_t size : {8u, 256u, 257u, 10000u}) {
    void* x = nedpmalloc(a, size);
    void* y = nedpmalloc(b, size);
    void* z = nedmalloc(size);
    nedpool* owner = nullptr;
    EXPECT_EQ(nedgetvalue(&owner, x), &tagA);
    EXPECT_EQ(owner, a);
    EXPECT_EQ(nedgetvalue(&owner, y), &tagB);
    EXPECT_EQ(owner, b);
    EXPECT_EQ(nedgetvalue(nullptr, z), nullptr);  // the default pool has no value set
    nedpfree(b, x);  // a wrong pool hint still returns the block to its own pool
    nedpfree(a, y);
    nedfree(z);
  }
  // The tested address is 16-aligned like a real block and has 16 readable zero bytes in front of
  // it within the array.
  alignas(16) unsigned char notOurs[32] = {};
  // Starts as a real pool, so the null checked below proves that nedgetvalue wrote to it.
  nedpool* owner = a;
  EXPECT_EQ(nedgetvalue(&owner, notOurs + 16), nullptr);
  EXPECT_EQ(owner, nullptr);
  EXPECT_FALSE(isPooledBlock(notOurs + 16));
}

TEST(PooledAlloc, ManyPoolsBeyondTheThreadCaches) {
  std::vector<nedpool*> pools;
  for (int i = 0; i < 40; ++i) pools.push_back(nedcreatepool(0, 8));
  std::vector<void*> blocks;
  // From the second round on, each pool has an earlier block that was overwritten and released.
  for (int round = 0; round < 3; ++round) {
    for (nedpool* p : pools) blocks.push_back(nedpmalloc(p, 24));
    for (void* b : blocks) {
      std::memset(b, 7, 24);
      nedfree(b);
    }
    blocks.clear();
  }
}

// Blocks made on one thread and released on another, with each block's contents checked
// before release: a lost or doubly listed free block shows up as a clobbered pattern.
TEST(PooledAlloc, BlocksTravelBetweenThreads) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 20000;
  nedpool* pool = nedcreatepool(0, 8);
  std::mutex lock;
  std::deque<std::pair<unsigned char*, size_t>> queue;
  std::atomic<int> producing{kProducers};
  std::atomic<int> badBlocks{0};

  auto check = [&](unsigned char* p, size_t size) {
    // Byte i of a block holds size + i, cut to eight bits, so blocks of different sizes carry
    // different patterns. A block counts once, at its first wrong byte.
    for (size_t i = 0; i < size; ++i)
      if (p[i] != static_cast<unsigned char>(size + i)) {
        ++badBlocks;
        break;
      }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kProducers; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerProducer; ++i) {
        // Sizes run from 1 to 300; for i = 1 and t = 2 the size is 1 + 15 = 16. Odd threads use
        // the created pool and even ones the default pool.
        size_t size = 1 + (i * 13 + t) % 300;
        auto* p = static_cast<unsigned char*>(t % 2 ? nedpmalloc(pool, size) : nedmalloc(size));
        for (size_t k = 0; k < size; ++k) p[k] = static_cast<unsigned char>(size + k);
        if (i % 3 == 0) {  // some stay on their own thread
          check(p, size);
          nedfree(p);
          continue;
        }
        // The pattern is complete before the lock is taken, so the mutex makes it visible to the
        // consumer that pops the block.
        std::lock_guard<std::mutex> g(lock);
        queue.emplace_back(p, size);
      }
      // Comes after this thread's last push, so a consumer that reads zero knows that no more
      // blocks will arrive.
      --producing;
    });
  }
  for (int c = 0; c < 2; ++c) {
    threads.emplace_back([&] {
      for (;;) {
        std::pair<unsigned char*, size_t> item{nullptr, 0};
        {
          std::lock_guard<std::mutex> g(lock);
          if (!queue.empty()) {
            item = queue.front();
            queue.pop_front();
          }
        }
        if (item.first) {
          check(item.first, item.second);
          nedfree(item.first);
        } else if (producing.load() == 0) {
          // A last block may have been queued between the empty pop and the read of producing.
          // Without this second look the consumer could leave it unchecked and unreleased.
          std::lock_guard<std::mutex> g(lock);
          if (queue.empty()) return;
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(badBlocks.load(), 0);
}

// A thread-local object destroyed after the thread's block cache (a release pool draining at
// thread exit) still releases its blocks, and they are reusable afterwards.
struct ReleasesAtThreadExit {
  void* block = nullptr;
  ~ReleasesAtThreadExit() { nedfree(block); }
};

TEST(PooledAlloc, ReleaseDuringThreadExit) {
  for (int i = 0; i < 4; ++i) {
    std::thread([] {
      // Thread-local objects are destroyed in reverse order of construction, so being first here
      // makes this one last to go.
      thread_local ReleasesAtThreadExit late;  // constructed before the cache exists
      late.block = nedmalloc(40);
      void* cached = nedmalloc(40);
      nedfree(cached);  // sits in this thread's cache until exit
      std::memset(late.block, 3, 40);
    }).join();
  }
  std::vector<void*> again;
  // The blocks are held together, so one listed as free twice would be handed out twice and make
  // the set smaller than 100.
  for (int i = 0; i < 100; ++i) again.push_back(nedmalloc(40));
  EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size());
  for (void* p : again) nedfree(p);
}

}  // namespace
