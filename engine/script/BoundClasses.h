// The script names of the bound engine classes by C++ type. The binding package adds its table
// when it is linked in; object pushes then find the most derived bound class of an object's
// dynamic type here, so a script gets every method the object has without casting it.
#pragma once
#include <cstddef>
#include <typeinfo>

namespace eng {
class Object;

namespace lua {

struct BoundClass {
  const std::type_info* type;
  const char* name;
  int depth;                            // bases between the class and eng::Object
  bool (*holds)(const Object* object);  // the object is of the class or of one derived from it
};

// Keeps the table (which must outlive every push); true, so a static initialiser can call it.
bool addBoundClasses(const BoundClass* classes, size_t count);
// The script name of the object's most derived bound class; null when no bound class fits.
// Main thread only.
const char* boundClassName(const Object& object);

}  // namespace lua
}  // namespace eng
