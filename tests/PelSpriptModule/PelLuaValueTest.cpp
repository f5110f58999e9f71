/*
 * Checks that CPelLuaValue behaves as an independent value: copies share neither text nor
 * containers, object values hold one engine reference each, and every tested factory sets its
 * kind. Ownership is measured from outside, through container addresses and the objects' retain
 * counts.
 */
#include <gtest/gtest.h>
#include "PelSpriptModule/PelLuaValue.h"
#include "engine/StringObject.h"

namespace {

TEST(PelLuaValue, CopiesOwnTheirTextAndContainers) {
  CPelLuaValue a = CPelLuaValue::stringValue("first");
  CPelLuaValue b = a;
  b = CPelLuaValue::stringValue("second");
  EXPECT_EQ(a.stringValue(), "first");
  EXPECT_EQ(b.stringValue(), "second");
  EXPECT_EQ(CPelLuaValue::stringValue(nullptr).stringValue(), "");

  CPelLuaValueDict dict;
  dict["k"] = CPelLuaValue::intValue(1);
  CPelLuaValue d = CPelLuaValue::dictValue(dict);
  // Changing the source dictionary afterwards must not reach the value built from it, so both d
  // and its copy still hold 1.
  dict["k"] = CPelLuaValue::intValue(2);
  CPelLuaValue copy = d;
  EXPECT_EQ(d.dictValue().at("k").intValue(), 1);
  EXPECT_EQ(copy.dictValue().at("k").intValue(), 1);
  EXPECT_NE(&copy.dictValue(), &d.dictValue());
  a = a;  // self-assignment keeps the text
  EXPECT_EQ(a.stringValue(), "first");
}

TEST(PelLuaValue, ObjectValuesHoldOneReferenceEach) {
  // A new object starts with one reference, which belongs to the test; anything above 1 belongs to
  // a value.
  auto* first = new eng::StringObject("1");
  auto* second = new eng::StringObject("2");
  {
    CPelLuaValue v = CPelLuaValue::objectValue(first, "eng::Object");
    EXPECT_EQ(first->retainCount(), 2u);
    CPelLuaValue w = v;
    EXPECT_EQ(first->retainCount(), 3u);
    EXPECT_EQ(w.getObjectTypename(), "eng::Object");
    w = CPelLuaValue::objectValue(second, std::string("eng::StringObject"));
    EXPECT_EQ(first->retainCount(), 2u);  // the first object released once
    EXPECT_EQ(second->retainCount(), 2u);
    // A move hands the reference over without another retain, so the count stays 2, and the
    // emptied source turns into a plain Int.
    CPelLuaValue moved = std::move(w);
    EXPECT_EQ(second->retainCount(), 2u);
    EXPECT_EQ(w.getType(), CPelLuaValueTypeInt);
  }
  // Leaving the block destroyed v, w and moved, so only the test's own references remain.
  EXPECT_EQ(first->retainCount(), 1u);
  EXPECT_EQ(second->retainCount(), 1u);
  first->release();
  second->release();
}

TEST(PelLuaValue, FactoriesSetTheirKinds) {
  EXPECT_EQ(CPelLuaValue().getType(), CPelLuaValueTypeInt);
  EXPECT_EQ(CPelLuaValue().intValue(), 0);
  EXPECT_EQ(CPelLuaValue::int64Value(1ll << 50).int64Value(), 1ll << 50);
  EXPECT_EQ(CPelLuaValue::floatValue(0.5f).getType(), CPelLuaValueTypeFloat);
  EXPECT_EQ(CPelLuaValue::booleanValue(true).getType(), CPelLuaValueTypeBoolean);
  EXPECT_EQ(CPelLuaValue::arrayValue({}).getType(), CPelLuaValueTypeArray);
  EXPECT_TRUE(CPelLuaValue::arrayValue({}).arrayValue().empty());
}

}  // namespace
