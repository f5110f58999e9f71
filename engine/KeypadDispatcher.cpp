#include "engine/KeypadDispatcher.h"
#include <algorithm>
#include "engine/Object.h"

namespace eng {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
  if (!delegate || isRegistered(delegate)) return;
  m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
  auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
  if (it == m_delegates.end()) return;
  if (m_dispatching)
    *it = nullptr;  // the delivery in progress skips it; compacted when it ends
  else
    m_delegates.erase(it);
}

void KeypadDispatcher::removeAllDelegates() {
  if (m_dispatching)
    std::fill(m_delegates.begin(), m_delegates.end(), nullptr);
  else
    m_delegates.clear();
}

bool KeypadDispatcher::isRegistered(KeypadDelegate* delegate) const {
  return delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool KeypadDispatcher::dispatchKeypadMSG(KeypadKey key) {
  ++m_dispatching;
  bool heard = false;
  // Only those registered when the key came; later registrations are appended past `n`.
  size_t n = m_delegates.size();
  for (size_t i = 0; i < n; ++i) {
    KeypadDelegate* d = m_delegates[i];
    if (!d) continue;
    heard = true;
    // An engine object stays alive through its own handler, even if that handler drops it.
    Object* keep = dynamic_cast<Object*>(d);
    if (keep) keep->retain();
    if (key == KeypadKey::Back)
      d->keyBackClicked();
    else
      d->keyMenuClicked();
    if (keep) keep->release();
  }
  if (--m_dispatching == 0)
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), nullptr), m_delegates.end());
  return heard;
}

}  // namespace eng
