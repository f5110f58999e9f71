// Ordered array of engine objects; holds one reference to each element.
#pragma once
#include <vector>
#include "engine/Object.h"

namespace eng {

class Array : public Object {
public:
  static Array* create();  // autoreleased
  Array() {}
  Array(const Array& other);
  ~Array() override;

  void addObject(Object* object);
  // Room for n elements in all, so that a known number of adds allocates once.
  void reserve(unsigned n) { m_items.reserve(n); }
  void insertObject(Object* object, unsigned index);
  void removeObjectAtIndex(unsigned index);
  void removeObject(Object* object);
  void removeAllObjects();
  Object* objectAtIndex(unsigned index) const;  // null when out of range
  Object* lastObject() const;
  unsigned count() const { return static_cast<unsigned>(m_items.size()); }
  bool containsObject(const Object* object) const;
  int indexOfObject(const Object* object) const;  // -1 when absent

  using const_iterator = std::vector<Object*>::const_iterator;
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }

private:
  std::vector<Object*> m_items;
};

}  // namespace eng
