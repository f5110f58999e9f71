/*
 * Checks who hears a posted notification: observers matched by name and sender, and a script
 * handler that hears every name. Each test builds its own centre and does not use a shared one, so
 * no observers carry over. Listeners append to a journal when called, and its order and length
 * show who was reached.
 */
#include <gtest/gtest.h>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/NotificationCenter.h"

using namespace eng;
using Calls = std::vector<std::string>;

namespace {

class NotificationCenterTest : public enginetest::EngineTest {};

struct Listener : Object {
  Calls* journal;
  std::string name;
  NotificationCenter* center = nullptr;
  Listener(Calls* j, std::string n) : journal(j), name(std::move(n)) {}
  // The suffix shows whether the post carried an object; a post without one leaves the bare name.
  void heard(Object* o) { journal->push_back(name + (o ? " with object" : "")); }
};

TEST_F(NotificationCenterTest, ObserversHearTheirNameAndSender) {
  NotificationCenter center;
  Calls journal;
  Listener any(&journal, "any");
  Listener picky(&journal, "picky");
  Object sender;
  center.addObserver(&any, method(&Listener::heard), "ping", nullptr);
  center.addObserver(&any, method(&Listener::heard), "ping", nullptr);  // once only
  // A null sender, as above, accepts every post of that name. This observer hears only posts that
  // carry this very object, so the first ping passes it by.
  center.addObserver(&picky, method(&Listener::heard), "ping", &sender);
  center.postNotification("ping");
  center.postNotification("ping", &sender);
  center.postNotification("other");
  EXPECT_EQ(journal, (Calls{"any", "any with object", "picky with object"}));
  center.removeObserver(&any, "ping");
  journal.clear();
  center.postNotification("ping", &sender);
  EXPECT_EQ(journal, (Calls{"picky with object"}));
  // Returns how many registrations were removed, here the one left.
  EXPECT_EQ(center.removeAllObservers(&picky), 1);
}

TEST_F(NotificationCenterTest, RemovalDuringAPostIsSafe) {
  // first removes itself and second before second's turn; a late joiner waits for the next.
  NotificationCenter center;
  Calls journal;
  struct First : Listener {
    using Listener::Listener;
    Listener* other;
    Listener* late;
    // Changes the list of observers while the centre is still working through it.
    void go(Object*) {
      journal->push_back("first");
      center->removeAllObservers(this);
      center->removeAllObservers(other);
      center->addObserver(late, method(&Listener::heard), "go", nullptr);
    }
  } first(&journal, "first");
  Listener second(&journal, "second");
  Listener late(&journal, "late");
  first.center = &center;
  first.other = &second;
  first.late = &late;
  // Registered first so that it runs before second and can remove it in time.
  center.addObserver(&first, method(&First::go), "go", nullptr);
  center.addObserver(&second, method(&Listener::heard), "go", nullptr);
  center.postNotification("go");
  EXPECT_EQ(journal, (Calls{"first"}));
  // Both removals last, so only the late joiner hears this post.
  center.postNotification("go");
  EXPECT_EQ(journal, (Calls{"first", "late"}));
}

TEST_F(NotificationCenterTest, TheScriptHandlerHearsEveryName) {
  auto* script = zortest::RecordingScriptEngine::install();
  NotificationCenter center;
  center.registerScriptHandler(8);
  center.postNotification("a");
  center.postNotification("b");
  // A centre keeps one script handler: registering 9 hands 8 to the script engine for removal.
  center.registerScriptHandler(9);
  EXPECT_EQ(script->lines, (Calls{"notification a", "notification b"}));
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{8}));
  center.unregisterScriptHandler();
}

}  // namespace
