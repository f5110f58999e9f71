// The engine's factory shape: allocate, init(...), hand back autoreleased, or null when
// either step fails.
#pragma once
#include <utility>
#include "engine/Object.h"

namespace eng {

template <class T, class... A>
T* createWith(A&&... args) {
  T* object = new T;
  if (!object) return nullptr;
  if (!object->init(std::forward<A>(args)...)) {
    object->release();
    return nullptr;
  }
  return autoreleased(object);
}

}  // namespace eng
