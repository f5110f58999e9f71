// The device keys (back and menu) reach every registered delegate, in the order they were
// registered. A delegate removed while a key is delivered is not called afterwards (it may be
// going away); one added meanwhile first hears the next key. Engine objects are kept alive
// while they are called. The host feeds the keys.
#pragma once
#include <vector>

namespace eng {

enum class KeypadKey { Back = 0, Menu = 1 };

class KeypadDelegate {
public:
  virtual ~KeypadDelegate() {}
  virtual void keyBackClicked() {}
  virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
  void addDelegate(KeypadDelegate* delegate);  // not kept; registering twice does nothing
  void removeDelegate(KeypadDelegate* delegate);
  void removeAllDelegates();
  bool isRegistered(KeypadDelegate* delegate) const;
  // False when no delegate heard the key.
  bool dispatchKeypadMSG(KeypadKey key);

private:
  std::vector<KeypadDelegate*> m_delegates;
  unsigned m_dispatching = 0;
};

}  // namespace eng
