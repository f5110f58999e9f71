// Per-thread pool of pending releases. The director drains the main thread's pool once per
// frame; worker threads drain their own; tests drain it by hand.
#pragma once
#include <cstddef>
#include <vector>

namespace eng {
class Object;

class ReleasePool {
public:
  static ReleasePool& current();
  void add(Object* object);
  // Releases every pending object once (objects added while draining wait for the next drain).
  void drain();
  size_t pendingCount() const { return m_pending.size(); }
  // How many releases of this object are pending.
  size_t pendingCountOf(const Object* object) const;
  ~ReleasePool();

private:
  std::vector<Object*> m_pending;
  std::vector<Object*> m_spare;  // the last drain's storage, so a frame's adds need no regrowth
};

}  // namespace eng
