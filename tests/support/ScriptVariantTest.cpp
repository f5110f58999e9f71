/*
 * Checks ScriptVariant, a tagged value whose copies share one reference-counted record. The tests
 * follow a value from constructor to tag to getter, then the sharing and detaching of records, the
 * reuse of dropped records, and the retain counts of held objects and arrays. Reading with the
 * wrong getter raises an assertion box, which assertionsDuring collects from a list shared by the
 * process. The last tests cover create, which packs several arguments into an array of variants.
 * Objects made by the engine's create functions wait in the release pool until it is drained.
 */
#include "support/ScriptVariant.h"
#include <gtest/gtest.h>
#include <cstring>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>
#include "engine/MessageBox.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"

namespace {

using T = ScriptVariantType;

// Counts live instances, so that a test can see when the last reference is gone. The counter is
// shared by the tests: an object leaked in one of them makes a later check for 0 fail.
struct Tracked : eng::Object {
  static int alive;
  Tracked() { ++alive; }
  ~Tracked() override { --alive; }
};
int Tracked::alive = 0;

enum Colour { Red, Green, Blue };
// B does not fit a signed 8-bit value, so a read through the wrong signedness would give -56
// instead of 200.
enum class Mode : uint8_t { A = 1, B = 200 };

// The assertion boxes raised while running f, as "function:<name> line:<n>" tails.
template <class F>
std::vector<std::string> assertionsDuring(F f) {
  // The box list outlives a single call, so boxes from earlier code must go first or they would be
  // counted as raised by f.
  eng::clearMessageBoxes();
  f();
  std::vector<std::string> out;
  for (const auto& box : eng::shownMessageBoxes()) {
    EXPECT_EQ(box.title, "Assert error");
    // The search includes the leading space and at + 1 skips it. A box without the marker is kept
    // whole, so a comparison fails showing its full text.
    auto at = box.text.find(" function:");
    out.push_back(at == std::string::npos ? box.text : box.text.substr(at + 1));
  }
  return out;
}

// Lists the tags of a packed array in order. The cast is valid because create wraps its arguments
// in ScriptVariant elements; an array holding other objects must not be passed. A variant that is
// not an array gives an empty list.
std::vector<T> elementTags(const ScriptVariant& packed) {
  std::vector<T> tags;
  eng::Array* array = packed.getArray();
  if (!array) return tags;
  for (eng::Object* o : *array) tags.push_back(static_cast<ScriptVariant*>(o)->getType());
  return tags;
}

TEST(ScriptVariant, ValueTypesMapToTheirTags) {
  struct Row {
    const char* name;
    ScriptVariant v;
    T tag;
  };
  // A writable array decays to char*, which exercises that type apart from const char*.
  char text[] = "mutable";
  int64_t i64 = INT64_MIN;
  uint64_t u64 = UINT64_MAX;
  // long and long long both get the tag Int64, whichever of them int64_t is on the platform. The
  // tag Long is not reached from a constructor here but through setLong, in a later test. Both
  // enum kinds are stored as Int, whatever their underlying type.
  const Row rows[] = {
      {"bool", ScriptVariant(true), T::Bool},
      {"char", ScriptVariant('x'), T::Char},
      {"int", ScriptVariant(-7), T::Int},
      {"short", ScriptVariant(short(-1)), T::Short},
      {"int64_t", ScriptVariant(i64), T::Int64},
      {"long long", ScriptVariant(1LL), T::Int64},
      {"long", ScriptVariant(1L), T::Int64},
      {"unsigned char", ScriptVariant(uint8_t(250)), T::Uint8},
      {"unsigned short", ScriptVariant(uint16_t(65535)), T::Uint16},
      {"unsigned int", ScriptVariant(4000000000u), T::Uint32},
      {"uint64_t", ScriptVariant(u64), T::Uint64},
      {"unsigned long long", ScriptVariant(1ULL), T::Uint64},
      {"double", ScriptVariant(0.25), T::Double},
      {"float", ScriptVariant(0.5f), T::Float},
      {"const char*", ScriptVariant("abc"), T::String},
      {"char*", ScriptVariant(text), T::String},
      {"std::string", ScriptVariant(std::string("abc")), T::String},
      {"enum", ScriptVariant(Blue), T::Int},
      {"enum class", ScriptVariant(Mode::B), T::Int},
  };
  for (const Row& r : rows) EXPECT_EQ(r.v.getType(), r.tag) << r.name;
}

TEST(ScriptVariant, ValuesReadBackThroughTheirGetters) {
  auto asserts = assertionsDuring([] {
    // The char comes back as an unsigned value: 255, where a sign-extended read would give -1.
    EXPECT_EQ(ScriptVariant(char(0xFF)).getChar(), 255);
    EXPECT_EQ(ScriptVariant(short(-1)).getShort(), -1);
    EXPECT_EQ(ScriptVariant(int64_t(INT64_MIN)).getInt64(), INT64_MIN);
    EXPECT_EQ(ScriptVariant(uint64_t(UINT64_MAX)).getUint64(), UINT64_MAX);
    EXPECT_EQ(ScriptVariant(uint8_t(250)).getUint8(), 250);
    EXPECT_EQ(ScriptVariant(uint16_t(65535)).getUint16(), 65535);
    EXPECT_EQ(ScriptVariant(4000000000u).getUint32(), 4000000000u);
    EXPECT_EQ(ScriptVariant(INT_MIN).getInt(), INT_MIN);
    EXPECT_EQ(ScriptVariant(Mode::B).getInt(), 200);
    EXPECT_DOUBLE_EQ(ScriptVariant(0.1).getDouble(), 0.1);
    EXPECT_FLOAT_EQ(ScriptVariant(0.1f).getFloat(), 0.1f);
    EXPECT_TRUE(ScriptVariant(true).getBool());
    EXPECT_FALSE(ScriptVariant(false).getBool());
    // The text has three bytes with a NUL in the middle. EXPECT_STREQ compares up to the first
    // NUL, so this checks the part before it.
    EXPECT_STREQ(ScriptVariant(std::string("a\0b", 3)).getString(), "a");

    // Conversions are the getters.
    EXPECT_EQ(static_cast<int>(ScriptVariant(42)), 42);
    EXPECT_EQ(static_cast<unsigned short>(ScriptVariant(uint16_t(9))), 9);
    EXPECT_EQ(static_cast<unsigned int>(ScriptVariant(7u)), 7u);
    EXPECT_EQ(static_cast<unsigned long long>(ScriptVariant(uint64_t(1) << 40)), uint64_t(1) << 40);
    EXPECT_EQ(static_cast<char>(ScriptVariant('q')), 'q');
    EXPECT_TRUE(static_cast<bool>(ScriptVariant(true)));
    EXPECT_STREQ(static_cast<const char*>(ScriptVariant("hi")), "hi");
  });
  EXPECT_TRUE(asserts.empty());
}

TEST(ScriptVariant, LongKeepsThirtyTwoBits) {
  ScriptVariant v;
  // Bit 32 is dropped and the low half, 0x80000001, is sign-extended on reading, which gives
  // -2147483647. The literal needs a 64-bit long.
  v.setLong(0x1'8000'0001L);
  EXPECT_EQ(v.getType(), T::Long);
  EXPECT_EQ(v.getLong(), static_cast<long>(INT32_MIN + 1));
}

TEST(ScriptVariant, CopiesShareUntilOneIsSet) {
  ScriptVariant a(5);
  ScriptVariant b(a);
  EXPECT_EQ(a.constData(), b.constData());
  EXPECT_EQ(a.constData()->refCount, 2);
  // Setting a value gives b a record of its own instead of writing into the shared one, so a keeps
  // 5 and its count falls from 2 to 1.
  b.setInt(6);
  EXPECT_EQ(a.getInt(), 5);
  EXPECT_EQ(b.getInt(), 6);
  EXPECT_EQ(a.constData()->refCount, 1);

  ScriptVariant c;
  c = a;
  c = c;  // self-assignment keeps the share
  EXPECT_EQ(a.constData()->refCount, 2);
  // Taking over an empty variant gives up the share, so a is again the sole owner.
  c.setVariant(ScriptVariant());
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ(a.constData()->refCount, 1);
}

TEST(ScriptVariant, NameIsSharedAndNeedsARecord) {
  ScriptVariant a("x");
  ScriptVariant b(a);
  // Unlike a value, a name is written into the shared record without detaching, so b sees it as
  // well.
  a.setName("field");
  EXPECT_EQ(b.constData()->name, "field");

  ScriptVariant empty;
  // An empty variant has no record to hold a name, so the call asserts and changes nothing. The
  // expected text includes the position of the assertion and has to follow it when that moves.
  EXPECT_EQ(assertionsDuring([&] { empty.setName("n"); }), std::vector<std::string>{"function:setName line:316"});
  EXPECT_TRUE(empty.isNull());
}

// Dropped records are reused: a new value starts with nothing of an earlier one.
TEST(ScriptVariant, ANewValueCarriesNothingOfADroppedOne) {
  for (int round = 0; round < 3; ++round) {
    {
      // This number is 0x011F71FB04CB and fills six bytes of the slot, so leftovers would show
      // above a later two-byte value. Both variants die at the closing brace, which frees their
      // records for the next one.
      ScriptVariant old(1234567890123ll);
      old.setName("stale");
      ScriptVariant text("gone");
      text.setName("stale");
    }
    ScriptVariant fresh(true);
    EXPECT_EQ(fresh.constData()->name, "") << round;
    EXPECT_EQ(fresh.constData()->refCount, 1);
    fresh.setShort(7);
    unsigned char slot[8];
    // The raw slot is read because getShort would look at the low two bytes and miss stale ones
    // above them.
    std::memcpy(slot, fresh.constData()->value, sizeof slot);
    EXPECT_EQ(slot[2] | slot[3] | slot[4] | slot[5] | slot[6] | slot[7], 0) << round;  // nothing left above the short
  }
}

TEST(ScriptVariant, EmptyVariant) {
  ScriptVariant v;
  EXPECT_EQ(v.getType(), T::Invalid);
  EXPECT_TRUE(v.isNull());
  v.clear();
  v.clear();
  EXPECT_TRUE(v.isNull());
  // The getters still return a neutral value, 0, "" or null, and raise one box per call.
  auto asserts = assertionsDuring([&] {
    EXPECT_EQ(v.getInt(), 0);
    EXPECT_STREQ(v.getString(), "");
    EXPECT_EQ(v.getObject(), nullptr);
  });
  EXPECT_EQ(asserts.size(), 3u);
}

TEST(ScriptVariant, WrongTagAssertsWithGetterAndLine) {
  struct Row {
    ScriptVariant v;
    void (*read)(const ScriptVariant&);
    const char* expected;
  };
  // The variants hold an int, except where getInt is under test, which needs another tag to fail.
  // The last two rows show that a conversion operator reports the getter it goes through. The
  // lambdas capture nothing, so they convert to the plain function pointer in Row.
  const Row rows[] = {
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getBool(); }, "function:getBool line:115"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getChar(); }, "function:getChar line:120"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getShort(); }, "function:getShort line:126"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getInt64(); }, "function:getInt64 line:132"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getUint8(); }, "function:getUint8 line:138"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getUint16(); }, "function:getUint16 line:143"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getUint32(); }, "function:getUint32 line:149"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getUint64(); }, "function:getUint64 line:155"},
      {ScriptVariant(1u), [](const ScriptVariant& v) { v.getInt(); }, "function:getInt line:160"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getDouble(); }, "function:getDouble line:165"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getLong(); }, "function:getLong line:170"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getFloat(); }, "function:getFloat line:175"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getString(); }, "function:getString line:180"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getObject(); }, "function:getObject line:185"},
      {ScriptVariant(1), [](const ScriptVariant& v) { v.getArray(); }, "function:getArray line:190"},
      {ScriptVariant(int64_t(1)), [](const ScriptVariant& v) { (void)static_cast<int>(v); }, "function:getInt line:160"},
      {ScriptVariant(1), [](const ScriptVariant& v) { (void)static_cast<const char*>(v); }, "function:getString line:180"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(assertionsDuring([&] { r.read(r.v); }), std::vector<std::string>{r.expected}) << r.expected;
}

TEST(ScriptVariant, WrongTagReadsTheSlotButNeverMakesAPointer) {
  // Numeric getters assert on a wrong tag but still reinterpret the stored bits: short -2 is FFFE,
  // read as 65534. The returned list of boxes is not needed here; another test checks it.
  assertionsDuring([] {
    EXPECT_EQ(ScriptVariant(0xFFFFFFFFu).getInt(), -1);  // the same 32 bits
    EXPECT_EQ(ScriptVariant(short(-2)).getUint16(), 0xFFFE);
  });
  // A number that looks like an address must not come back as a text, object or array.
  static char bait[] = "not yours";
  // The slot now holds a real address under a number's tag. Pointer getters must go by the tag and
  // return "" or null, or the caller would follow the number.
  ScriptVariant number(static_cast<int64_t>(reinterpret_cast<intptr_t>(bait)));
  assertionsDuring([&] {
    EXPECT_STREQ(number.getString(), "");
    EXPECT_EQ(number.getObject(), nullptr);
    EXPECT_EQ(number.getArray(), nullptr);
  });
  // An object is not an array, nor the other way round.
  auto* array = eng::Array::create();
  assertionsDuring([&] {
    // The cast selects the eng::Object* constructor, so the same array is tagged Object here and
    // Array in the next check. The tag decides, not the object's real type.
    EXPECT_EQ(ScriptVariant(static_cast<eng::Object*>(array)).getArray(), nullptr);
    EXPECT_EQ(ScriptVariant(array).getObject(), nullptr);
  });
  eng::ReleasePool::current().drain();
}

TEST(ScriptVariant, LastShareReleasesWhatTheRecordHolds) {
  auto* object = new Tracked;
  auto* array = new eng::Array;
  {
    ScriptVariant o(object);
    ScriptVariant copy(o);
    ScriptVariant a(array);
    EXPECT_EQ(o.getType(), T::Object);
    EXPECT_EQ(o.getObject(), object);
    EXPECT_EQ(a.getType(), T::Array);
    EXPECT_EQ(a.getArray(), array);
    // new gives a count of 1 and the record adds 1. Copying the variant shares the record and
    // leaves the object's count alone, so clearing o changes nothing while copy still holds the
    // record.
    EXPECT_EQ(object->retainCount(), 2u);  // one for the shared record
    o.clear();
    EXPECT_EQ(object->retainCount(), 2u);
    copy.setObject(object);  // re-setting the same object keeps it alive
    EXPECT_EQ(object->retainCount(), 2u);
  }
  EXPECT_EQ(object->retainCount(), 1u);
  EXPECT_EQ(array->retainCount(), 1u);
  object->release();
  array->release();
  EXPECT_EQ(Tracked::alive, 0);

  // The record may hold the last reference of the object it is set to again.
  ScriptVariant only(new Tracked);
  eng::Object* held = only.getObject();
  held->release();  // now only the record keeps it
  // The record holds the sole reference now, so setObject has to retain the new object before it
  // releases the old one. The other order would destroy held before storing it.
  only.setObject(held);
  EXPECT_EQ(held->retainCount(), 1u);
  only.clear();
  EXPECT_EQ(Tracked::alive, 0);

  // A null object is still a value: the tag is Object, not Invalid.
  ScriptVariant nothing(static_cast<eng::Object*>(nullptr));
  EXPECT_EQ(nothing.getType(), T::Object);
  EXPECT_EQ(nothing.getObject(), nullptr);
}

TEST(ScriptVariant, SettingAStringFromItsOwnText) {
  ScriptVariant v("kept");
  // The argument points into the variant's own text, so it must be copied before the old text is
  // given up.
  v.setString(v.getString());
  EXPECT_STREQ(v.getString(), "kept");
}

// Texts short enough to sit in the record and those that need their own block, around the
// edge between them: copies share the text, a record that dies takes its text along, and a
// text set from the variant's own survives its record being freed (kept records full).
TEST(ScriptVariant, TextsOfEveryLengthOutliveTheirRecord) {
  const std::string cases[] = {"", "a", std::string(15, 's'), std::string(16, 'l'), std::string(300, 'x')};
  for (const std::string& text : cases) {
    ScriptVariant v(text);
    ScriptVariant copy(v);
    EXPECT_EQ(copy.getString(), v.getString()) << text.size();
    {
      std::vector<ScriptVariant> many(100, ScriptVariant(1));
      // The 100 copies start on one shared record. Setting them one by one gives them records of
      // their own, so that many die together at the end of the block.
      for (ScriptVariant& m : many) m.setInt(2);  // 100 records dropped at once: the kept ones fill up
    }
    // With copy gone, v alone owns its record, and the next line drops that record while its
    // argument still points to the text inside.
    copy.clear();
    v.setString(v.getString());
    EXPECT_EQ(std::string(v.getString()), text);
    // other now shares the text, so the change to v must leave it as it was.
    ScriptVariant other(v);
    v.setString("changed");
    EXPECT_EQ(std::string(other.getString()), text);
    EXPECT_STREQ(v.getString(), "changed");
  }
}

TEST(ScriptVariantCreate, OneArgumentIsAPlainVariant) {
  EXPECT_EQ(ScriptVariant::create<unsigned short>(7).getType(), T::Uint16);
  EXPECT_EQ(ScriptVariant::create<bool>(true).getType(), T::Bool);
  EXPECT_EQ(ScriptVariant::create<const char*>("x").getType(), T::String);
  auto* node = new Tracked;
  // The temporary variant ends with the statement and takes its reference along, so the single
  // release below destroys node.
  EXPECT_EQ(ScriptVariant::create<Tracked*>(node).getType(), T::Object);
  eng::Array* list = eng::Array::create();
  EXPECT_EQ(ScriptVariant::create<eng::Array*>(list).getType(), T::Array);
  node->release();
  eng::ReleasePool::current().drain();
  EXPECT_TRUE(ScriptVariant::create<>().isNull());
}

TEST(ScriptVariantCreate, SeveralArgumentsBecomeAnArrayInOrder) {
  auto* node = new Tracked;
  auto* inner = new ScriptVariant(3);
  auto* str = eng::StringObject::create("s");
  struct Row {
    const char* name;
    ScriptVariant packed;
    std::vector<T> tags;
  };
  // The template arguments fix the types, so a literal such as 1 gets the tag of uint8_t and not
  // of int. A ScriptVariant pointer is packed as an object, not unpacked into its value.
  const Row rows[] = {
      {"uint8, uint64", ScriptVariant::create<uint8_t, uint64_t>(1, 2), {T::Uint8, T::Uint64}},
      {"uint16, int, uint32, uint32, text",
       ScriptVariant::create<uint16_t, int, uint32_t, uint32_t, const char*>(1, -2, 3, 4, "t"),
       {T::Uint16, T::Int, T::Uint32, T::Uint32, T::String}},
      {"uint8, uint32, uint16, uint32, uint32, bool",
       ScriptVariant::create<uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, bool>(1, 2, 3, 4, 5, true),
       {T::Uint8, T::Uint32, T::Uint16, T::Uint32, T::Uint32, T::Bool}},
      {"enum, text, text, uint64",
       ScriptVariant::create<Colour, std::string, char*, unsigned long long>(Green, "a", nullptr, 9),
       {T::Int, T::String, T::String, T::Uint64}},
      {"text, text, string object",
       ScriptVariant::create<const char*, const char*, eng::StringObject*>("k", "v", str),
       {T::String, T::String, T::Object}},
      {"object, float, float", ScriptVariant::create<Tracked*, float, float>(node, 1.f, 2.f),
       {T::Object, T::Float, T::Float}},
      {"variant pointer", ScriptVariant::create<ScriptVariant*, ScriptVariant*>(inner, inner),
       {T::Object, T::Object}},
      {"enum class, int", ScriptVariant::create<Mode, int>(Mode::A, 1), {T::Int, T::Int}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.packed.getType(), T::Array) << r.name;
    EXPECT_EQ(elementTags(r.packed), r.tags) << r.name;
  }
  // This is the null char* of the fourth row: it becomes an empty text and keeps the tag String.
  EXPECT_STREQ(static_cast<ScriptVariant*>(rows[3].packed.getArray()->objectAtIndex(2))->getString(), "");
  // The rows still hold references to these objects, so giving up the test's own ones here does
  // not destroy them yet.
  inner->release();
  node->release();
  eng::ReleasePool::current().drain();
}

TEST(ScriptVariantCreate, PackedVariantOwnsArrayAfterTheFrame) {
  auto& pool = eng::ReleasePool::current();
  // Empties the pool first, so that the pending count below covers nothing but what create adds.
  pool.drain();
  auto* node = new Tracked;
  {
    ScriptVariant packed = ScriptVariant::create<uint8_t, Tracked*>(6, node);
    eng::Array* array = packed.getArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(pool.pendingCount(), 3u);  // two elements and the array
    // Draining stands for the end of a frame. Afterwards the packed variant alone holds the array,
    // and the array alone holds its elements. node has two references, the test's and that of its
    // element, and loses the second when packed goes out of scope.
    pool.drain();
    EXPECT_EQ(array->retainCount(), 1u);
    EXPECT_EQ(array->count(), 2u);
    auto* first = static_cast<ScriptVariant*>(array->objectAtIndex(0));
    EXPECT_EQ(first->getUint8(), 6);
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(node->retainCount(), 2u);
  }
  EXPECT_EQ(node->retainCount(), 1u);
  node->release();
  EXPECT_EQ(Tracked::alive, 0);
}

}  // namespace
