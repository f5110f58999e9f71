/*
 * Checks that JsonDictionary turns text into a JSON value and back. The constructor and Parse read
 * text, a failure leaves the value null, and Save writes a file that must parse back to an equal
 * value.
 */
#include <gtest/gtest.h>
#include <string>
#include "fixtures/TempDir.h"
#include "support/FileSystem.h"
#include "support/JsonDictionary.h"

namespace {

TEST(JsonDictionary, ParsesATextAndIgnoresComments) {
  JsonDictionary d("// a screen\n{\"name\": \"Main\", \"controls\": [1, 2, 3], \"size\": {\"w\": 480}}");
  ASSERT_TRUE(d.isObject());
  EXPECT_EQ(d["name"].asString(), "Main");
  EXPECT_EQ(d["controls"].size(), 3u);
  EXPECT_EQ(d["size"]["w"].asInt(), 480);
}

TEST(JsonDictionary, NothingToParseOrAParseErrorGivesNull) {
  const char* texts[] = {nullptr, "", "{\"a\": [1, 2", "{\"a\" 1}", "not json"};
  // The null pointer is replaced in the message because it can't be printed as a C string.
  for (const char* text : texts) EXPECT_TRUE(JsonDictionary(text).isNull()) << (text ? text : "(null)");
  std::string deep(5000, '[');
  EXPECT_TRUE(JsonDictionary(deep.c_str()).isNull()) << "deep nesting is refused, not recursed into";
}

TEST(JsonDictionary, ParseReadsOnlyTheGivenBytesAndKeepsCommentsWhenAsked) {
  const std::string bytes = "// note\n{\"a\": 1}";
  const std::string padded = bytes + " trailing junk";
  struct Case {
    bool keepComments;
    bool commented;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    JsonDictionary d;
    // A successful Parse must clear what an earlier call left in the error text.
    std::string errors = "stale";
    ASSERT_TRUE(d.Parse(padded.data(), bytes.size(), c.keepComments, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(d["a"].asInt(), 1);
    EXPECT_EQ(d.hasComment(Json::commentBefore), c.commented) << c.keepComments;
  }
  JsonDictionary d("{\"keep\": 1}");
  std::string errors;
  EXPECT_FALSE(d.Parse(bytes.data(), bytes.size() - 1, true, errors)) << "the closing brace is past the length";
  // The failed parse also drops the earlier {"keep": 1}, so callers can't go on using the old
  // value.
  EXPECT_TRUE(d.isNull());
  EXPECT_NE(errors, "");
}

TEST(JsonDictionary, SaveWritesTheValueAndReportsFailure) {
  zortest::TempDir dir;
  // The three escaped bytes are one UTF-8 character, which has to survive the round trip.
  JsonDictionary d("{\"name\": \"\xE5\xBC\xA0\", \"level\": 3}");
  ASSERT_TRUE(d.Save(dir.file("out.json").c_str()));
  JsonDictionary back(zortest::readFile(dir.file("out.json")).c_str());
  EXPECT_EQ(back, d);
  EXPECT_FALSE(d.Save(dir.file("missing/out.json").c_str()));
  // This path opens without trouble, so the failure appears only once bytes are written out.
  EXPECT_FALSE(d.Save("/dev/full"));
  EXPECT_FALSE(d.Save(nullptr));
}

}  // namespace
