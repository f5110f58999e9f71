#include "engine/script/BoundClasses.h"
#include <typeindex>
#include <unordered_map>
#include <vector>
#include "engine/Object.h"

namespace eng {
namespace lua {

namespace {

struct Registry {
  std::vector<const BoundClass*> classes;
  // Bound classes and, once asked for, the unbound types derived from them.
  std::unordered_map<std::type_index, const char*> byType;
  // Pushes come in runs of one type (a list's cells, a handler's event).
  const std::type_info* lastType = nullptr;
  const char* lastName = nullptr;
};

Registry& registry() {
  static Registry r;  // filled by static initialisers of the binding package
  return r;
}

}  // namespace

bool addBoundClasses(const BoundClass* classes, size_t count) {
  Registry& r = registry();
  for (size_t i = 0; i < count; ++i) {
    r.classes.push_back(&classes[i]);
    r.byType[std::type_index(*classes[i].type)] = classes[i].name;
  }
  r.lastType = nullptr;
  return true;
}

const char* boundClassName(const Object& object) {
  Registry& r = registry();
  const std::type_info& type = typeid(object);
  if (&type == r.lastType) return r.lastName;
  const char* name = nullptr;
  auto it = r.byType.find(std::type_index(type));
  if (it != r.byType.end()) {
    name = it->second;
  } else {
    // A class of our own the scripts do not know: the deepest bound class it derives from.
    const BoundClass* best = nullptr;
    for (const BoundClass* c : r.classes) {
      if ((!best || c->depth > best->depth) && c->holds(&object)) best = c;
    }
    name = best ? best->name : nullptr;
    r.byType.emplace(std::type_index(type), name);
  }
  r.lastType = &type;
  r.lastName = name;
  return name;
}

}  // namespace lua
}  // namespace eng
