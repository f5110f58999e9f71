/*
 * Stores retained objects in one of two maps, by string or by integer key, and fills such a
 * dictionary from a property list. The first successful insertion fixes the key kind, and the put
 * and erase helpers keep the count at one reference per entry. Loading walks the key and value
 * elements, recursing into nested dicts, and the typed reads later find those text objects and
 * dictionaries again by a dynamic_cast.
 */
#include "engine/Dictionary.h"
#include <cmath>
#include <cstdlib>
#include <tinyxml2.h>
#include "engine/FileUtils.h"
#include "engine/StringObject.h"

namespace eng {

namespace {
template <class Map, class Key>
void put(Map& map, const Key& key, Object* object) {
  // Retained before the old value is released: storing the same object under its key again could
  // otherwise destroy it when the map held the last reference.
  object->retain();
  auto it = map.find(key);
  if (it != map.end()) {
    Object* old = it->second;
    it->second = object;
    old->release();
  } else {
    map.emplace(key, object);
  }
}
template <class Map, class Key>
void erase(Map& map, const Key& key) {
  auto it = map.find(key);
  if (it == map.end()) return;
  Object* old = it->second;
  // The entry leaves the map before the release, which may run the value's destructor, so no
  // dangling pointer can be looked up meanwhile.
  map.erase(it);
  old->release();
}
}  // namespace

Dictionary* Dictionary::create() { return autoreleased(new Dictionary()); }

Dictionary::~Dictionary() { removeAllObjects(); }

bool Dictionary::setObject(Object* object, const std::string& key) {
  // Removing single keys does not reset the kind: a dictionary emptied that way still refuses the
  // other one until removeAllObjects.
  if (!object || m_kind == KeyKind::Int) return false;
  m_kind = KeyKind::String;
  put(m_byString, key, object);
  return true;
}

bool Dictionary::setObject(Object* object, long long key) {
  if (!object || m_kind == KeyKind::String) return false;
  m_kind = KeyKind::Int;
  put(m_byInt, key, object);
  return true;
}

Object* Dictionary::objectForKey(const std::string& key) const {
  auto it = m_byString.find(key);
  return it == m_byString.end() ? nullptr : it->second;
}

Object* Dictionary::objectForKey(long long key) const {
  auto it = m_byInt.find(key);
  return it == m_byInt.end() ? nullptr : it->second;
}

void Dictionary::removeObjectForKey(const std::string& key) { erase(m_byString, key); }
void Dictionary::removeObjectForKey(long long key) { erase(m_byInt, key); }

void Dictionary::removeAllObjects() {
  // Both maps are emptied by the swap first, so a destructor run by these releases finds no
  // half-released entries.
  std::map<std::string, Object*> s;
  std::map<long long, Object*> i;
  s.swap(m_byString);
  i.swap(m_byInt);
  for (auto& kv : s) kv.second->release();
  for (auto& kv : i) kv.second->release();
  m_kind = KeyKind::None;
}

unsigned Dictionary::count() const { return static_cast<unsigned>(m_byString.size() + m_byInt.size()); }

std::vector<std::string> Dictionary::stringKeys() const {
  std::vector<std::string> keys;
  for (auto& kv : m_byString) keys.push_back(kv.first);
  return keys;
}

std::vector<long long> Dictionary::intKeys() const {
  std::vector<long long> keys;
  for (auto& kv : m_byInt) keys.push_back(kv.first);
  return keys;
}

Dictionary* Dictionary::dictionaryForKey(const std::string& key) const {
  return dynamic_cast<Dictionary*>(objectForKey(key));
}

bool Dictionary::textForKey(const std::string& key, std::string* out) const {
  const StringObject* s = dynamic_cast<const StringObject*>(objectForKey(key));
  if (!s) return false;
  *out = s->getString();
  return true;
}

float Dictionary::floatForKey(const std::string& key, float fallback) const {
  std::string text;
  if (!textForKey(key, &text)) return fallback;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // Only a leading number is needed: "12px" reads as 12, while "abc" leaves end at the start and
  // "inf" is not finite, so both give the fallback.
  return end != text.c_str() && std::isfinite(v) ? v : fallback;
}

Dictionary* Dictionary::createWithResource(const char* path) {
  tinyxml2::XMLDocument document;
  if (!path || !FileUtils::loadXml(path, document)) return nullptr;
  const tinyxml2::XMLElement* plist = document.FirstChildElement("plist");
  const tinyxml2::XMLElement* dict = plist ? plist->FirstChildElement("dict") : nullptr;
  if (!dict) return nullptr;
  Dictionary* dictionary = create();
  addValueToDictonary(dictionary, dict);
  return dictionary;
}

void Dictionary::addValueToDictonary(Dictionary* dictionary, const tinyxml2::XMLElement* element) {
  if (!dictionary || !element) return;
  // A key name that occurs twice keeps its later value, since setObject replaces the entry.
  for (const tinyxml2::XMLElement* key = element->FirstChildElement("key"); key;
       key = key->NextSiblingElement("key")) {
    const tinyxml2::XMLElement* value = key->NextSiblingElement();
    if (!value) break;
    const char* name = key->GetText();
    const std::string keyText = name ? name : "";
    const std::string kind = value->Name();
    if (kind == "dict") {
      Dictionary* nested = create();
      addValueToDictonary(nested, value);
      dictionary->setObject(nested, keyText);
    } else if ((kind == "true" || kind == "false") && !value->GetText()) {
      dictionary->setObject(StringObject::create(kind), keyText);
    } else {
      const char* text = value->GetText();
      dictionary->setObject(StringObject::create(text ? text : ""), keyText);
    }
  }
}

}  // namespace eng
