// Routes touches to delegates. One-by-one delegates are asked first, in priority order
// (lower values first; among equal priorities the one registered last is asked first, as it
// is usually the one drawn on top); a delegate that claims a touch on began receives its
// moves and its end; a swallowing claimer, or a delegate that marks the touch ignored,
// keeps it from the delegates after it and from the all-at-once delegates, which get what
// remains. Registrations and removals made during a dispatch apply when it ends.
//
// The host (and tests) inject touches in screen coordinates with the finger ids it tracks.
#pragma once
#include <map>
#include <memory>
#include <vector>
#include "engine/Object.h"
#include "engine/Touch.h"
#include "engine/TouchDelegate.h"

namespace eng {

class TouchDispatcher : public Object {
public:
  // Fingers tracked at once; further fingers are ignored until one goes up.
  static constexpr unsigned kMaxTouches = 10;

  TouchDispatcher();
  ~TouchDispatcher() override;

  void addStandardDelegate(TouchDelegate* delegate, int priority);
  void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
  void removeDelegate(TouchDelegate* delegate);
  void removeAllDelegates();
  void setPriority(int priority, TouchDelegate* delegate);
  // Changes the swallowing of a registered one-by-one delegate (standard ones have none).
  void setSwallowsTouches(bool swallows, TouchDelegate* delegate);
  bool isRegistered(TouchDelegate* delegate) const;
  // Drops the touches the delegate claimed and hands them back: a delegate leaving the stage
  // never hears their end from here, so it ends them itself (as a cancel).
  TouchSet takeClaims(TouchDelegate* delegate);

  void setDelegate(TouchDispatcherDelegate* observer) { m_observer = observer; }  // not kept
  TouchDispatcherDelegate* getDelegate() const { return m_observer; }
  void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
  bool isDispatchEvents() const { return m_dispatchEvents; }

  // One event of a kind (kTouchBegan ... kTouchCancelled) over a set of touches.
  void touches(TouchSet* touches, int kind);

  // Host entry points: n fingers with their ids and screen positions.
  void handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]);
  void handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]);
  void handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]);
  void handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]);
  // One finger.
  void touchDown(int id, float x, float y) { handleTouchesBegin(1, &id, &x, &y); }
  void touchMove(int id, float x, float y) { handleTouchesMove(1, &id, &x, &y); }
  void touchUp(int id, float x, float y) { handleTouchesEnd(1, &id, &x, &y); }
  void touchCancel(int id, float x, float y) { handleTouchesCancel(1, &id, &x, &y); }
  unsigned activeTouchCount() const { return static_cast<unsigned>(m_active.size()); }
  // Forgets every finger down (without events); tests and a lost surface use it.
  void resetTouches();

private:
  struct Handler;
  void addHandler(std::unique_ptr<Handler> handler);
  void insertSorted(std::vector<std::unique_ptr<Handler>>& list, std::unique_ptr<Handler> handler);
  Handler* find(TouchDelegate* delegate) const;
  void removeNow(TouchDelegate* delegate);
  void applyDeferred();
  void handleUpdates(int n, const int ids[], const float xs[], const float ys[], int kind);

  std::vector<std::unique_ptr<Handler>> m_targeted;
  std::vector<std::unique_ptr<Handler>> m_standard;
  bool m_locked = false;
  bool m_clearPending = false;
  std::vector<std::unique_ptr<Handler>> m_toAdd;
  std::vector<TouchDelegate*> m_toRemove;
  TouchDispatcherDelegate* m_observer = nullptr;
  bool m_dispatchEvents = true;
  std::map<int, Touch*> m_active;  // finger id -> touch (one reference each)
};

}  // namespace eng
