/*
 * Keeps the reference counts in step with the list: what enters is retained and what leaves is
 * released.
 */
#include "engine/Array.h"
#include <algorithm>

namespace eng {

Array* Array::create() { return autoreleased(new Array()); }

Array::Array(const Array& other) : Object(other), m_items(other.m_items) {
  // The copied pointers need references of their own, since both arrays will release them.
  for (Object* o : m_items) o->retain();
}

Array::~Array() { removeAllObjects(); }

void Array::addObject(Object* object) {
  if (!object) return;
  object->retain();
  m_items.push_back(object);
}

void Array::insertObject(Object* object, unsigned index) {
  if (!object) return;
  // An index past the end appends: 9 in an array of 3 becomes 3.
  if (index > m_items.size()) index = static_cast<unsigned>(m_items.size());
  object->retain();
  m_items.insert(m_items.begin() + index, object);
}

void Array::removeObjectAtIndex(unsigned index) {
  if (index >= m_items.size()) return;
  // Taken out before the release, which may destroy the object and run code that looks at this
  // array.
  Object* o = m_items[index];
  m_items.erase(m_items.begin() + index);
  o->release();
}

// Removes the first match only; a duplicate stays with its own reference.
void Array::removeObject(Object* object) {
  int i = indexOfObject(object);
  if (i >= 0) removeObjectAtIndex(static_cast<unsigned>(i));
}

void Array::removeAllObjects() {
  std::vector<Object*> items;
  // The list is already empty when the releases run, so a destructor that reaches this array finds
  // no dying elements.
  items.swap(m_items);
  for (Object* o : items) o->release();
}

Object* Array::objectAtIndex(unsigned index) const { return index < m_items.size() ? m_items[index] : nullptr; }

Object* Array::lastObject() const { return m_items.empty() ? nullptr : m_items.back(); }

bool Array::containsObject(const Object* object) const { return indexOfObject(object) >= 0; }

int Array::indexOfObject(const Object* object) const {
  auto it = std::find(m_items.begin(), m_items.end(), object);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

}  // namespace eng
