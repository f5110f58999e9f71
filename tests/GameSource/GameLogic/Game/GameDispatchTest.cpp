// The session object itself: what create() hands back and the reference rule of PostMethod.
#include <gtest/gtest.h>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "engine/ReleasePool.h"

namespace {

TEST(GameDispatch, CreateHandsBackTheOnlyReference) {
  CGameLogic* logic = CGameLogic::create();
  ASSERT_NE(logic, nullptr);
  eng::ReleasePool::current().drain();
  EXPECT_EQ(logic->retainCount(), 1u);
  EXPECT_EQ(logic->getType(), Login_Game);
  logic->release();
}

// PostMethod consumes one reference of the list, whether a sender matched, what kind of sender
// it was, or no name matched at all.
TEST(GameDispatch, PostMethodReleasesTheListOnce) {
  CGameLogic* logic = CGameLogic::create();
  for (const char* name : {"PostMethod_NoSuchRequest", "PostMethod_SyncDailyTask",
                           "PostMethod_QueryItemDetails", "PostMethod_DeleteEmail"}) {
    LogicVariant* list = LogicVariant::createArray();
    list->addVariantWithInt(1);
    list->retain();
    unsigned before = list->retainCount();
    logic->PostMethod(name, list);
    EXPECT_EQ(list->retainCount(), before - 1) << name;
    eng::ReleasePool::current().drain();
  }
  logic->PostMethod("PostMethod_NoSuchRequest", nullptr);
  logic->PostMethod(nullptr, nullptr);
  logic->release();
}

}  // namespace
