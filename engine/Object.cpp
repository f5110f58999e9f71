/*
 * Implements the count and the identity that engine objects live by: release deletes at zero, and
 * the destructor then notifies the weak-link and script layers, each only if the object was marked
 * for it.
 */
#include "engine/Object.h"
#include <atomic>
#include "engine/ReleasePool.h"
#include "engine/WeakRef.h"
#include "engine/Log.h"

namespace eng {

namespace {
std::atomic<uint64_t> g_nextId{1};
std::atomic<Object::DestroyObserver> g_destroyObserver{nullptr};
}  // namespace

Object::Object() : PelMemoryObject(), m_refCount(1), m_id(g_nextId++) {}
// The copy's marks start clear; neither the count, the id nor the marks come from the source.
Object::Object(const Object&) : PelMemoryObject(), m_refCount(1), m_id(g_nextId++) {}

Object::~Object() {
  // Most objects never meet a weak link or a script: their death costs no look-up at all.
  if (m_marks & kWeakWatched) weak::objectDestroyed(this);
  if (m_marks & kScriptTracked) {
    // Derived parts are already destroyed here, so the observer can use nothing beyond Object
    // itself.
    if (DestroyObserver obs = g_destroyObserver.load(std::memory_order_relaxed)) obs(this);
  }
}

void Object::retain() {
  ENG_ASSERT(m_refCount > 0);
  ++m_refCount;
}

void Object::release() {
  ENG_ASSERT(m_refCount > 0);
  if (m_refCount == 0) return;
  if (--m_refCount == 0) delete this;
}

Object* Object::autorelease() {
  ReleasePool::current().add(this);
  return this;
}

void Object::setNextObjectIdForTesting(uint64_t next) { g_nextId = next; }

void Object::setDestroyObserver(DestroyObserver observer) { g_destroyObserver = observer; }

}  // namespace eng
