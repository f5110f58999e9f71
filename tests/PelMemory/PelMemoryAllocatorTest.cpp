/*
 * Tests the PelMemoryAllocator facade over its four interchangeable implementations, together with
 * the size classes, AlignedMemory and PelMemoryObject beneath or on top of it. Init selects the
 * process-wide implementation, and Allocate or Free installs NedPool when none is in place.
 * Because that choice is global, tests that switch it use a fixture that puts NedPool back. Blocks
 * may outlive a switch, so Free has to find the maker from the block itself and not from the
 * current setting.
 */
#include "PelMemory/PelMemoryAllocator.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>
#include "PelMemory/AlignedMemory.h"
#include "PelMemory/PelMemoryAllocatorImpl.h"
#include "PelMemory/PelMemoryObject.h"
#include "engine/MessageBox.h"
#include "pooledalloc/PooledAlloc.h"

namespace {

constexpr int kTypes[] = {PelMemoryAllocatorType_STD, PelMemoryAllocatorType_AlignedSTD,
                          PelMemoryAllocatorType_Ned, PelMemoryAllocatorType_NedPool};

// Works only for a power of two, where align - 1 masks the low address bits that must be zero.
bool alignedTo(const void* p, uintptr_t align) { return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0; }

// Leaves the process as the start-up code does: NedPool installed.
struct AllocatorTest : ::testing::Test {
  void TearDown() override { PelMemoryAllocator::Init(PelMemoryAllocatorType_NedPool); }
};

// Up to 16 bytes the classes are 4 bytes wide, giving ids 0 to 3. From 17 to 176 they are 16 bytes
// wide: 33 gives (33 - 1) / 16 + 3 = 5. Anything larger shares id 14, the default pool. The rows
// sit on both sides of the class borders, where a rounding slip would show.
TEST(PoolIdFromSize, SizeClasses) {
  const std::pair<size_t, int> rows[] = {
      {0, 0},   {1, 0},    {4, 0},    {5, 1},    {8, 1},    {9, 2},    {12, 2},   {13, 3},      {16, 3},
      {17, 4},  {32, 4},   {33, 5},   {48, 5},   {49, 6},   {160, 12}, {161, 13}, {176, 13},    {177, 14},
      {192, 14}, {4096, 14}, {UINT32_MAX, 14},
  };
  for (auto [size, id] : rows) EXPECT_EQ(_NedPoolingIntern::poolIDFromSize(size), id) << "size " << size;
}

TEST_F(AllocatorTest, EveryImplementationGivesUsableAlignedBlocks) {
  const unsigned sizes[] = {0, 1, 16, 100, 176, 177, 5000};
  for (int type : kTypes) {
    PelMemoryAllocator::Init(type);
    ASSERT_EQ(PelMemoryAllocator::installedType(), type);
    for (unsigned size : sizes) {
      void* plain = PelMemoryAllocator::Allocate(size);
      void* aligned = PelMemoryAllocator::AllocateAligned(16, size);
      // Size 0 is in the list too, so even an empty request must return a real block that can be
      // freed.
      ASSERT_NE(plain, nullptr);
      ASSERT_NE(aligned, nullptr);
      EXPECT_TRUE(alignedTo(plain, 16)) << "type " << type << " size " << size;
      EXPECT_TRUE(alignedTo(aligned, 16)) << "type " << type << " size " << size;
      std::memset(plain, 0xA5, size);  // the whole block is ours (the sanitizer checks)
      std::memset(aligned, 0x5A, size);
      PelMemoryAllocator::Free(plain);
      PelMemoryAllocator::Free(aligned);
    }
    PelMemoryAllocator::Free(nullptr);
  }
}

TEST_F(AllocatorTest, WiderAlignmentsWhereTheImplementationAppliesThem) {
  // The plain STD type is left out, since only the other three are expected to honour alignments
  // above 16.
  for (int type : {PelMemoryAllocatorType_AlignedSTD, PelMemoryAllocatorType_Ned, PelMemoryAllocatorType_NedPool}) {
    PelMemoryAllocator::Init(type);
    for (unsigned align : {32u, 64u, 128u}) {
      void* p = PelMemoryAllocator::AllocateAligned(align, 40);
      EXPECT_TRUE(alignedTo(p, align)) << "type " << type << " align " << align;
      PelMemoryAllocator::Free(p);
    }
  }
  // Align 0 means 16 for the pooled implementations.
  PelMemoryAllocator::Init(PelMemoryAllocatorType_Ned);
  void* p = PelMemoryAllocator::AllocateAligned(0, 24);
  EXPECT_TRUE(alignedTo(p, 16));
  PelMemoryAllocator::Free(p);
}

TEST_F(AllocatorTest, UnknownTypeInstallsNothingUntilTheNextUse) {
  // 7 is no known type, so Init leaves nothing installed and installedType() reports -1 until the
  // first Allocate or Free.
  PelMemoryAllocator::Init(7);
  EXPECT_EQ(PelMemoryAllocator::installedType(), -1);
  void* p = PelMemoryAllocator::Allocate(10);
  EXPECT_EQ(PelMemoryAllocator::installedType(), PelMemoryAllocatorType_NedPool);
  PelMemoryAllocator::Free(p);
  PelMemoryAllocator::Init(-1);
  PelMemoryAllocator::Free(nullptr);  // a release installs too
  EXPECT_EQ(PelMemoryAllocator::installedType(), PelMemoryAllocatorType_NedPool);
}

TEST_F(AllocatorTest, SizeClassBlocksComeFromTheirPoolAndLargeOnesFromTheDefault) {
  PelMemoryAllocator::Init(PelMemoryAllocatorType_NedPool);
  // Pooled blocks carry the footprint constant as their attached value, which tells them apart
  // from blocks of the default pool.
  const void* marker = reinterpret_cast<void*>(uintptr_t(_NedPoolingIntern::s_poolFootprint));
  for (unsigned size : {1u, 16u, 17u, 176u, 177u, 1000u}) {
    for (bool aligned : {false, true}) {
      void* p = aligned ? PelMemoryAllocator::AllocateAligned(16, size) : PelMemoryAllocator::Allocate(size);
      pooledalloc::nedpool* pool = nullptr;
      // Returns the value attached to the block and stores its owning pool in pool.
      void* value = pooledalloc::nedgetvalue(&pool, p);
      int id = _NedPoolingIntern::poolIDFromSize(size);
      if (id < _NedPoolingIntern::kDefaultPoolId) {
        // Plain and aligned requests draw from separate sets of pools, so the same size class has
        // a different expected owner in each.
        auto& set = aligned ? _NedPoolingIntern::s_poolsAligned : _NedPoolingIntern::s_pools;
        EXPECT_EQ(value, marker) << size;
        EXPECT_EQ(pool, set[id].load()) << size;
      } else {
        EXPECT_NE(value, marker) << size;
      }
      PelMemoryAllocator::Free(p);
    }
  }
  EXPECT_EQ(_NedPoolingIntern::s_pools[14].load(), nullptr);  // the 15th slot is never filled
}

// Blocks made by one implementation and released after switching to another must go back to
// their maker: a pooled block handed to free(), or a malloc block to a pool, corrupts the heap.
TEST_F(AllocatorTest, SwitchingWithOutstandingBlocks) {
  struct Held {
    int type;
    void* block;
    unsigned size;
  };
  std::vector<Held> held;
  for (int type : kTypes) {
    PelMemoryAllocator::Init(type);
    for (unsigned size : {8u, 100u, 400u}) {
      held.push_back({type, PelMemoryAllocator::Allocate(size), size});
      held.push_back({type, PelMemoryAllocator::AllocateAligned(64, size), size});
    }
  }
  for (int releaseWith : kTypes) {
    PelMemoryAllocator::Init(releaseWith);
    // With type values 0 to 3 as starting points, the stride of 4 releases each of the 24 blocks
    // exactly once. Blocks are stored in runs of six per maker, so every pass frees some from all
    // four: the pass from 0 takes 0, 4, 8, 12, 16 and 20, which belong to the first, first,
    // second, third, third and fourth maker.
    for (size_t i = releaseWith; i < held.size(); i += 4) {
      std::memset(held[i].block, 0x11, held[i].size);
      PelMemoryAllocator::Free(held[i].block);
    }
  }
  // And the pools are still sound afterwards.
  PelMemoryAllocator::Init(PelMemoryAllocatorType_NedPool);
  std::vector<void*> again;
  // Sizes run from 8 to 207, so both the pooled classes and the default pool are used.
  for (int i = 0; i < 200; ++i) again.push_back(PelMemoryAllocator::Allocate(8 + i % 300));
  // A damaged free list could hand out one address twice; the set would then be smaller than the
  // vector.
  std::set<void*> distinct(again.begin(), again.end());
  EXPECT_EQ(distinct.size(), again.size());
  for (void* p : again) PelMemoryAllocator::Free(p);
}

TEST_F(AllocatorTest, ForeignBlockIsReportedAndLeftAlone) {
  eng::clearMessageBoxes();
  alignas(16) unsigned char stackBuffer[64] = {};
  // Pointing 16 bytes into the array keeps the bytes just before the pointer inside owned memory
  // if the release looks there.
  PelMemoryAllocator::Free(stackBuffer + 16);
  ASSERT_EQ(eng::shownMessageBoxes().size(), 1u);
  EXPECT_EQ(eng::shownMessageBoxes()[0].title, "Assert error");
}

#if !defined(__SANITIZE_ADDRESS__)
// (Under the sanitizer the memory of a released block is gone; it reports a second release.)
TEST_F(AllocatorTest, SecondReleaseOfAPooledBlockIsReported) {
  void* p = PelMemoryAllocator::Allocate(24);
  PelMemoryAllocator::Free(p);
  eng::clearMessageBoxes();
  PelMemoryAllocator::Free(p);
  EXPECT_EQ(eng::shownMessageBoxes().size(), 1u);
  // Had the second release queued the block again, these two requests of the same class could both
  // receive it.
  void* a = PelMemoryAllocator::Allocate(24);
  void* b = PelMemoryAllocator::Allocate(24);
  EXPECT_NE(a, b);  // the block was not put into the free list twice
  PelMemoryAllocator::Free(a);
  PelMemoryAllocator::Free(b);
}
#endif

// Several threads make the first allocation at once: one implementation gets installed and
// each size class gets exactly one pool.
TEST_F(AllocatorTest, ConcurrentFirstUse) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 400;
  // Both steps are needed: one leaves no implementation installed, the other drops the existing
  // pools, so the threads race to create both.
  PelMemoryAllocator::Init(7);
  _NedPoolingIntern::forgetPoolsForTests();

  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::vector<std::pair<void*, int>>> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Threads report in and then wait for go, so their first allocations fall as close together
      // as possible.
      ++ready;
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        // Sizes cover 1 to 200: 7 shares no factor with 200, so 400 rounds give each thread every
        // size twice, including those above 176.
        unsigned size = 1 + (i * 7 + t) % 200;
        void* p = PelMemoryAllocator::Allocate(size);
        if (p) std::memset(p, t, size);
        // Each thread appends only to its own list, and the outer vector is sized beforehand, so
        // no lock is needed.
        blocks[t].emplace_back(p, _NedPoolingIntern::poolIDFromSize(size));
      }
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  go = true;
  for (auto& th : threads) th.join();

  EXPECT_EQ(PelMemoryAllocator::installedType(), PelMemoryAllocatorType_NedPool);
  std::map<int, std::set<pooledalloc::nedpool*>> poolsById;
  for (auto& list : blocks) {
    for (auto [p, id] : list) {
      ASSERT_NE(p, nullptr);
      pooledalloc::nedpool* pool = nullptr;
      // The blocks are still allocated here, as their owner can be looked up only before they are
      // released.
      pooledalloc::nedgetvalue(&pool, p);
      poolsById[id].insert(pool);
    }
  }
  for (auto& [id, pools] : poolsById) {
    EXPECT_EQ(pools.size(), 1u) << "pool id " << id;
    // Slot 14 of s_pools stays null, so large blocks are checked only for having a single common
    // owner.
    if (id < _NedPoolingIntern::kDefaultPoolId) {
      EXPECT_EQ(*pools.begin(), _NedPoolingIntern::s_pools[id].load());
    }
  }
  for (auto& list : blocks)
    for (auto [p, id] : list) PelMemoryAllocator::Free(p);
}

TEST(AlignedMemory, AdvanceByteBeforeTheBlock) {
  for (size_t align : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u}) {
    for (size_t size : {0u, 1u, 33u}) {
      auto* p = static_cast<unsigned char*>(AlignedMemory::AllocateAligned(align, size));
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(alignedTo(p, align));
      // The byte before the block records how far it was moved from the start of the raw array. It
      // is at least 1, so that this byte has room, and at most align; 128 still fits in a byte.
      EXPECT_GE(p[-1], 1u);
      EXPECT_LE(p[-1], align);
      std::memset(p, 0, size);
      AlignedMemory::Free(p);  // the sanitizer checks the whole array goes back
    }
  }
  AlignedMemory::Free(nullptr);
  void* p = AlignedMemory::Allocate(5);
  EXPECT_TRUE(alignedTo(p, 16));
  AlignedMemory::Free(p);
}

TEST(AlignedMemoryDeathTest, BadAlignmentStopsTheProcess) {
  // This style runs the death test in a freshly started process, which matters because earlier
  // tests have created threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The values cover zero, two that are not powers of two, and a power of two above the limit of
  // 128.
  for (size_t align : {0u, 3u, 24u, 256u})
    EXPECT_DEATH(AlignedMemory::AllocateAligned(align, 8), "0 < align && align <= 128") << align;
}

struct Small : PelMemoryObject {
  int value = 3;
};
struct Huge : PelMemoryObject {
  // Cut to 32 bits this size would be 64, a request that would succeed with a far too small block.
  unsigned char bytes[(size_t(1) << 32) + 64];
};

TEST(PelMemoryObject, NewGoesThroughTheFacadeAndFailureIsNull) {
  Small* s = new Small;
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(alignedTo(s, 16));
  EXPECT_TRUE(pooledalloc::isPooledBlock(s));
  delete s;
  // Larger than the facade's 32-bit sizes: must fail instead of getting a cut-down block.
  Huge* h = new Huge;
  // A null result also means that no constructor ran, and deleting it is harmless.
  EXPECT_EQ(h, nullptr);
  delete h;
}

}  // namespace
