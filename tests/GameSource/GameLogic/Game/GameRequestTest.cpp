// Script requests -> frames on the wire: each row posts one request from Lua through the bound
// PostMethod, over a real connection to the loopback peer, which reports every frame it
// deciphers. Rows also say whether the assertion box shows.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GameSource/GameLogic/Game/GameFamilyCases.h"
#include "GameSource/GameLogic/Game/GameSessionPeer.h"
#include "GameSource/GameLogic/Game/GameTestSupport.h"
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/LogicVariant.h"

using namespace gametest;

namespace {

std::string repeat(char c, size_t n) { return std::string(n, c); }

// The terminating zero is not part of the result, so ChatTarget31 adds its own 00 after the 31
// name bytes.
std::string hexOf(const std::string& s) { return Bytes().raw(s).hex(); }

// The 577-byte mail record: three zero-filled text fields and the item count.
std::string mailRecord(const std::string& to, const std::string& title, const std::string& text,
                       int items) {
  // Bytes::field cuts at the full width and keeps no room for a terminator, so a row about text
  // that is too long must pass it already shortened to what the wire shows: SendMailLongAddressee
  // posts 40 letters but expects 31 and a zero byte. Items are added after the count by the row
  // itself.
  return Bytes().field(to, 32).field(title, 32).field(text, 512).u8(items).hex();
}

// An empty frame list says that nothing may be sent, while {{15, ""}} says that a frame must go
// out with no payload. The last value defaults to false, so a row that leaves it out also checks
// that no box appears. Sending and complaining are separate: GameServerCheckOneArgument sends its
// frame and shows the box, GameServerCheckAccountZero does neither.
std::vector<RequestCase> cases() {
  // 31 characters and a zero just fill a 32-byte field, and 32 are one too many. What happens then
  // depends on the request: CreateRole sends the first 31, ChatMsg sends an empty target, and both
  // show the box.
  std::string name31 = repeat('n', 31), name32 = repeat('n', 32);
  // Numbers go out least significant byte first, and plain values lose what their field cannot
  // hold: 70000 is 0x11170, so 16 bits carry 0x1170, which is 4464 and appears as 7011; 300 is
  // 0x12c, so FreshDailyTask sends 2c where ActiveAward sends 2c010000. The token of
  // GameServerCheck is hex text read as one 64-bit number, so '1A' becomes 1a and seven zero
  // bytes. A fifth argument moves EmailTitleList from opcode 75 to 74 and goes out as the second
  // byte.
  return {
      // entry and roles
      {"GameServerCheck", "PostMethod_GameServerCheck", "args(int(7), str('1A'))",
       {{14, "07000000 1a00000000000000"}}},
      {"GameServerCheckLoginToken", "PostMethod_GameServerCheck",
       "args(int(7), str('0102030405060708'))", {{14, "07000000 0807060504030201"}}},
      {"GameServerCheckAccountZero", "PostMethod_GameServerCheck", "args(int(0), str('1A'))", {}},
      {"GameServerCheckNull", "PostMethod_GameServerCheck", "nil", {}, true},
      {"GameServerCheckOneArgument", "PostMethod_GameServerCheck", "args(int(7))",
       {{14, "07000000 0000000000000000"}}, true},
      {"GameServerRoleListNull", "PostMethod_GameServerRoleList", "nil", {{15, ""}}},
      {"RoleLoginServer", "PostMethod_RoleLoginServer", "args(int(1), int(-2), str('abc'))",
       {{16, "01000000 feffffff 61626300"}}},
      {"RoleLoginServerNull", "PostMethod_RoleLoginServer", "nil", {}},
      {"CreateRole", "PostMethod_CreateRole", "args(str('Zhangsan10'), int(3), int(70000))",
       {{18, Bytes().field("Zhangsan10", 32).u16(3).u16(4464).hex()}}},
      {"CreateRoleLongName", "PostMethod_CreateRole", "args(str('" + name32 + "'), int(1), int(2))",
       {{18, Bytes().field(name31, 32).u16(1).u16(2).hex()}}, true},
      {"CreateHero", "PostMethod_CreateHero", "args(int(9))", {{20, "09000000"}}},
      // buildings and items
      {"QueryEdificeList", "PostMethod_QueryEdificeList", "nil", {{23, ""}}},
      {"ItemSnapshotListIgnoresArguments", "PostMethod_QueryItemSanpInfoList", "args(int(5), int(6))",
       {{30, "ffffffff"}}},
      {"ItemSnapshot", "PostMethod_QueryItemSanpInfo", "args(int(7))", {{31, "07000000"}}},
      {"ItemDetails", "PostMethod_QueryItemDetails", "args(int(7))", {{32, "07000000"}}},
      {"ItemDetailsNull", "PostMethod_QueryItemDetails", "nil", {}, true},
      {"ItemDetailsTwoArguments", "PostMethod_QueryItemDetails", "args(int(7), int(8))",
       {{32, "07000000"}}, true},
      {"HeroEquipment", "PostMethod_QueryGeneralEquipDetails", "args(int(4))", {{33, "04000000"}}},
      {"MoveTempToBag", "PostMethod_MoveTempToUserBag", "args(int(-1))", {{36, "ffffffff"}}},
      // chat and heartbeat
      {"Chat", "PostMethod_ChatMsg", "args(int(1), str('hello'))",
       {{38, "0100 00 00000000 00000000 00 00 00 68656c6c6f00"}}},
      {"ChatToPlayer", "PostMethod_ChatMsg", "args(int(65537), str('hi'), str('Bob'))",
       {{38, "0100 426f6200 00000000 00000000 00 00 00 686900"}}},
      {"ChatTarget31", "PostMethod_ChatMsg", "args(int(1), str('x'), str('" + name31 + "'))",
       {{38, "0100 " + hexOf(name31) + "00 00000000 00000000 00 00 00 7800"}}},
      {"ChatTarget32SentEmpty", "PostMethod_ChatMsg", "args(int(1), str('x'), str('" + name32 + "'))",
       {{38, "0100 00 00000000 00000000 00 00 00 7800"}}, true},
      {"ChatOneArgument", "PostMethod_ChatMsg", "args(int(1))",
       {{38, "0100 00 00000000 00000000 00 00 00 00"}}, true},
      {"ChatNull", "PostMethod_ChatMsg", "nil", {}, true},
      {"Heartbeat", "PostMethod_HeartbeatCheck", "args(int(5))", {{13, "05000000"}}},
      {"HeartbeatEmptyList", "PostMethod_HeartbeatCheck", "args()", {}},
      {"HeartbeatNull", "PostMethod_HeartbeatCheck", "nil", {}, true},
      // mail
      {"TitleListUnread", "PostMethod_EmailTitleList", "args(int(1), int(2), int(3), int(4))",
       {{75, "01 02 0300 04"}}},
      {"TitleListAll", "PostMethod_EmailTitleList", "args(int(1), int(2), int(3), int(4), int(9))",
       {{74, "01 09 02 0300 04"}}},
      {"TitleListThreeArguments", "PostMethod_EmailTitleList", "args(int(1), int(2), int(3))",
       {{75, "01 02 0300 00"}}, true},
      {"MailDetail", "PostMethod_EmailDetail", "args(int(1), int(2), int(3), int(4))",
       {{76, "01000000 02 03 04"}}},
      {"Attachments", "PostMethod_GetEmailAttachments", "args(int(5))", {{77, "05000000"}}},
      {"SendMailNoItems", "PostMethod_SendEmail", "args(str('Bob'), str('Hi'), str('Text'), char(0))",
       {{78, mailRecord("Bob", "Hi", "Text", 0)}}},
      {"SendMailTwoItems", "PostMethod_SendEmail",
       "args(str('Bob'), str('Hi'), str('Text'), char(2), u32(11), u32(12), u16(13), u32(21), "
       "u32(22), u16(23))",
       {{78, mailRecord("Bob", "Hi", "Text", 2) + Bytes().u32(11).u32(12).u16(13).u32(21).u32(22).u16(23).hex()}}},
      {"SendMailLongAddressee", "PostMethod_SendEmail",
       "args(str('" + repeat('a', 40) + "'), str('Hi'), str('T'), char(0))",
       {{78, mailRecord(repeat('a', 31), "Hi", "T", 0)}}, true},
      {"SendMailNull", "PostMethod_SendEmail", "nil", {}, true},
      {"SendGuildMail", "PostMethod_SendGuildEmail", "args(str('A'), str('B'), str('C'))",
       {{79, mailRecord("A", "B", "C", 0)}}},
      {"DeleteMailNone", "PostMethod_DeleteEmail", "args(int(1), int(2), int(0))", {{80, "01 02 00"}}},
      {"DeleteMailTwo", "PostMethod_DeleteEmail", "args(int(1), int(2), int(2), int(7), int(8))",
       {{80, "01 02 02 07000000 08000000"}}},
      // a count its byte cannot carry is refused
      {"DeleteMail256", "PostMethod_DeleteEmail", "args(int(1), int(2), int(256))", {}},
      {"DeleteMailNegative", "PostMethod_DeleteEmail", "args(int(1), int(2), int(-1))", {}},
      // daily activities
      {"ActiveAward", "PostMethod_GetActiveAward", "args(int(300))", {{120, "2c010000"}}},
      {"FreshDailyTask", "PostMethod_FreshDailyTask", "args(int(300))", {{121, "2c"}}},
      {"AcceptDailyTask", "PostMethod_AcceptedDailyTask", "args(int(3))", {{122, "03000000"}}},
      {"CancelDailyTask", "PostMethod_CancelDailyTask", "args(int(3))", {{123, "03000000"}}},
      {"QuickFinishDailyTask", "PostMethod_QuickFinishDailyTask", "args(int(3))", {{124, "03000000"}}},
      {"SyncDailyTaskNull", "PostMethod_SyncDailyTask", "nil", {{125, ""}}},
      {"SignIn", "PostMethod_SignIn", "args(int(300))", {{126, "2c"}}},
      {"SignInNull", "PostMethod_SignIn", "nil", {}, true},
      {"CardAward", "PostMethod_ClickCardAward", "args(int(2))", {{127, "02000000"}}},
      // arena
      {"StageScores", "PostMethod_StageNPCScoreList", "args(int(1), int(2))", {{88, "01000000 02"}}},
      {"RegistrationNull", "PostMethod_Registration", "nil", {{89, ""}}},
      {"RankList", "PostMethod_ArenaRankList", "args(int(-1))", {{90, "ffffffff"}}},
      {"LogList", "PostMethod_SynLogList", "args(int(1), int(2), int(3), int(4))",
       {{91, "01 02000000 0300 0400"}}},
      {"RankAwards", "PostMethod_ArenaRankAwards", "args(int(70000))", {{92, "7011"}}},
      {"OpponentInfo", "PostMethod_ArenaPlayerInfo", "args(int(1), int(2))", {{93, "01000000 0200"}}},
      {"GuideMark", "PostMethod_SetGuideMark", "args(int(6))", {{95, "06000000"}}},
      // expand info, technology, formation, selling, main city
      {"ExpandInfoNull", "PostMethod_UserExpandInfo", "nil", {{70, ""}}},
      {"RemoveExpandItem", "PostMethod_RemoveUserExpandInfo", "args(int(300))", {{71, "2c"}}},
      {"EnterMainCity", "PostMethod_NoticeEnterMainCity", "nil", {{84, ""}}},
      {"ScienceList", "PostMethod_SynScienceList", "nil", {{85, ""}}},
      {"ScienceLevelUp", "PostMethod_ScienceLvUp", "args(int(-2))", {{86, "feffffff"}}},
      {"FormationLevelUp", "PostMethod_FormationLvUp", "args(int(3))", {{44, "03000000"}}},
      {"SellNoPairs", "PostMethod_SellItemToShop", "args(int(1), int(2))", {{47, "01000000 02000000 00"}}},
      {"SellOddArgumentDropped", "PostMethod_SellItemToShop",
       "args(int(1), int(2), int(3), int(70000), int(5))",
       {{47, "01000000 02000000 01 03000000 7011"}}},
      {"SellMinusOne", "PostMethod_SellItemToShop", "args(int(1), int(2), int(3), int(-1))",
       {{47, "01000000 02000000 01 03000000 ffff"}}},
      {"SellEmptyList", "PostMethod_SellItemToShop", "args()", {}},
      {"SellNull", "PostMethod_SellItemToShop", "nil", {}, true},
      // dispatch
      {"UnknownName", "PostMethod_NoSuchRequest", "args(int(1))", {}},
      {"NamesAreCaseSensitive", "postmethod_heartbeatcheck", "args(int(1))", {}},
  };
}

// gtest treats each INSTANTIATE prefix and the TEST_F tests as suites of their own, so the static
// setup runs once for each and every suite gets its own connection. Inside a suite the tests share
// it; sync empties the report queue, so one row does not see the frames of the row before. The
// TEST_F tests have no row and must not call GetParam.
class RequestTest : public ::testing::TestWithParam<RequestCase> {
protected:
  // The default mode is "report". The constructor waits for the connection and then syncs, so
  // frames from connecting do not count towards the first row.
  static void SetUpTestSuite() { peer = new GameSessionPeer(); }
  static void TearDownTestSuite() {
    delete peer;
    peer = nullptr;
  }
  static GameSessionPeer* peer;
};

GameSessionPeer* RequestTest::peer = nullptr;

TEST_P(RequestTest, SendsItsFrame) {
  peer->expectSent(GetParam());
}

// gtest accepts only letters, digits and underscores here and needs each name to be unique within
// its instantiation, so a space or a duplicate in a row's name breaks the registration.
std::string caseName(const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, ::testing::ValuesIn(cases()), caseName);
// The prefix is part of the full test name, so a row here may share its name with one in the table
// above.
INSTANTIATE_TEST_SUITE_P(Families, RequestTest, ::testing::ValuesIn(familyRequestCases()), caseName);

// 256 pairs do not fit the pair count byte: nothing is sent rather than a count that disagrees
// with the pairs that follow.
TEST_F(RequestTest, SellingMorePairsThanTheCountByteCarriesSendsNothing) {
  // The arguments are pasted into a call to post, where only an expression fits, so the loop sits
  // in a function that is called on the spot. The list starts with two plain numbers, then n pairs
  // of 3 and 4.
  auto pairs = [](int n) {
    return "(function() local l = args(int(1), int(2)) for i = 1, " + std::to_string(n) +
           " do l:addVariantWithInt(3) l:addVariantWithInt(4) end return l end)()";
  };
  // framesOf waits for the peer's answer to a marker sent after the request, so once that answer
  // is in, a frame would have been reported too.
  EXPECT_TRUE(peer->framesOf("PostMethod_SellItemToShop", pairs(256)).empty());
  std::vector<SentFrame> sent = peer->framesOf("PostMethod_SellItemToShop", pairs(255));
  // ASSERT rather than EXPECT, because the checks below index the first frame.
  ASSERT_EQ(sent.size(), 1u);
  // Two 4-byte numbers and the count byte make 9 and each pair adds 4 + 2, so 255 pairs give 1539
  // bytes or 3078 hex digits.
  EXPECT_EQ(sent[0].hex.size(), 2u * (9 + 255 * 6));
  // The count is byte 8, after the two numbers, so its digits start at 16.
  EXPECT_EQ(sent[0].hex.substr(16, 2), "ff");
}

// Two senders no request name reaches; they are members all the same.
TEST_F(RequestTest, MemberSendersWithoutARequestName) {
  LogicVariant* list = LogicVariant::createArray();
  list->addVariantWithInt(5);
  list->addVariantWithInt(6);
  // Calling the members directly skips Lua and the lookup by name. The one list must stay alive
  // until the last call has read it.
  CGameLogic& logic = peer->session().logic();
  logic.PostMethod_QueryEdifice(list);
  logic.PostMethod_DeleteItemByID(list);
  logic.PostMethod_DeleteItemByType(list);
  // Three calls leave two frames, so at least one of them sends nothing. The first frame carries
  // only the 5, the second both numbers.
  EXPECT_EQ(peer->sentFrames(),
            (std::vector<SentFrame>{{25, "05000000"}, {34, "05000000 06000000"}}));
}

}  // namespace
