// Engine objects by name, one reference held per entry: what the shared caches (textures,
// sprite frames, animations, programs) are built on.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace eng {

template <class T>
class NamedObjects {
public:
  NamedObjects() {}
  NamedObjects(const NamedObjects&) = delete;
  NamedObjects& operator=(const NamedObjects&) = delete;
  ~NamedObjects() { clear(); }

  // Keeps one reference; replaces (and releases) an entry of the same name. Null is ignored.
  void add(T* object, const std::string& name) {
    if (!object) return;
    object->retain();
    auto it = m_items.find(name);
    if (it == m_items.end()) {
      m_items[name] = object;
      return;
    }
    T* old = it->second;
    it->second = object;
    old->release();
  }
  T* find(const std::string& name) const {
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
  }
  void remove(const std::string& name) {
    auto it = m_items.find(name);
    if (it == m_items.end()) return;
    T* object = it->second;
    m_items.erase(it);
    object->release();
  }
  // Removes every entry the predicate picks.
  template <class Pred>
  void removeIf(Pred pick) {
    std::vector<T*> gone;
    for (auto it = m_items.begin(); it != m_items.end();) {
      if (pick(it->second)) {
        gone.push_back(it->second);
        it = m_items.erase(it);
      } else {
        ++it;
      }
    }
    for (T* object : gone) object->release();
  }
  // Entries the map alone keeps alive.
  void removeUnused() {
    removeIf([](T* object) { return object->retainCount() == 1; });
  }
  void clear() {
    std::map<std::string, T*> items;
    items.swap(m_items);
    for (auto& entry : items) entry.second->release();
  }
  unsigned count() const { return static_cast<unsigned>(m_items.size()); }
  const std::map<std::string, T*>& items() const { return m_items; }

private:
  std::map<std::string, T*> m_items;
};

}  // namespace eng
