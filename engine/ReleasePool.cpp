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

void ReleasePool::drain() {
  std::vector<Object*> batch;
  batch.swap(m_pending);
  for (Object* o : batch) o->release();
}

ReleasePool::~ReleasePool() { drain(); }

}  // namespace eng
