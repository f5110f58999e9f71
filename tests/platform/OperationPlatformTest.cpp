#include <gtest/gtest.h>
#include <vector>
#include "platform/android/OperationPlatform.h"

namespace {

TEST(OperationPlatform, TypeIsTheThirdPartyAndroidChannel) { EXPECT_EQ(OperationPlatform::type(), 5); }

TEST(OperationPlatform, VersionBytes) {
  struct Case {
    const char* version;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"1.2.3", {1, 2, 3}},     {"1.0.5", {1, 0, 5}},   {"2.13", {2}},
      {"3", {}},                {"", {}},               {"1.2.300", {1, 2, 44}},
      {"1.2.3.4", {1, 2, 3}},   {"1..7", {1, 0, 7}},    {"x.2.3b", {0, 2, 3}},
      {"1.2.99999999999999999999", {1, 2, 0xFF}},
  };
  for (const Case& c : cases) {
    OperationPlatform::SetVersion(c.version);
    std::vector<uint8_t> bytes{9, 9};
    OperationPlatform::GetVersion(bytes);
    EXPECT_EQ(bytes, c.bytes) << c.version;
  }
}

TEST(OperationPlatform, KeepsVersionAndIdentifierTexts) {
  OperationPlatform::SetVersion("4.5.6");
  OperationPlatform::SetIdentifier("00:11:22");
  EXPECT_EQ(OperationPlatform::GetVersion(), "4.5.6");
  EXPECT_EQ(OperationPlatform::GetIdentifier(), "00:11:22");
  OperationPlatform::SetIdentifier(nullptr);
  EXPECT_EQ(OperationPlatform::GetIdentifier(), "");
}

}  // namespace
