// A pointer to an engine object that does not keep it: it reads null once the object is
// destroyed. For links that would otherwise form reference cycles (a control and the screen
// it reports to) or point at objects owned elsewhere (the scene a drag is shown on).
// Main thread only.
#pragma once
#include <utility>
#include "engine/Object.h"

namespace eng {

namespace weak {
struct Block {
  Object* object;
  unsigned refs;
};
// The block of an object, made on first use; shared by every weak reference to it.
Block* acquire(Object* object);
void release(Block* block);
// Called by the object's destructor.
void objectDestroyed(Object* object);
}  // namespace weak

template <class T>
class WeakRef {
public:
  WeakRef() {}
  WeakRef(T* object) { reset(object); }  // NOLINT: a weak reference reads like the pointer
  WeakRef(const WeakRef& other) : m_block(other.m_block), m_raw(other.m_raw) {
    if (m_block) ++m_block->refs;
  }
  WeakRef& operator=(const WeakRef& other) {
    if (this != &other) {
      WeakRef copy(other);
      std::swap(m_block, copy.m_block);
      std::swap(m_raw, copy.m_raw);
    }
    return *this;
  }
  WeakRef& operator=(T* object) {
    reset(object);
    return *this;
  }
  ~WeakRef() { reset(nullptr); }

  void reset(T* object) {
    if (m_block) weak::release(m_block);
    m_block = object ? weak::acquire(object) : nullptr;
    m_raw = object;
  }
  // Null once the object is gone.
  T* get() const { return m_block && m_block->object ? m_raw : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

private:
  weak::Block* m_block = nullptr;
  T* m_raw = nullptr;  // the pointer as given (no cast back from Object needed)
};

}  // namespace eng
