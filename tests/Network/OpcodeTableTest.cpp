/*
 * Checks how OpcodeTable maps opcode numbers to names once Init has filled it, and that a repeated
 * Init leaves the number of entries unchanged.
 */
#include <gtest/gtest.h>
#include "Network/OpcodeTable.h"

namespace {

TEST(OpcodeTable, NamesAfterInit) {
  OpcodeTable::Init();
  struct Case {
    int opcode;
    const char* name;
  } cases[] = {
      {1, "CMD_W2W_SYSTEM_ONTIMER"},        {5, "CMD_C2A2C_CREATE_GUEST_ACCOUNT"},
      {12, "CMD_C2A2W2A2C_QUERY_LOGIN_WORLDSERVER"}, {147, "CMD_C2W2C_REQUEST_INVITE_BUSINESSMAN"},
      {1111, "CMD_C2A2C_TEST"},             {1112, "CMD_MSG_ENUM_END"},
      {0, nullptr},                         {148, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = OpcodeTable::GetOpcodeString(c.opcode);
    // A null name in the table stands for an opcode without an entry, such as 148 in the gap after
    // 147.
    if (c.name) EXPECT_STREQ(got, c.name) << c.opcode;
    else EXPECT_EQ(got, nullptr) << c.opcode;
  }
}

TEST(OpcodeTable, HoldsOneNamePerKeyAcrossRepeatedInits) {
  OpcodeTable::Init();
  EXPECT_EQ(OpcodeTable::size(), 149u);
  OpcodeTable::Init();
  EXPECT_EQ(OpcodeTable::size(), 149u);
}

}  // namespace
