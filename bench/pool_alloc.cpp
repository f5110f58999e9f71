// Small-object allocation: the memory facade's size-class pools against glibc malloc.
// Each iteration allocates a batch of blocks of mixed small sizes, touches them and frees
// them in a different order than they were made, on 1 to 8 threads at once.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include "PelMemory/PelMemoryAllocator.h"

namespace {

constexpr int kBatch = 64;

struct Malloc {
  static void* get(unsigned size) { return std::malloc(size); }
  static void put(void* p) { std::free(p); }
};

struct Pools {
  static void* get(unsigned size) { return PelMemoryAllocator::AllocateAligned(16, size); }
  static void put(void* p) { PelMemoryAllocator::Free(p); }
};

// Sizes of the engine's short-lived objects: variants, array nodes, strings, packets.
unsigned sizeFor(int i, unsigned maxSize) { return 8 + (static_cast<unsigned>(i) * 37) % (maxSize - 7); }

template <class A>
void BM_Batch(benchmark::State& state) {
  const unsigned maxSize = static_cast<unsigned>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      unsigned size = sizeFor(i, maxSize);
      blocks[i] = A::get(size);
      std::memset(blocks[i], i, 8);
    }
    benchmark::ClobberMemory();
    for (int i = 0; i < kBatch; i += 2) A::put(blocks[i]);
    for (int i = 1; i < kBatch; i += 2) A::put(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class A>
void BM_Pair(benchmark::State& state) {
  const unsigned size = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    void* p = A::get(size);
    benchmark::DoNotOptimize(p);
    A::put(p);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Batch, Malloc)->Arg(64)->Arg(176)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Batch, Pools)->Arg(64)->Arg(176)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Pair, Malloc)->Arg(32)->Arg(128)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Pair, Pools)->Arg(32)->Arg(128)->ThreadRange(1, 8)->UseRealTime();
