/*
 * Exercises LogicVariant, a tagged value that can also hold a list, through its factories, adders
 * and readers. Each test makes its variants with a factory, which leaves them to the release pool,
 * and then reads back tag, value, size or reference count. Refused calls do not throw: they put up
 * a message box and leave the value as it was, so the tests look into the global list of shown
 * boxes. That list outlives a test, so the fixture clears it before each one and drains the pool
 * afterwards.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "GameSource/GameLogic/LogicVariant.h"
#include "engine/MessageBox.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"

namespace {

// Looks for the failed check by function and source line inside the box text, so other wording
// around them does not matter. The numbers the tests pass in must match the text of the shown
// messages.
bool assertedAt(const char* function, int line) {
  const std::string where = std::string("function:") + function + " line:" + std::to_string(line);
  for (const auto& box : eng::shownMessageBoxes()) {
    if (box.text.find(where) != std::string::npos) return true;
  }
  return false;
}

class LogicVariantTest : public ::testing::Test {
protected:
  // Boxes left by an earlier test would satisfy assertedAt or break the checks for an empty list.
  void SetUp() override { eng::clearMessageBoxes(); }
  void TearDown() override { eng::ReleasePool::current().drain(); }
};

TEST_F(LogicVariantTest, FactoriesGiveTheirTags) {
  // Both are captured by reference in the table's lambdas, so they must stay in scope until the
  // loop has called them.
  eng::Object* object = eng::StringObject::create("o");
  eng::Array* array = eng::Array::create();
  const struct {
    const char* name;
    std::function<LogicVariant*()> make;
    int tag;
  } cases[] = {
      {"createWithBool", [] { return LogicVariant::createWithBool(true); }, 1},
      {"createWithChar", [] { return LogicVariant::createWithChar('a'); }, 2},
      {"createWithShort", [] { return LogicVariant::createWithShort(-2); }, 4},
      {"createWithInt", [] { return LogicVariant::createWithInt(3); }, 3},
      {"createWithInt64", [] { return LogicVariant::createWithInt64(1ll << 40); }, 5},
      {"createWithUint8", [] { return LogicVariant::createWithUint8(250); }, 6},
      {"createWithUint16", [] { return LogicVariant::createWithUint16(60000); }, 7},
      {"createWithUint32", [] { return LogicVariant::createWithUint32(4000000000u); }, 8},
      {"createWithUint64", [] { return LogicVariant::createWithUint64(1ull << 63); }, 9},
      {"createWithDouble", [] { return LogicVariant::createWithDouble(0.25); }, 11},
      {"createWithFloat", [] { return LogicVariant::createWithFloat(0.5f); }, 12},
      {"createWithString", [] { return LogicVariant::createWithString("s"); }, 13},
      {"createWithObject", [&] { return LogicVariant::createWithObject(object); }, 14},
      {"createWithArray", [&] { return LogicVariant::createWithArray(array); }, 15},
      {"createArray", [] { return LogicVariant::createArray(); }, 15},
  };
  for (const auto& c : cases) {
    LogicVariant* v = c.make();
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(static_cast<int>(v->getType()), c.tag) << c.name;
    EXPECT_EQ(v->retainCount(), 1u) << c.name;  // pending release, nobody else holds it
  }
  // The pool is not drained inside the test, so the variant made in the loop is still alive and
  // still holds its reference.
  EXPECT_EQ(object->retainCount(), 2u);  // the pool and the object variant
  EXPECT_TRUE(eng::shownMessageBoxes().empty());
}

TEST_F(LogicVariantTest, AddersAppendInOrder) {
  LogicVariant* list = LogicVariant::createArray();
  EXPECT_EQ(list->getVariantSize(), 0);
  eng::Object* object = eng::StringObject::create("o");
  list->addVariantWithBool(true);
  // The byte is -1 where char is signed, but getChar gives 255 below, so the value is read back
  // unsigned.
  list->addWithChar(static_cast<char>(0xFF));
  list->addWithShort(-1);
  list->addVariantWithInt(-7);
  // Needs more than 32 bits, so a detour through int would lose it.
  list->addWithInt64(-(1ll << 40));
  list->addWithUint8(200);
  list->addWithUint16(65535);
  list->addWithUint32(4294967295u);
  list->addWithUint64(18446744073709551615ull);
  list->addVariantWithDouble(1.5);
  list->addVariantWithFloat(2.5f);
  list->addVariantWithString("third from last");
  list->addVariantWithObject(object);
  LogicVariant* element = LogicVariant::createWithInt(9);
  list->addVariant(element);
  ASSERT_EQ(list->getVariantSize(), 14);
  EXPECT_TRUE(list->at(0)->getBool());
  EXPECT_EQ(list->at(1)->getChar(), 255);
  EXPECT_EQ(list->at(2)->getShort(), -1);
  EXPECT_EQ(list->at(3)->getInt(), -7);
  EXPECT_EQ(list->at(4)->getInt64(), -(1ll << 40));
  EXPECT_EQ(list->at(5)->getUint8(), 200);
  EXPECT_EQ(list->at(6)->getUint16(), 65535);
  EXPECT_EQ(list->at(7)->getUint32(), 4294967295u);
  EXPECT_EQ(list->at(8)->getUint64(), 18446744073709551615ull);
  EXPECT_EQ(list->at(9)->getDouble(), 1.5);
  EXPECT_EQ(list->at(10)->getFloat(), 2.5f);
  EXPECT_STREQ(list->at(11)->getString(), "third from last");
  EXPECT_EQ(list->at(12)->getObject(), object);
  EXPECT_EQ(list->at(13), element);  // the element itself, one more reference
  // One reference belongs to the pool and one to the list.
  EXPECT_EQ(element->retainCount(), 2u);
  EXPECT_TRUE(eng::shownMessageBoxes().empty());
}

TEST_F(LogicVariantTest, AtOutsideTheListGivesAnEmptyValue) {
  LogicVariant* list = LogicVariant::createArray();
  list->addVariantWithInt(1);
  list->addVariantWithInt(2);
  list->addVariantWithInt(3);
  EXPECT_EQ(list->at(2)->getInt(), 3);
  // With three elements, 3 is the first index past the end and -1 the first before the start.
  for (int index : {3, 100, -1, -100}) {
    // Cleared in each round, or the message of the previous index would pass for this one's.
    eng::clearMessageBoxes();
    LogicVariant* v = list->at(index);
    ASSERT_NE(v, nullptr) << index;
    EXPECT_TRUE(v->isNull()) << index;
    EXPECT_TRUE(assertedAt("at", 282)) << index;
  }
  eng::clearMessageBoxes();
  // A plain int fails the check for being a list, which reports from another place than the range
  // check above. It still gives an empty variant, not a null pointer.
  LogicVariant* single = LogicVariant::createWithInt(5);
  EXPECT_EQ(single->getVariantSize(), 0);
  ASSERT_NE(single->at(0), nullptr);
  EXPECT_TRUE(single->at(0)->isNull());
  EXPECT_TRUE(assertedAt("at", 281));
}

TEST_F(LogicVariantTest, ElementsThatAreNoLogicVariantReadAsEmpty) {
  eng::Array* array = eng::Array::create();
  // The foreign element counts towards the size and is replaced by an empty variant only when
  // read.
  array->addObject(eng::StringObject::create("not a variant"));
  LogicVariant* list = LogicVariant::createWithArray(array);
  ASSERT_EQ(list->getVariantSize(), 1);
  EXPECT_TRUE(list->at(0)->isNull());
}

TEST_F(LogicVariantTest, AddVariantRefusesWhatIsNoList) {
  LogicVariant* single = LogicVariant::createWithInt(5);
  // The typed adder hands over to addVariant, which is why the message names that function.
  single->addVariantWithInt(6);
  EXPECT_TRUE(assertedAt("addVariant", 206));
  EXPECT_EQ(single->getInt(), 5);

  eng::clearMessageBoxes();
  // Tagged as an array but without one behind it: this passes the first check of addVariant and is
  // stopped by a second.
  LogicVariant* noArray = LogicVariant::createWithArray(nullptr);
  noArray->addVariantWithInt(6);
  EXPECT_TRUE(assertedAt("addVariant", 209));
  EXPECT_EQ(noArray->getVariantSize(), 0);

  eng::clearMessageBoxes();
  LogicVariant* list = LogicVariant::createArray();
  list->addVariant(nullptr);
  EXPECT_FALSE(eng::shownMessageBoxes().empty());
  // A list that held itself would keep its own reference count above zero, so the size must stay
  // 0.
  list->addVariant(list);
  EXPECT_EQ(list->getVariantSize(), 0);
}

TEST_F(LogicVariantTest, CreateArrayHoldsTheOnlyReferenceToItsArray) {
  LogicVariant* list = LogicVariant::createArray();
  eng::Array* array = list->getArray();
  ASSERT_NE(array, nullptr);
  // A count of 2 would mean the pool still had a share, and the array's life would no longer hang
  // on the variant alone.
  EXPECT_EQ(array->retainCount(), 1u);
}

TEST_F(LogicVariantTest, SetVariantFromANullSourceChangesNothing) {
  LogicVariant* v = LogicVariant::createWithInt(4);
  v->setVariant(static_cast<const ScriptVariant*>(nullptr));
  // The int survives because the null source is refused before the old value is given up.
  EXPECT_EQ(v->getInt(), 4);
  EXPECT_FALSE(eng::shownMessageBoxes().empty());
  v->setVariant(LogicVariant::createWithString("shared"));
  EXPECT_STREQ(v->getString(), "shared");
}

}  // namespace
