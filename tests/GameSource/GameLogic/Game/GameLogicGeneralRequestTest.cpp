// Script requests of the building, formation, shop, task, queue, recruitment and account
// families -> frames on the wire, one table per family, posted from Lua over a real connection to
// the loopback peer, which reports every frame it deciphers. Rows also say whether the assertion
// box shows. Then the counts a byte cannot carry, and an award id on its way out and back.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GameSource/GameLogic/Game/GameLogicGeneralSupport.h"
#include "GameSource/GameLogic/Game/GameSessionPeer.h"
#include "GameSource/GameLogic/Game/GameTestSupport.h"

using namespace gametest;

namespace {

// `padded(list, n)` appends the integers 1..n to a list.
const char kHelpers[] = R"(
function padded(l, n)
  for i = 1, n do l:addVariantWithInt(i) end
  return l
end
)";

// Builds Lua source, not values: the text is evaluated by the script side, where args(...) makes
// the argument list. Rows that test a missing list pass "nil" instead.
std::string fun(const std::string& ints) { return "args(" + ints + ")"; }

// The first two arguments, type and code, lead each frame as 16-bit values, and the pair decides
// which arguments follow and how wide they are. Numbers go out lowest byte first, and the spaces
// in the expected hex mark the field borders.
std::vector<RequestCase> buildingFunctions() {
  const char* op = "PostMethod_QueryUseEdificeFun";
  // 70000 is 0x11170: as four bytes it reads 70110100, cut to two it reads 7011. Likewise 300 in
  // one byte becomes 2c. Gem inlay writes a count byte and then six bytes per entry, where -1
  // becomes ffff. Hero star mode 257 sends nothing although its low byte is 1, so the mode is
  // compared before it is cut. Type 17 sends type and code even for codes it has no arguments for,
  // while types 1, 6, 10 and 13 stay silent on such codes.
  return {
      {"Taxation", op, fun("int(1), int(1), int(300)"), {{27, "0100 0100 2c"}}},
      {"MainCityOtherCode", op, fun("int(1), int(2), int(5)"), {}},
      {"Conscript", op, fun("int(6), int(2), int(70000)"), {{27, "0600 0200 70110100"}}},
      {"ConscriptYibing", op, fun("int(6), int(3)"), {{27, "0600 0300"}}},
      {"BarracksOtherCode", op, fun("int(6), int(4)"), {}},
      {"Strengthen", op, fun("int(10), int(7), int(5)"), {{27, "0a00 0700 05000000"}}},
      {"EquipStar", op, fun("int(10), int(8), int(5), int(6)"), {{27, "0a00 0800 05000000 06"}}},
      {"GemInlayNone", op, fun("int(10), int(9), int(5), int(0)"), {{27, "0a00 0900 05000000 00"}}},
      {"GemInlayTwo", op, fun("int(10), int(9), int(5), int(2), int(11), int(-1), int(12), int(3)"),
       {{27, "0a00 0900 05000000 02 0b000000 ffff 0c000000 0300"}}},
      {"GemCompound", op, fun("int(10), int(10), int(5), int(70000), int(7)"),
       {{27, "0a00 0a00 05000000 7011 07"}}},
      {"Polish", op, fun("int(10), int(23), int(5), int(6)"), {{27, "0a00 1700 05000000 06"}}},
      {"GemDismantle", op, fun("int(10), int(24), int(5), int(6), int(7)"),
       {{27, "0a00 1800 05000000 06000000 07"}}},
      {"StrengthenTransfer", op, fun("int(10), int(40), int(5), int(6), int(7)"),
       {{27, "0a00 2800 05000000 06000000 07"}}},
      {"SmithyOtherCode", op, fun("int(10), int(11), int(5)"), {}},
      {"HeroTrain", op, fun("int(13), int(18), int(5), int(6), int(7)"), {{27, "0d00 1200 05000000 06 07"}}},
      {"TrainAccelerate", op, fun("int(13), int(19), int(5), int(6)"), {{27, "0d00 1300 0500 06"}}},
      {"TrainCancel", op, fun("int(13), int(20), int(5)"), {{27, "0d00 1400 05000000"}}},
      {"HeroStarMode0", op, fun("int(13), int(41), int(0), int(5), int(6), int(7)"),
       {{27, "0d00 2900 00 05000000 06000000 07"}}},
      {"HeroStarMode1", op, fun("int(13), int(41), int(1), int(5), int(6)"), {{27, "0d00 2900 01 05000000 06"}}},
      {"HeroStarMode2", op, fun("int(13), int(41), int(2), int(5), int(6)"), {}},
      {"HeroStarMode257", op, fun("int(13), int(41), int(257), int(5), int(6)"), {}},
      {"PracticeOtherCode", op, fun("int(13), int(1)"), {}},
      {"Visit", op, fun("int(17), int(26), int(5)"), {{27, "1100 1a00 05000000"}}},
      {"TripodCodeZero", op, fun("int(17), int(0)"), {{27, "1100 0000"}}},
      {"TripodOtherCode", op, fun("int(17), int(99), int(5)"), {{27, "1100 6300"}}},
      {"House", op, fun("int(2), int(1), int(5)"), {}},
      // The type is compared whole; the code is cut to 16 bits first.
      {"TypeOutsideSixteenBits", op, fun("int(65537), int(1), int(5)"), {}},
      {"CodeCutToSixteenBits", op, fun("int(1), int(65537), int(300)"), {{27, "0100 0100 2c"}}},
      {"FunctionNull", op, "nil", {}},
      {"LevelUp", "PostMethod_UserEdificeLevelUp", fun("int(5)"), {{26, "05000000"}}},
      {"LevelUpNull", "PostMethod_UserEdificeLevelUp", "nil", {}},
  };
}

std::vector<RequestCase> formationsAndItems() {
  // A formation change carries a count byte followed by two 32-bit values per hero, so a count of
  // 2 needs four more arguments. A missing list is handled in two ways: using an item shows the
  // assertion box, the formation and unequip requests do nothing silently. With its third argument
  // missing, an item use shows the box but still goes out, with 0 in that place.
  return {
      {"Formations", "PostMethod_QueryFormation", "nil", {{40, ""}}},
      {"ChangeDefault", "PostMethod_QueryChangeDefaultFormation", fun("int(3)"), {{42, "03000000"}}},
      {"ChangeDefaultNull", "PostMethod_QueryChangeDefaultFormation", "nil", {}},
      {"ChangeNoHeroes", "PostMethod_QueryChangeFormation", fun("int(1), int(7), int(0)"),
       {{43, "01 07000000 00"}}},
      {"ChangeTwoHeroes", "PostMethod_QueryChangeFormation",
       fun("int(1), int(7), int(2), int(10), int(11), int(12), int(13)"),
       {{43, "01 07000000 02 0a000000 0b000000 0c000000 0d000000"}}},
      {"ChangeNull", "PostMethod_QueryChangeFormation", "nil", {}},
      {"UseItem", "PostMethod_QueryUseItem", fun("int(1), int(2), int(70000)"),
       {{28, "01000000 02000000 7011"}}},
      {"UseItemTwoArguments", "PostMethod_QueryUseItem", fun("int(1), int(2)"),
       {{28, "01000000 02000000 0000"}}, true},
      {"UseItemNull", "PostMethod_QueryUseItem", "nil", {}, true},
      {"UnEquip", "PostMethod_QueryUnEquip", fun("int(1), int(2)"), {{29, "01000000 02000000"}}},
      {"UnEquipNull", "PostMethod_QueryUnEquip", "nil", {}},
  };
}

std::vector<RequestCase> shop() {
  // For the goods list, the count is the number of arguments, and an empty list sends a lone 00.
  // For store goods, the first argument is the store, so the count is one less than the number of
  // arguments: 5, 7, 8 sends store 5 and a count of 2.
  return {
      {"GoodsList", "PostMethod_QueryGoodsList", fun("int(3), int(9)"), {{45, "02 03000000 09000000"}}},
      {"GoodsListEmpty", "PostMethod_QueryGoodsList", "args()", {{45, "00"}}},
      {"GoodsListNull", "PostMethod_QueryGoodsList", "nil", {}, true},
      {"Buy", "PostMethod_QueryBuyShopGoods", fun("int(1), int(2), int(3), int(70000)"),
       {{46, "01000000 02000000 03000000 7011"}}},
      {"BuyNull", "PostMethod_QueryBuyShopGoods", "nil", {}},
      {"StoreGoods", "PostMethod_QueryShopGoodsInfo", fun("int(5), int(7), int(8)"),
       {{142, "05000000 02 07000000 08000000"}}},
      {"StoreGoodsStoreOnly", "PostMethod_QueryShopGoodsInfo", fun("int(5)"), {{142, "05000000 00"}}},
      // No store, no count: nothing rather than a count byte of 255 with nothing behind it.
      {"StoreGoodsEmpty", "PostMethod_QueryShopGoodsInfo", "args()", {}},
      {"StoreGoodsNull", "PostMethod_QueryShopGoodsInfo", "nil", {}, true},
  };
}

std::vector<RequestCase> tasksAndAwards() {
  // Frame 55 goes out just when there are exactly two arguments and the second is true; the other
  // award rows with a list send 54. The wide id checks the upper half: 2^40 + 5 puts 05 in the
  // first byte and 01 in the sixth.
  return {
      {"TaskList", "PostMethod_QueryTaskList", fun("int(300)"), {{51, "2c"}}},
      {"TaskListNull", "PostMethod_QueryTaskList", "nil", {}},
      {"TaskAward", "PostMethod_QueryTaskAward", fun("int(11), int(12)"), {{53, "02 0b000000 0c000000"}}},
      {"TaskAwardEmpty", "PostMethod_QueryTaskAward", "args()", {{53, "00"}}},
      {"TaskAwardNull", "PostMethod_QueryTaskAward", "nil", {}, true},
      {"Award", "PostMethod_QueryGetAward", "args(u64(5))", {{54, "0500000000000000"}}},
      {"NpcAward", "PostMethod_QueryGetAward", "args(u64(5), bool(true))", {{55, "0500000000000000"}}},
      {"AwardFlagFalse", "PostMethod_QueryGetAward", "args(u64(5), bool(false))", {{54, "0500000000000000"}}},
      // Three arguments: the second is not looked at.
      {"AwardThreeArguments", "PostMethod_QueryGetAward", "args(u64(5), bool(true), int(1))",
       {{54, "0500000000000000"}}},
      {"AwardWideId", "PostMethod_QueryGetAward", "args(u64(2^40 + 5))", {{54, "0500000000010000"}}},
      {"AwardNull", "PostMethod_QueryGetAward", "nil", {}},
      {"UnclaimedAwards", "PostMethod_QueryUndaimedAwardList", fun("int(300)"), {{56, "2c"}}},
  };
}

std::vector<RequestCase> queuesAndMasks() {
  // Clearing a queue sends a count byte and that many pairs of 32-bit values. A mask of -1
  // switches to frame 66 with no body, while another value goes out in one byte as frame 65.
  return {
      {"Queues", "PostMethod_SynQueueListInfo", fun("int(1), int(70000)"), {{62, "01 7011"}}},
      {"QueuesNull", "PostMethod_SynQueueListInfo", "nil", {}},
      {"ClearQueue", "PostMethod_ClearnQueueTime", fun("int(4), int(1), int(1), int(100), int(200)"),
       {{63, "0400 01 01 64000000 c8000000"}}},
      {"ClearQueueNoPairs", "PostMethod_ClearnQueueTime", fun("int(4), int(1), int(0)"), {{63, "0400 01 00"}}},
      {"WashPoints", "PostMethod_GeneralWashPoint", fun("int(1), int(2)"), {{67, "01 02000000"}}},
      // The silent guards: another count or no list sends nothing and shows nothing.
      {"WashPointsThreeArguments", "PostMethod_GeneralWashPoint", fun("int(1), int(2), int(3)"), {}},
      {"WashPointsNull", "PostMethod_GeneralWashPoint", "nil", {}},
      {"WashSave", "PostMethod_GeneralWashPointSave", fun("int(5)"), {{68, "05000000"}}},
      {"WashSaveTwoArguments", "PostMethod_GeneralWashPointSave", fun("int(5), int(6)"), {}},
      {"AllMasks", "PostMethod_MaskInfo", fun("int(-1)"), {{66, ""}}},
      {"OneMask", "PostMethod_MaskInfo", fun("int(3)"), {{65, "03"}}},
      {"MaskTwoArguments", "PostMethod_MaskInfo", fun("int(-1), int(0)"), {}},
      {"MaskNull", "PostMethod_MaskInfo", "nil", {}},
  };
}

std::vector<RequestCase> recruitment() {
  // The box and the frame are independent of each other: joining a faction with two arguments
  // shows the box and still sends the first one, while a missing list shows it and sends nothing.
  return {
      {"RecruitList", "PostMethod_SynHeroRecruitList", "nil", {{81, ""}}},
      {"Recruit", "PostMethod_RecruitHero", fun("int(1), int(2)"), {{82, "01 02000000"}}},
      {"RecruitNull", "PostMethod_RecruitHero", "nil", {}, true},
      {"UpdateHero", "PostMethod_UpdateHero", fun("int(1), int(2), int(3)"), {{83, "01 02000000 03"}}},
      {"DefenceSoldiers", "PostMethod_SetDefSoldier", fun("int(70000), int(3)"), {{87, "70110100 03"}}},
      {"JoinFactionTwoArguments", "PostMethod_JoinFaction", fun("int(2), int(9)"), {{107, "02"}}, true},
      {"JoinFaction", "PostMethod_JoinFaction", fun("int(2)"), {{107, "02"}}},
      {"Astrology", "PostMethod_SynAstrologySkill", fun("int(5)"), {{132, "05000000"}}},
      {"AstrologyNull", "PostMethod_SynAstrologySkill", "nil", {}, true},
      {"DeleteHero", "PostMethod_DeleteGeneral", fun("int(5)"), {{134, "05000000"}}},
      {"DeleteHeroNull", "PostMethod_DeleteGeneral", "nil", {}, true},
  };
}

std::vector<RequestCase> accountServices() {
  // The member request sends its value when there is exactly one argument; with none or two, the
  // frame goes out empty. In the VIP request, kind 2 selects frame 141 and the other kinds tried
  // here select 140; the kind itself is not in the frame. A missing second argument is sent as 0
  // and shows the box. 500 is 0x1f4, hence f4010000.
  return {
      {"BuyToken", "PostMethod_BuyToken", "nil", {{130, ""}}},
      {"OnlineAwardTime", "PostMethod_SynOnlineAwardTime", "nil", {{131, ""}}},
      {"Recharge", "PostMethod_RechargeSuccess", fun("int(1)"), {{133, ""}}},
      {"MemberEmpty", "PostMethod_ZorMemberOpreate", "args()", {{138, ""}}},
      {"MemberTwoArguments", "PostMethod_ZorMemberOpreate", fun("int(1), int(2)"), {{138, ""}}},
      {"MemberValue", "PostMethod_ZorMemberOpreate", fun("int(500)"), {{138, "f4010000"}}},
      {"MemberNull", "PostMethod_ZorMemberOpreate", "nil", {}, true},
      {"VipPack", "PostMethod_VIPOpreate", fun("int(2), int(500)"), {{141, "f4010000"}}},
      {"VipGiftGold", "PostMethod_VIPOpreate", fun("int(1), int(500)"), {{140, "f4010000"}}},
      {"VipOtherKind", "PostMethod_VIPOpreate", fun("int(3), int(500)"), {{140, "f4010000"}}},
      {"VipOneArgument", "PostMethod_VIPOpreate", fun("int(2)"), {{141, "00000000"}}, true},
      {"VipNull", "PostMethod_VIPOpreate", "nil", {}, true},
      {"AppointInfo", "PostMethod_SynAppiontInfo", "nil", {{143, ""}}},
      {"AppointAwards", "PostMethod_AppiontAwardList", "nil", {{144, ""}}},
      {"AppointAward", "PostMethod_AppiontAward", fun("int(5)"), {{145, "05000000"}}},
      {"AppointAwardNull", "PostMethod_AppiontAward", "nil", {}, true},
      {"AppointItem", "PostMethod_GetAppiontItem", fun("int(1), int(300)"), {{146, "01 2c"}}},
      {"InviteBusinessMan", "PostMethod_InviteBusinessMan", fun("int(1), int(2)"), {{147, "01 02"}}},
      {"InviteBusinessManOneArgument", "PostMethod_InviteBusinessMan", fun("int(1)"), {{147, "01 00"}}, true},
  };
}

// The families run as one test suite and row names become test names, so a name has to be unique
// across all the tables, not just in its own.
std::vector<RequestCase> allCases() {
  std::vector<RequestCase> all;
  for (auto family : {buildingFunctions, formationsAndItems, shop, tasksAndAwards, queuesAndMasks,
                      recruitment, accountServices}) {
    std::vector<RequestCase> rows = family();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}

// Starting a session and connecting it is done once per test suite, not per test. The tests of a
// suite therefore share one Lua state, and a test that replaces a callback has to put it back.
class GeneralPeer : public ::testing::Test {
protected:
  // The helpers stand before the callback registration in the start script, so padded exists
  // before a test posts anything.
  static void SetUpTestSuite() { peer = new GameSessionPeer("report", kHelpers + registerGeneralCallbacks()); }
  static void TearDownTestSuite() {
    delete peer;
    // Each suite built on this fixture sets up and tears down its own peer through the same static
    // pointer. They run one after another, so they never need it at the same time.
    peer = nullptr;
  }
  static GameSessionPeer* peer;
};

GameSessionPeer* GeneralPeer::peer = nullptr;

// WithParamInterface adds the parameter without a second ::testing::Test base; TestWithParam would
// bring its own beside the one from GeneralPeer.
class GeneralRequest : public GeneralPeer, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(GeneralRequest, SendsItsFrame) {
  peer->expectSent(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, GeneralRequest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<RequestCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // rejects duplicates, which limits what a row may be called.
                           return info.param.name;
                         });

// A count that travels in one byte is the number of entries behind it: a count the byte cannot
// carry sends nothing, the largest one that fits sends all its entries (missing arguments as 0).
struct CountCase {
  std::string name;
  std::string request;
  std::string args;
  // Counted in bytes of the frame body; the recorded hex has two digits for each.
  size_t length;     // 0: nothing is sent
  size_t countAt;    // offset of the count byte
  int count;
};

// Makes GoogleTest print the case name when a test fails; without it, the struct would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.name; }

class CountLimit : public GeneralPeer, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountLimit, CountMatchesTheEntriesSent) {
  const CountCase& c = GetParam();
  // Without a connection no frame would arrive, and the cases that expect nothing would pass for
  // the wrong reason.
  ASSERT_TRUE(peer->connected());
  std::vector<SentFrame> sent = peer->framesOf(c.request, c.args);
  if (c.length == 0) {
    // sent[0] is evaluated only when the expectation fails, which means that a frame exists; with
    // an empty list the message is never built.
    EXPECT_TRUE(sent.empty()) << sent[0];
    return;
  }
  ASSERT_EQ(sent.size(), 1u);
  // Checked before the count byte is cut out, so that substr stays inside the text.
  ASSERT_EQ(sent[0].hex.size(), 2 * c.length);
  // Two hex digits from twice the byte offset make up the count byte; ff reads as 255.
  EXPECT_EQ(std::stoi(sent[0].hex.substr(2 * c.countAt, 2), nullptr, 16), c.count);
}

// The lengths are head plus entries. Gem inlay has 2+2+4 bytes before the count at offset 8, then
// 255 entries of 6, so 1539 in all. Store goods takes 256 arguments as one store and 255 goods,
// which still fits; with 257 the count would be 256. A count of -1 cut to a byte would look like
// 255, so the negative rows make sure it is refused rather than cut. Rows that give just the count
// rely on the missing entries being sent as zeros.
INSTANTIATE_TEST_SUITE_P(
    Requests, CountLimit,
    ::testing::Values(
        CountCase{"GemInlay255", "PostMethod_QueryUseEdificeFun", fun("int(10), int(9), int(7), int(255)"),
                  9 + 255 * 6, 8, 255},
        CountCase{"GemInlay256", "PostMethod_QueryUseEdificeFun", fun("int(10), int(9), int(7), int(256)"), 0, 0, 0},
        CountCase{"GemInlayNegative", "PostMethod_QueryUseEdificeFun", fun("int(10), int(9), int(7), int(-1)"), 0, 0, 0},
        CountCase{"ChangeFormation255", "PostMethod_QueryChangeFormation", fun("int(1), int(7), int(255)"),
                  6 + 255 * 8, 5, 255},
        CountCase{"ChangeFormation256", "PostMethod_QueryChangeFormation", fun("int(1), int(7), int(256)"), 0, 0, 0},
        CountCase{"ClearQueue255", "PostMethod_ClearnQueueTime", fun("int(4), int(1), int(255)"),
                  4 + 255 * 8, 3, 255},
        CountCase{"ClearQueue256", "PostMethod_ClearnQueueTime", fun("int(4), int(1), int(256)"), 0, 0, 0},
        CountCase{"ClearQueueNegative", "PostMethod_ClearnQueueTime", fun("int(4), int(1), int(-1)"), 0, 0, 0},
        CountCase{"GoodsList255", "PostMethod_QueryGoodsList", "padded(args(), 255)", 1 + 255 * 4, 0, 255},
        CountCase{"GoodsList256", "PostMethod_QueryGoodsList", "padded(args(), 256)", 0, 0, 0},
        CountCase{"StoreGoods256", "PostMethod_QueryShopGoodsInfo", "padded(args(), 256)", 5 + 255 * 4, 4, 255},
        CountCase{"StoreGoods257", "PostMethod_QueryShopGoodsInfo", "padded(args(), 257)", 0, 0, 0},
        CountCase{"TaskAward255", "PostMethod_QueryTaskAward", "padded(args(), 255)", 1 + 255 * 4, 0, 255},
        CountCase{"TaskAward256", "PostMethod_QueryTaskAward", "padded(args(), 256)", 0, 0, 0}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// An unclaimed award's 64-bit id reaches the scripts whole, so the claim they send back names
// the same award.
TEST_F(GeneralPeer, AwardIdComesBackWhole) {
  ASSERT_TRUE(peer->connected());
  // Replaces the recording callback with one that claims the first award from inside the callback.
  // run returns an empty text when the script succeeded.
  ASSERT_EQ(peer->session().run(R"(
    gl:RegisterScriptMethod('GSUndaimedAwardList', function(awards)
      post('PostMethod_QueryGetAward', args(u64(awards[1].id)))
    end))"),
            "");
  // One award record. Its id is 2^32 + 5, so an id cut to 32 bits would come back as 5 and name
  // another award.
  std::string award = Bytes().u64((1ULL << 32) + 5).u32(1).u32(2).u16(3).u32(4).u32(5).u32(6).str();
  // The 32-bit count of 1 comes before the record.
  peer->session().receive(56, Bytes().u32(1).raw(award).str());
  // The claim was posted by the callback, not by a request of this test, so a request name that
  // matches no method is used to collect what has been sent without adding a frame of its own.
  std::vector<SentFrame> sent = peer->framesOf("PostMethod_NoSuchRequest", "nil");
  // The low half, 05000000, comes first and the high half, 01000000, after it. Frame 54 is
  // expected because the script passes the id without a flag.
  EXPECT_EQ(sent, (std::vector<SentFrame>{{54, "0500000001000000"}}));
  // Puts the usual callbacks back, since later tests of the suite use the same session.
  peer->session().run(registerGeneralCallbacks());
}

}  // namespace
