/*
 * Checks reference counting by watching a tally of live objects. Counted raises the static tally
 * in both constructors and lowers it in its destructor, so a test sees when the last reference
 * goes. The tests share that tally and compare it with absolute numbers, so each has to leave it
 * at zero for the next.
 */
#include <gtest/gtest.h>
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"

namespace {

struct Counted : eng::Object {
  static int alive;
  Counted() { ++alive; }
  Counted(const Counted& o) : eng::Object(o) { ++alive; }
  ~Counted() override { --alive; }
};
int Counted::alive = 0;

TEST(EngineObject, AutoreleaseDefersOneReleaseToTheDrain) {
  auto& pool = eng::ReleasePool::current();
  // Empties the pool beforehand, so the later drain has only this test's release to carry out.
  pool.drain();
  auto* o = eng::autoreleased(new Counted);
  o->retain();
  EXPECT_EQ(o->retainCount(), 2u);
  pool.drain();
  EXPECT_EQ(o->retainCount(), 1u);
  EXPECT_EQ(Counted::alive, 1);
  o->release();
  EXPECT_EQ(Counted::alive, 0);
}

TEST(EngineObject, CopyStartsWithItsOwnReference) {
  Counted a;
  a.retain();
  Counted b(a);
  EXPECT_EQ(b.retainCount(), 1u);
  EXPECT_NE(a.objectId(), b.objectId());
  a.release();
}

TEST(EngineContainers, HoldOneReferencePerSlot) {
  auto* item = new Counted;
  {
    auto* arr = new eng::Array;
    arr->addObject(item);
    arr->addObject(item);
    // One reference from new and one for each of the two slots, though both hold the same object.
    EXPECT_EQ(item->retainCount(), 3u);
    arr->removeObjectAtIndex(0);
    EXPECT_EQ(item->retainCount(), 2u);
    arr->release();
  }
  EXPECT_EQ(item->retainCount(), 1u);
  auto* dict = new eng::Dictionary;
  EXPECT_TRUE(dict->setObject(item, "a"));
  EXPECT_FALSE(dict->setObject(item, 3));  // key kind is fixed by the first insertion
  EXPECT_TRUE(dict->setObject(eng::StringObject::create("x"), "a"));  // replaces, releases old
  EXPECT_EQ(item->retainCount(), 1u);
  dict->release();
  item->release();
  eng::ReleasePool::current().drain();
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
