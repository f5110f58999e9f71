// Native callbacks are member functions of engine objects (a target plus a method), so a
// target can be unscheduled or compared by the pair. `eng::method(&Derived::f)` turns a
// derived class's member function into the base-object form the engine stores.
#pragma once
#include <type_traits>
#include "engine/Object.h"

namespace eng {

class Node;

using ScheduleMethod = void (Object::*)(float);
using CallMethod = void (Object::*)();
using CallNodeMethod = void (Object::*)(Node*);
using CallObjectMethod = void (Object::*)(Object*);
using MenuMethod = void (Object::*)(Object*);

template <class T, class R, class... A>
R (Object::*method(R (T::*m)(A...)))(A...) {
  static_assert(std::is_base_of<Object, T>::value, "callback targets are engine objects");
  return static_cast<R (Object::*)(A...)>(m);
}

}  // namespace eng
