// Reference-counted base of every engine object (and of the game's objects built on them).
// Objects start with one reference; autorelease() defers one release to the end of the frame.
#pragma once
#include <cstdint>
#include "PelMemory/PelMemoryObject.h"

namespace eng {

class Object : public PelMemoryObject {
public:
  Object();
  // A copy is a new object: it starts with one reference of its own.
  Object(const Object& other);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  void retain();
  void release();
  Object* autorelease();
  unsigned retainCount() const { return m_refCount; }
  // Process-unique, never reused; scripts track objects by it. 64 bits, so it never wraps.
  uint64_t objectId() const { return m_id; }
  // Tests move the counter far ahead to show what happens beyond 32 bits.
  static void setNextObjectIdForTesting(uint64_t next);
  // The per-frame step the scheduler calls on targets scheduled for updates; empty here.
  virtual void update(float dt) { (void)dt; }

  // Called from the destructor of an object once it was marked script-tracked (the script layer
  // invalidates its references). Unmarked objects die without it, on any thread.
  using DestroyObserver = void (*)(Object*);
  static void setDestroyObserver(DestroyObserver observer);
  // Set by the script layer when it first hands the object to a script; never cleared.
  void markScriptTracked() { m_marks |= kScriptTracked; }
  bool isScriptTracked() const { return (m_marks & kScriptTracked) != 0; }
  // Set by the weak-link layer when a weak link to the object is first made; never cleared.
  void markWeakWatched() { m_marks |= kWeakWatched; }
  // True for ScriptVariant and its subclasses: the script pushes flatten arrays of variants
  // without paying for a dynamic_cast per element.
  bool isScriptVariant() const { return (m_marks & kScriptVariant) != 0; }

protected:
  void markScriptVariant() { m_marks |= kScriptVariant; }

private:
  enum : uint8_t { kScriptTracked = 1, kWeakWatched = 2, kScriptVariant = 4 };
  unsigned m_refCount;
  uint8_t m_marks = 0;
  uint64_t m_id;
};

// Holds one reference for its scope, so a callback run meanwhile cannot destroy the object.
class Retained {
public:
  explicit Retained(Object* object) : m_object(object) { m_object->retain(); }
  ~Retained() { m_object->release(); }
  Retained(const Retained&) = delete;
  Retained& operator=(const Retained&) = delete;

private:
  Object* m_object;
};

// Points slot at value, keeping one reference to the new object and dropping the old one's.
template <class T>
void assignRetained(T*& slot, T* value) {
  if (value == slot) return;
  if (value) value->retain();
  if (slot) slot->release();
  slot = value;
}

template <class T>
T* autoreleased(T* object) {
  if (object) object->autorelease();
  return object;
}

}  // namespace eng
