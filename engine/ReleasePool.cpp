#include "engine/ReleasePool.h"
#include "engine/Object.h"

namespace eng {

ReleasePool& ReleasePool::current() {
  thread_local ReleasePool pool;
  return pool;
}

void ReleasePool::add(Object* object) {
  if (object) m_pending.push_back(object);
}

size_t ReleasePool::pendingCountOf(const Object* object) const {
  size_t n = 0;
  for (const Object* o : m_pending) n += o == object;
  return n;
}

namespace {
// A spike (a screen load) should not keep its storage for the rest of the run.
constexpr size_t kKeptCapacity = 4096;
}  // namespace

void ReleasePool::drain() {
  std::vector<Object*> batch;
  batch.swap(m_pending);
  m_pending.swap(m_spare);  // releases below may add to the pool: they go to the next drain
  for (Object* o : batch) o->release();
  batch.clear();
  if (batch.capacity() <= kKeptCapacity && batch.capacity() > m_spare.capacity()) m_spare.swap(batch);
}

ReleasePool::~ReleasePool() { drain(); }

}  // namespace eng
