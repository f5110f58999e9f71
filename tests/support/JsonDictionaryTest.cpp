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
  for (const char* text : texts) EXPECT_TRUE(JsonDictionary(text).isNull()) << (text ? text : "(null)");
  std::string deep(5000, '[');
  EXPECT_TRUE(JsonDictionary(deep.c_str()).isNull()) << "deep nesting is refused, not recursed into";
}

TEST(JsonDictionary, SaveWritesTheValueAndReportsFailure) {
  zortest::TempDir dir;
  JsonDictionary d("{\"name\": \"\xE5\xBC\xA0\", \"level\": 3}");
  ASSERT_TRUE(d.Save(dir.file("out.json").c_str()));
  JsonDictionary back(zortest::readFile(dir.file("out.json")).c_str());
  EXPECT_EQ(back, d);
  EXPECT_FALSE(d.Save(dir.file("missing/out.json").c_str()));
  EXPECT_FALSE(d.Save("/dev/full"));
  EXPECT_FALSE(d.Save(nullptr));
}

}  // namespace
