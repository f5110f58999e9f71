// Dictionary of engine objects keyed either by strings or by integers (one kind per
// dictionary, fixed by the first insertion); holds one reference to each value.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "engine/Object.h"

namespace tinyxml2 {
class XMLElement;
}

namespace eng {

class Dictionary : public Object {
public:
  enum class KeyKind { None, String, Int };
  static Dictionary* create();  // autoreleased
  // A property list read through the resources: "plist" > "dict", nested "dict" values as
  // dictionaries, every other value as the text of its element (<true/> and <false/> as
  // "true" and "false", other empty elements as ""). Autoreleased; null when unreadable.
  static Dictionary* createWithResource(const char* path);
  // Fills the dictionary from the "key" / value pairs of a "dict" element.
  static void addValueToDictonary(Dictionary* dictionary, const tinyxml2::XMLElement* element);
  Dictionary() {}
  ~Dictionary() override;

  // Both return false (and keep nothing) when the key kind differs from the dictionary's.
  bool setObject(Object* object, const std::string& key);
  bool setObject(Object* object, long long key);
  Object* objectForKey(const std::string& key) const;
  Object* objectForKey(long long key) const;
  void removeObjectForKey(const std::string& key);
  void removeObjectForKey(long long key);
  void removeAllObjects();
  unsigned count() const;
  KeyKind keyKind() const { return m_kind; }
  std::vector<std::string> stringKeys() const;
  // Typed reads of string-keyed values as property lists hold them (text objects, nested
  // dictionaries): null, false or the fallback when absent or of another kind.
  Dictionary* dictionaryForKey(const std::string& key) const;
  bool textForKey(const std::string& key, std::string* out) const;
  float floatForKey(const std::string& key, float fallback = 0) const;  // finite numbers only
  std::vector<long long> intKeys() const;

private:
  KeyKind m_kind = KeyKind::None;
  std::map<std::string, Object*> m_byString;
  std::map<long long, Object*> m_byInt;
};

}  // namespace eng
