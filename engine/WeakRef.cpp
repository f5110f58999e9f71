#include "engine/WeakRef.h"
#include <unordered_map>
#include "engine/Object.h"

namespace eng {
namespace weak {

namespace {
std::unordered_map<const Object*, Block*>& blocks() {
  static auto* map = new std::unordered_map<const Object*, Block*>;
  return *map;
}
}  // namespace

Block* acquire(Object* object) {
  object->markWeakWatched();  // its destructor then looks its block up
  Block*& b = blocks()[object];
  if (!b) b = new Block{object, 0};
  ++b->refs;
  return b;
}

void release(Block* block) {
  if (--block->refs > 0) return;
  if (block->object) blocks().erase(block->object);
  delete block;
}

void objectDestroyed(Object* object) {
  auto& map = blocks();
  if (map.empty()) return;
  auto it = map.find(object);
  if (it == map.end()) return;
  it->second->object = nullptr;  // the references still hold the block
  map.erase(it);
}

}  // namespace weak
}  // namespace eng
