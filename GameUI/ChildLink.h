// A control's pointer to a child it made (a background, a badge, a label, a list). Scripts
// can remove any child (removeChild, removeAllChildrenWithCleanup), so the link is weak, and a
// child that no longer hangs under its owner counts as absent: it reads null, never a freed
// or foreign node.
#pragma once
#include "engine/Node.h"
#include "engine/WeakRef.h"

namespace zorui {

template <class T>
class ChildLink {
public:
  explicit ChildLink(const eng::Node* owner) : m_owner(owner) {}
  ChildLink(const ChildLink&) = delete;
  ChildLink& operator=(const ChildLink&) = delete;
  ChildLink& operator=(T* child) {
    m_node = child;
    m_child = child;
    return *this;
  }
  T* get() const {
    eng::Node* node = m_node.get();
    return node && node->getParent() == m_owner ? m_child : nullptr;
  }
  operator T*() const { return get(); }  // NOLINT: reads like the pointer it replaces
  T* operator->() const { return get(); }

private:
  const eng::Node* m_owner;
  eng::WeakRef<eng::Node> m_node;
  T* m_child = nullptr;  // the same object, as given (T may be incomplete where it is read)
};

}  // namespace zorui
