/*
 * Turns finger reports from the host into Touch objects and routes them to delegates by priority.
 * handleUpdates maps finger ids to touches and passes the set to touches(), which asks the
 * one-by-one delegates first and gives the all-at-once delegates what is left. While a dispatch
 * runs, m_locked makes registrations wait in m_toAdd and makes removals only set a flag. The
 * outermost dispatch applies both at its end, so handler pointers stay valid throughout.
 */
#include "engine/TouchDispatcher.h"
#include <algorithm>
#include "engine/ScriptEngineInterface.h"
#include "engine/Touch.h"
#include "engine/Log.h"

namespace eng {

// One registration, with the touches its delegate has claimed. A delegate that is not an engine
// object is not kept alive by it, so its owner must remove it before destroying it.
struct TouchDispatcher::Handler {
  TouchDelegate* delegate;
  Object* object;  // the delegate as an engine object (kept), or null
  int priority;
  bool targeted;
  bool swallows;
  bool removed = false;
  TouchSet claimed;
  Handler(TouchDelegate* d, int p, bool t, bool s)
      : delegate(d), object(dynamic_cast<Object*>(d)), priority(p), targeted(t), swallows(s) {
    if (object) object->retain();
  }
  ~Handler() {
    claimed.clear();
    if (object) object->release();
  }
};

namespace {
// Keeps a delegate's object alive for the duration of one call.
struct Hold {
  Object* o;
  explicit Hold(Object* obj) : o(obj) {
    if (o) o->retain();
  }
  ~Hold() {
    if (o) o->release();
  }
};
}  // namespace

TouchDispatcher::TouchDispatcher() {}

// Defined here, where Handler is complete, because the unique_ptr lists have to destroy their
// handlers.
TouchDispatcher::~TouchDispatcher() {
  resetTouches();
  m_targeted.clear();
  m_standard.clear();
  m_toAdd.clear();
}

TouchDispatcher::Handler* TouchDispatcher::find(TouchDelegate* delegate) const {
  for (const auto& h : m_targeted)
    if (h->delegate == delegate && !h->removed) return h.get();
  for (const auto& h : m_standard)
    if (h->delegate == delegate && !h->removed) return h.get();
  return nullptr;
}

bool TouchDispatcher::isRegistered(TouchDelegate* delegate) const {
  if (find(delegate)) return true;
  for (const auto& h : m_toAdd)
    if (h->delegate == delegate && !h->removed) return true;
  return false;
}

// Also looks at handlers flagged as removed, so a delegate removed during a dispatch can still
// collect its claims. Outside a dispatch, call this before removeDelegate, which destroys the
// handler and its claims with it. The returned set holds its own references.
TouchSet TouchDispatcher::takeClaims(TouchDelegate* delegate) {
  TouchSet taken;
  for (auto* list : {&m_targeted, &m_toAdd})
    for (auto& h : *list)
      if (h->delegate == delegate) {
        for (Touch* t : h->claimed) taken.add(t);
        h->claimed.clear();
      }
  return taken;
}

void TouchDispatcher::insertSorted(std::vector<std::unique_ptr<Handler>>& list, std::unique_ptr<Handler> handler) {
  // Before the first of equal or higher priority: the newest of equals is asked first.
  int priority = handler->priority;
  // With priorities 0, 5 and 9 in the list, a new 5 goes to index 1, ahead of the old 5.
  auto pos = std::find_if(list.begin(), list.end(),
                          [&](const std::unique_ptr<Handler>& h) { return h->priority >= priority; });
  list.insert(pos, std::move(handler));
}

void TouchDispatcher::addHandler(std::unique_ptr<Handler> handler) {
  if (!handler->delegate) return;
  ENG_ASSERT(!isRegistered(handler->delegate));
  // A delegate has one live registration at most, of either sort; a repeat is dropped, and
  // destroying its handler gives back the reference it took. A handler flagged as removed does not
  // count, so a delegate can be removed and registered again within one dispatch.
  if (isRegistered(handler->delegate)) return;
  if (m_locked) {
    m_toAdd.push_back(std::move(handler));
    return;
  }
  auto& list = handler->targeted ? m_targeted : m_standard;
  insertSorted(list, std::move(handler));
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
  addHandler(std::unique_ptr<Handler>(new Handler(delegate, priority, false, false)));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
  addHandler(std::unique_ptr<Handler>(new Handler(delegate, priority, true, swallowsTouches)));
}

void TouchDispatcher::removeNow(TouchDelegate* delegate) {
  for (auto* list : {&m_targeted, &m_standard}) {
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const std::unique_ptr<Handler>& h) { return h->delegate == delegate; }),
                list->end());
  }
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
  if (!delegate) return;
  if (!m_locked) {
    removeNow(delegate);
    return;
  }
  // Not called again in this dispatch; the handler itself goes when the dispatch ends.
  for (auto* list : {&m_targeted, &m_standard, &m_toAdd})
    for (auto& h : *list)
      if (h->delegate == delegate) h->removed = true;
  m_toRemove.push_back(delegate);
}

void TouchDispatcher::removeAllDelegates() {
  if (!m_locked) {
    m_targeted.clear();
    m_standard.clear();
    return;
  }
  // Only handlers present now are flagged. A delegate registered later in the same dispatch waits
  // in m_toAdd unflagged and survives the pending clear.
  for (auto* list : {&m_targeted, &m_standard, &m_toAdd})
    for (auto& h : *list) h->removed = true;
  m_clearPending = true;
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
  for (auto* list : {&m_targeted, &m_standard}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if ((*it)->delegate != delegate || (*it)->removed) continue;
      // An unchanged priority keeps its place among equals; a changed one is inserted anew, ahead
      // of them. During a dispatch the running loop keeps its old order.
      if ((*it)->priority == priority) return;
      std::unique_ptr<Handler> h = std::move(*it);
      list->erase(it);
      h->priority = priority;
      insertSorted(*list, std::move(h));
      return;
    }
  }
  for (auto& h : m_toAdd)
    if (h->delegate == delegate && !h->removed) h->priority = priority;
}

void TouchDispatcher::setSwallowsTouches(bool swallows, TouchDelegate* delegate) {
  Handler* h = delegate ? find(delegate) : nullptr;
  ENG_ASSERT(h != nullptr);
  if (h && h->targeted) h->swallows = swallows;
}

void TouchDispatcher::applyDeferred() {
  if (m_clearPending) {
    m_clearPending = false;
    m_targeted.clear();
    m_standard.clear();
  }
  // Removals come before additions, so a delegate removed and registered again in one dispatch
  // loses its old handler and keeps the new one.
  for (TouchDelegate* d : m_toRemove) {
    for (auto* list : {&m_targeted, &m_standard}) {
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [&](const std::unique_ptr<Handler>& h) { return h->delegate == d && h->removed; }),
                  list->end());
    }
  }
  m_toRemove.clear();
  std::vector<std::unique_ptr<Handler>> adds;
  adds.swap(m_toAdd);
  for (auto& h : adds) {
    if (h->removed) continue;
    auto& list = h->targeted ? m_targeted : m_standard;
    insertSorted(list, std::move(h));
  }
}

// Example: targeted A (priority 0, swallowing) and B (priority 1), and a standard S. If A claims
// touch 1 of two on began, B is asked only about touch 2, and S gets touch 2 unless B swallows it.
// Later moves of touch 1 go to A alone, since its claim swallows them again.
void TouchDispatcher::touches(TouchSet* set, int kind) {
  if (!m_dispatchEvents || !set || set->empty()) return;
  if (kind < kTouchBegan || kind > kTouchCancelled) return;
  bool outermost = !m_locked;  // a delegate may inject touches of its own
  m_locked = true;
  // A delegate may release the dispatcher during a call; this reference keeps it until the
  // deferred changes are applied.
  Hold self(this);
  // Copies hold references, so the touches outlive the calls even if the caller's set changes. The
  // loop runs over this one while remaining shrinks.
  TouchSet touches(*set);
  TouchSet remaining(*set);

  if (!m_targeted.empty()) {
    std::vector<Handler*> handlers;
    // A snapshot, because setPriority may reorder m_targeted during a call. It moves the owning
    // pointers without destroying handlers, so these raw pointers stay good.
    for (auto& h : m_targeted) handlers.push_back(h.get());
    for (Touch* touch : touches) {
      if (m_observer) {
        Point p = touch->getLocation();
        m_observer->onTouch(p.x, p.y);
      }
      for (Handler* h : handlers) {
        if (!touch->IsValid()) break;
        if (h->removed) continue;
        bool claimed = false;
        {
          Hold keep(h->object);
          if (kind == kTouchBegan) {
            claimed = h->delegate->touchBegan(touch);
            // A delegate that removed itself while answering gets no claim, yet its true answer
            // still swallows this began.
            if (claimed && !h->removed) h->claimed.add(touch);
          } else if (h->claimed.contains(touch)) {
            claimed = true;
            if (kind == kTouchMoved) {
              h->delegate->touchMoved(touch);
            } else {
              // Dropped before the call, so a takeClaims made from inside the callback does not
              // hand back a touch whose end is being delivered.
              h->claimed.remove(touch);
              if (kind == kTouchEnded)
                h->delegate->touchEnded(touch);
              else
                h->delegate->touchCancelled(touch);
            }
          }
        }
        if ((claimed && h->swallows) || !touch->IsValid()) {
          remaining.remove(touch);
          break;
        }
      }
    }
  }

  if (!m_standard.empty() && !remaining.empty()) {
    std::vector<Handler*> handlers;
    for (auto& h : m_standard) handlers.push_back(h.get());
    for (Handler* h : handlers) {
      if (h->removed) continue;
      Hold keep(h->object);
      switch (kind) {
        case kTouchBegan: h->delegate->touchesBegan(&remaining); break;
        case kTouchMoved: h->delegate->touchesMoved(&remaining); break;
        case kTouchEnded: h->delegate->touchesEnded(&remaining); break;
        default: h->delegate->touchesCancelled(&remaining); break;
      }
    }
  }

  if (kind == kTouchEnded || kind == kTouchCancelled) {
    // A touch that ended while ignored never reached its claimer: forget it everywhere.
    for (auto& h : m_targeted)
      for (Touch* t : touches) h->claimed.remove(t);
  }
  if (outermost) {
    m_locked = false;
    applyDeferred();
  }
}

void TouchDispatcher::handleUpdates(int n, const int ids[], const float xs[], const float ys[], int kind) {
  if (n <= 0 || !ids || !xs || !ys) return;
  TouchSet set;
  for (int i = 0; i < n; ++i) {
    auto it = m_active.find(ids[i]);
    if (kind == kTouchBegan) {
      // Skips an id that is already down and any finger beyond kMaxTouches. With 10 down, an
      // eleventh gets no entry, so its later moves and its end are skipped too.
      if (it != m_active.end() || m_active.size() >= kMaxTouches) continue;
      Touch* t = new Touch;
      t->setTouchInfo(ids[i], xs[i], ys[i]);
      // The map takes over the creation reference; the set adds its own.
      m_active[ids[i]] = t;
      set.add(t);
      continue;
    }
    if (it == m_active.end()) continue;  // a finger we never saw go down
    Touch* t = it->second;
    t->setTouchInfo(ids[i], xs[i], ys[i]);
    set.add(t);
    if (kind != kTouchMoved) {
      m_active.erase(it);
      t->release();  // the set keeps it for this last event
    }
  }
  touches(&set, kind);
}

void TouchDispatcher::handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]) {
  handleUpdates(n, ids, xs, ys, kTouchBegan);
}
void TouchDispatcher::handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]) {
  handleUpdates(n, ids, xs, ys, kTouchMoved);
}
void TouchDispatcher::handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]) {
  handleUpdates(n, ids, xs, ys, kTouchEnded);
}
void TouchDispatcher::handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]) {
  handleUpdates(n, ids, xs, ys, kTouchCancelled);
}

void TouchDispatcher::resetTouches() {
  // Delegates hear nothing. Later moves or ends of these fingers find no entry in m_active and are
  // skipped until the finger goes down again.
  for (auto& kv : m_active) kv.second->release();
  m_active.clear();
  for (auto& h : m_targeted) h->claimed.clear();
}

}  // namespace eng
