// A delegate the control does not own: when it is an engine object it is held weakly, so a
// destroyed delegate is never called, and it is held for the length of each call.
#pragma once
#include "engine/WeakRef.h"

namespace zorui {

template <class D>
class WeakDelegate {
public:
  void reset(D* delegate) {
    m_delegate = delegate;
    eng::Object* object = dynamic_cast<eng::Object*>(delegate);
    m_object = object;
    m_isObject = object != nullptr;
  }
  // Null once an object delegate is gone.
  D* get() const { return m_isObject && !m_object.get() ? nullptr : m_delegate; }
  eng::Object* object() const { return m_object.get(); }

private:
  D* m_delegate = nullptr;
  eng::WeakRef<eng::Object> m_object;
  bool m_isObject = false;
};

}  // namespace zorui
