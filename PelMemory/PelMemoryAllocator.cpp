// Provisional facade body (system heap); the pool implementations replace it.
#include "PelMemory/PelMemoryAllocator.h"
#include <cstdlib>

namespace {
class StdImpl : public PelMemoryAllocatorImpl {
public:
  void* Allocate(unsigned size) override { return std::malloc(size); }
  void* AllocateAligned(unsigned align, unsigned size) override {
    void* p = nullptr;
    if (align < sizeof(void*)) align = sizeof(void*);
    return posix_memalign(&p, align, size ? size : 1) == 0 ? p : nullptr;
  }
  void Free(void* block) override { std::free(block); }
};
PelMemoryAllocatorImpl* g_impl = nullptr;
}  // namespace

void PelMemoryAllocator::Init(int) {
  delete g_impl;
  g_impl = new StdImpl;
}
void* PelMemoryAllocator::Allocate(unsigned size, const char*, int, const char*) {
  if (!g_impl) Init(3);
  return g_impl->Allocate(size);
}
void* PelMemoryAllocator::AllocateAligned(unsigned align, unsigned size, const char*, int, const char*) {
  if (!g_impl) Init(3);
  return g_impl->AllocateAligned(align, size);
}
void PelMemoryAllocator::Free(void* block) {
  if (!g_impl) Init(3);
  g_impl->Free(block);
}
