/*
 * Builds tables of server messages for the session's own callbacks and replays single rows of them
 * against a Lua session. Each row pairs an opcode and payload with the exact calls the scripts
 * must see; records supply both their bytes and their expected dictionary, so the two sides come
 * from one source. receiveCases joins the tables, and expectReceived feeds one row and compares
 * calls and logged faults. installTestSecrets has to run before the server check row is received,
 * because that row's expected code is computed from the test key and salt.
 */
#include "GameSource/GameLogic/Game/GameReceiveCases.h"
#include <gtest/gtest.h>
#include <zlib.h>
#include <ctime>
#include "GameSource/GameLogic/Game/GameRecordsFixtures.h"
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "fixtures/TestBytes.h"

namespace gametest {

namespace {

// Mail lists wrap each title record in a dictionary of its own under "title", the same key the
// mail details use beside "text" and "attachments".
std::string title(const Rec& t) { return D({{"title", t.dict()}}); }

// The check code of the game server's reply, computed with zlib alone.
int32_t checkCode(uint32_t d, uint32_t e) {
  // The sum runs over D and E as they lie in the message, then the key as raw bytes, the salt and
  // one zero byte. Order and the closing zero both count: leaving the zero out changes the code.
  std::string bytes = Bytes().u32(d).u32(e).str();
  std::vector<uint8_t> key = zortest::FromHex(kTestCipherKeyHex);
  bytes.append(key.begin(), key.end());
  bytes += kTestPasswordSalt;
  bytes += '\0';
  // The cast keeps the bits but makes codes from 0x80000000 upwards negative, the form in which
  // the scripts get them.
  return static_cast<int32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// 30 November 1999, 00:00:00 in the device's time zone: what a creation time of 0 becomes.
int64_t localNovember1999() {
  // tm_year counts from 1900 and tm_mon from 0, so 99 and 10 mean November 1999. mktime reads the
  // fields as local time; a fixed number would hold in one time zone only.
  std::tm t{};
  t.tm_year = 99;
  t.tm_mon = 10;
  t.tm_mday = 30;
  return static_cast<int64_t>(std::mktime(&t));
}

// Login messages. Rows with 4000000000 or the top bit set show which words turn negative on the
// way: 4000000000 arrives as -294967296.
std::vector<RecvCase> entryAndRoles() {
  // The builder calls change the object they are made on, so the rows below append to copies of
  // this head. The last of the six numbers must arrive as -1.
  Bytes notice = Bytes().u16(7).u32(1).u32(2).u32(3).u32(4).u32(5).u32(0xFFFFFFFF);
  // The list row announces three roles but carries two, and must still pass without a logged
  // fault. Another row writes the name with raw, so it has no end mark and stops where the payload
  // does.
  Bytes role = Bytes().u32(7).u16(1).u16(2).u16(3).u16(4).text("Hero");
  return {
      {"SystemNotice", 3, Bytes(notice).text("a").text("bc").str(),
       {Call("GSSystemNotifyMsg",
             {D({{"idMsg", N(7)},
                 {"strParam", A({S("a"), S("bc")})},
                 {"uiParam", A({N(1), N(2), N(3), N(4), N(5), N(-1)})}})})}},
      {"SystemNoticeEmptyTexts", 3, Bytes(notice).text("").text("").str(),
       {Call("GSSystemNotifyMsg",
             {D({{"idMsg", N(7)},
                 {"strParam", A({S(""), S("")})},
                 {"uiParam", A({N(1), N(2), N(3), N(4), N(5), N(-1)})}})})}},
      {"RoleListEmpty", 15, Bytes().u32(0).str(), {Call("GSCreatRole")}},
      // Only the first role counts, whatever the count says.
      {"RoleListFirstOfThree", 15, Bytes().u32(3).raw(role).raw(role).str(),
       {Call("GSRoleResult", {N(7), N(1), N(2), N(3), N(4), S("Hero")})}},
      {"RoleListTextToPayloadEnd", 15, Bytes().u32(1).u32(7).u16(1).u16(2).u16(3).u16(4).raw("Ab").str(),
       {Call("GSRoleResult", {N(7), N(1), N(2), N(3), N(4), S("Ab")})}},
      // The scripts get C, the check code of D and E, A, E and B as hexadecimal text.
      {"ServerCheck", 14, Bytes().u32(0x80000001u).u64(0x0102).u16(5).u32(77).u32(88).str(),
       {Call("GSCheckResult", {N(5), N(checkCode(77, 88)), N(I32(0x80000001u)), N(88), S("0102")})}},
      {"RoleLogin", 16, Bytes().u16(9).str(), {Call("GSRoleLoginServerReult", {N(9)})}},
      {"CreateRole", 18, Bytes().u16(1).u32(4000000000u).text("ok").str(),
       {Call("GSCreatRoleReult", {N(1), N(I32(4000000000u)), S("ok")})}},
  };
}

std::vector<RecvCase> roleMessage() {
  // The record is built with a creation time of 0, and its expected entry is added by hand because
  // it is a local date, not the number sent.
  Rec role = roleRecord(1, 0);
  role.entries.emplace_back("CreateTime", N(localNovember1999()));
  return {{"RoleRecord", 17, role.bytes.str(), {Call("GSRoleUserInfoReult", {role.dict()})}}};
}

// The first two bytes of a hero list decide the last-page flag: 3 and 3 give true, 3 and 2 give
// false. A successful creation makes two calls, and their order is part of the check: first the
// hero, then the result.
std::vector<RecvCase> heroMessages() {
  // The starts 1 and 101 lie far apart so the many fields of the two heroes do not share values.
  Rec h1 = heroRecord(1, true), h2 = heroRecord(101, true);
  Rec basic = heroRecord(1, false);
  return {
      {"HeroListNoHeroes", 19, Bytes().u8(0).u8(1).u8(1).str(), {Call("GSCreatHero")}},
      {"HeroListLastPage", 19, Bytes().u8(3).u8(3).u8(2).raw(cat({h1, h2})).str(),
       {Call("GSRoleGeneral", {dicts({h1, h2}), B(true)})}},
      {"HeroListMiddlePage", 19, Bytes().u8(3).u8(2).u8(1).raw(h1.bytes).str(),
       {Call("GSRoleGeneral", {dicts({h1}), B(false)})}},
      {"HeroCreateFailed", 20, Bytes().u32(0).str(), {Call("GSCreatHeroReult", {B(false)})}},
      {"HeroCreated", 20, Bytes().u32(1).raw(h1.bytes).str(),
       {Call("GSRoleGeneral", {dicts({h1}), B(true)}), Call("GSCreatHeroReult", {B(true)})}},
      {"HeroInfo", 21, h1.bytes.str(), {Call("GSRoleGeneral", {dicts({h1}), B(false)})}},
      // A basic record is 96 bytes; its dictionary stops before "CurSoldIdx".
      {"HeroBasicInfo", 22, basic.bytes.str(),
       {Call("GSRoleGeneral", {dicts({basic}), B(false), B(true)})}},
  };
}

// Lists and single records share a callback and differ in the flags behind the array. For
// deletions the first argument names the message: 1 by id, 2 by type, 0 for the notice, which has
// no result byte and passes 0 in its place.
std::vector<RecvCase> buildingsAndItems() {
  Rec e1 = edificeRecord(1), e2 = edificeRecord(20);
  Rec s1 = itemSnapRecord(1), s2 = itemSnapRecord(40);
  Rec i1 = itemRecord(1);
  // Nine words of ones, one building record. Each field must come out as -1, which shows that none
  // of them is read as unsigned or with a different width.
  Bytes minusOne = Bytes().u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF);
  std::string allMinusOne = D({{"id", N(-1)}, {"idOwner", N(-1)}, {"idType", N(-1)},
                               {"uiLevel", N(-1)}, {"uiData1", N(-1)}, {"uiData2", N(-1)},
                               {"uiData3", N(-1)}, {"uiData4", N(-1)}, {"uiData5", N(-1)}});
  return {
      {"BuildingListEmpty", 23, Bytes().u8(0).str(), {Call("GSStructureInfo", {A({}), B(true)})}},
      {"BuildingList", 23, Bytes().u8(2).raw(cat({e1, e2})).str(),
       {Call("GSStructureInfo", {dicts({e1, e2}), B(true)})}},
      {"BuildingWordsAllOnes", 23, Bytes().u8(1).raw(minusOne).str(),
       {Call("GSStructureInfo", {A({allMinusOne}), B(true)})}},
      {"OneBuilding", 25, e1.bytes.str(), {Call("GSStructureInfo", {dicts({e1}), B(false)})}},
      {"ItemSnapshotsLastPage", 30, Bytes().u16(300).u8(2).u8(2).u8(2).raw(cat({s1, s2})).str(),
       {Call("GSItemSanpInfo", {dicts({s1, s2}), N(300), B(true), B(true)})}},
      {"ItemSnapshotsFirstPage", 30, Bytes().u16(3).u8(2).u8(1).u8(1).raw(s1.bytes).str(),
       {Call("GSItemSanpInfo", {dicts({s1}), N(3), B(false), B(true)})}},
      {"OneItemSnapshot", 31, s1.bytes.str(), {Call("GSItemSanpInfo", {dicts({s1})})}},
      {"OneItemSnapshotEmpty", 31, "", {Call("GSItemSanpInfo", {A({})})}},
      {"ItemDetails", 32, i1.bytes.str(), {Call("GSItemDetails", {dicts({i1})})}},
      {"ItemDetailsEmpty", 32, "", {Call("GSItemDetails", {A({})})}},
      // The hero id is a 64-bit value here: no sign.
      {"HeroEquipment", 33, Bytes().u32(4000000000u).u8(1).raw(i1.bytes).str(),
       {Call("GSItemDetails", {dicts({i1}), N(4000000000)})}},
      {"DeleteItemById", 34, Bytes().u8(3).u32(4).u32(5).str(),
       {Call("GSDeleteItem", {N(1), N(3), N(4), N(5)})}},
      {"DeleteItemByType", 35, Bytes().u8(3).u32(4).u32(5).str(),
       {Call("GSDeleteItem", {N(2), N(3), N(4), N(5)})}},
      {"MoveTempToBag", 36, Bytes().u8(1).u32(2).u32(0x80000000u).str(),
       {Call("GSMoveTempToUserBagRes", {N(1), N(2), N(I32(0x80000000u))})}},
      {"DeleteItemNotice", 37, Bytes().u32(5).u32(9).str(),
       {Call("GSDeleteItem", {N(0), N(0), N(5), N(9)})}},
  };
}

// Wire order: channel, target name, target id 11, owner id 12, sex, country, owner name, text. The
// target stands before the owner in both names and ids, so the distinct numbers expose a swap.
Bytes chat(const std::string& target, const std::string& owner, const std::string& text) {
  return Bytes().u16(2).text(target).u32(11).u32(12).u8(1).u8(3).text(owner).text(text);
}

// The numbers here repeat the ones chat() writes and must be changed together with them.
std::string chatDict(const std::string& target, const std::string& owner, const std::string& text) {
  return D({{"idChannel", N(2)}, {"idOwner", N(12)}, {"idTarget", N(11)},
            {"szOwnerName", S(owner)}, {"szTargetName", S(target)}, {"text", S(text)},
            {"ucCountry", N(3)}, {"ucSex", N(1)}});
}

std::vector<RecvCase> chatAndAttributes() {
  // 40 characters against a 34-byte field: 33 are kept, leaving one byte for the end mark. That
  // row is also the one here that expects a logged fault.
  std::string longName(40, 'n');
  return {
      {"Chat", 38, chat("Bob", "Ann", "hello").str(),
       {Call("GSReceiveChat", {chatDict("Bob", "Ann", "hello")})}},
      {"ChatEmptyNames", 38, chat("", "", "hi").str(),
       {Call("GSReceiveChat", {chatDict("", "", "hi")})}},
      // A name longer than its 34-byte field is cut; the fields after it stay in place.
      {"ChatLongTargetName", 38, chat(longName, "Ann", "hi").str(),
       {Call("GSReceiveChat", {chatDict(longName.substr(0, 33), "Ann", "hi")})},
       true},
      {"Heartbeat", 13, Bytes().u32(0xFFFFFFFF).str(), {Call("GSHearBeatCheck", {N(-1)})}},
      {"AttributesEmpty", 39, Bytes().u8(0).str(), {Call("GSPlayerAttribute", {A({})})}},
      {"Attributes", 39, Bytes().u8(2).u16(1).u32(100).u16(7).u32(0xFFFFFFFE).str(),
       {Call("GSPlayerAttribute", {A({D({{"AttriType", N(1)}, {"AttriVal", N(100)}}),
                                      D({{"AttriType", N(7)}, {"AttriVal", N(-2)}})})})}},
  };
}

// The number behind the array tells the scripts where the mail came from: 1 for an arrival, 2 for
// a title list, 3 for details. In the list head, 500 and 6 are passed on while 8 and 9 are not.
std::vector<RecvCase> mail() {
  // The starts are spread out so that a title, text or attachment put under the wrong key shows as
  // a wrong number.
  Rec t1 = emailTitle(1), t2 = emailTitle(30), text = emailText(60);
  Rec a1 = emailItem(70), a2 = emailItem(80), a3 = emailItem(90);
  std::string level2 = D({{"text", text.dict()}, {"title", t1.dict()}});
  // Levels build on each other: level 2 brings title and text, level 3 also the attachments. The
  // three attachments follow without a count, so their number is fixed by the level.
  std::string level3 = D({{"attachments", dicts({a1, a2, a3})}, {"text", text.dict()},
                          {"title", t1.dict()}});
  Bytes full = cat({t1, text, a1, a2, a3});
  return {
      {"UnreadCount", 72, Bytes().u16(3).u16(4).str(), {Call("GSUnReadEmailCount", {N(3), N(4)})}},
      {"MailArrived", 73, t1.bytes.str(), {Call("GSRecvEmailInfo", {A({title(t1)}), N(1)})}},
      {"TitleList", 74, Bytes().u16(500).u8(6).u8(8).u8(9).u8(2).raw(cat({t1, t2})).str(),
       {Call("GSRecvEmailInfo", {A({title(t1), title(t2)}), N(2), N(500), N(6)})}},
      {"UnreadTitleListEmpty", 75, Bytes().u16(5).u8(6).u8(8).u8(9).u8(0).str(),
       {Call("GSRecvEmailInfo", {A({}), N(2), N(5), N(6)})}},
      {"DetailLevel0", 76, Bytes().u8(0).str(), {Call("GSRecvEmailInfo", {A({}), N(3)})}},
      {"DetailLevel2", 76, Bytes().u8(2).raw(cat({t1, text})).str(),
       {Call("GSRecvEmailInfo", {A({level2}), N(3)})}},
      {"DetailLevel3", 76, Bytes().u8(3).raw(full).str(),
       {Call("GSRecvEmailInfo", {A({level3}), N(3)})}},
      {"Attachments", 77, Bytes().u8(1).u32(2).str(),
       {Call("GSEmailAttachmentsResult", {N(1), N(2)})}},
      {"SendResult", 78, Bytes().u8(4).str(), {Call("GSSendEmailResult", {N(4)})}},
      {"GuildSendResult", 79, Bytes().u8(5).str(), {Call("GSSendGuildEmailResult", {N(5)})}},
      {"DeleteResult", 80, Bytes().u8(1).u32(2).u32(3).u32(4).str(),
       {Call("GSDeleteEmailResult", {N(1), N(2), N(3), N(4)})}},
  };
}

// The daily task list and the card list hand over plain numbers, not dictionaries, with an
// all-ones id arriving as -1. The single data record is still wrapped in an array of one.
std::vector<RecvCase> dailyActivities() {
  Rec tmp = tmpDataRecord(1);
  return {
      {"ActiveAward", 120, Bytes().u8(1).u32(2).str(), {Call("GSGetActiveAwardResult", {N(1), N(2)})}},
      {"FreshDailyTask", 121, Bytes().u8(1).u8(2).str(), {Call("GSFreshDailyTaskResult", {N(1), N(2)})}},
      {"AcceptedDailyTask", 122, Bytes().u8(1).u32(2).str(),
       {Call("GSAcceptedDailyTaskResult", {N(1), N(2)})}},
      {"CancelDailyTask", 123, Bytes().u8(1).u32(2).str(),
       {Call("GSCancelDailyTaskResult", {N(1), N(2)})}},
      {"QuickFinishDailyTask", 124, Bytes().u8(1).u32(2).str(),
       {Call("GSQuickFinishDailyTaskResult", {N(1), N(2)})}},
      {"SyncDailyTaskEmpty", 125, Bytes().u8(0).str(), {Call("GSSyncDailyTask", {A({})})}},
      {"SyncDailyTask", 125, Bytes().u8(2).u32(8).u32(0xFFFFFFFF).str(),
       {Call("GSSyncDailyTask", {A({N(8), N(-1)})})}},
      {"SignIn", 126, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSSignInResult", {N(1), N(2), N(3)})}},
      {"CardAward", 127, Bytes().u8(1).u32(2).str(), {Call("GSClickedCardAwardResult", {N(1), N(2)})}},
      {"CardAwardList", 128, Bytes().u8(3).u8(2).u32(10).u32(11).str(),
       {Call("GSSynCardAwardList", {N(3), A({N(10), N(11)})})}},
      {"TempData", 129, tmp.bytes.str(), {Call("GSSynTempData", {A({tmp.dict()})})}},
  };
}

// Counted lists call with an empty array when there is nothing in them. The log list differs from
// the others in its 16-bit count, which follows a word that is passed on.
std::vector<RecvCase> arena() {
  Rec s1 = stageScoreRecord(1), s2 = stageScoreRecord(5);
  Rec r1 = arenaRankRecord(1);
  Rec l1 = systemLogRecord(1);
  Rec w = arenaWarriorRecord(1);
  return {
      {"StageScores", 88, Bytes().u32(99).u8(2).raw(cat({s1, s2})).str(),
       {Call("GSStageNPCScoreList", {dicts({s1, s2})})}},
      // The leading word is read past: another value gives the same call.
      {"StageScoresOtherLead", 88, Bytes().u32(12345).u8(2).raw(cat({s1, s2})).str(),
       {Call("GSStageNPCScoreList", {dicts({s1, s2})})}},
      {"Registration", 89, Bytes().u8(1).str(), {Call("GSRecvRegistration", {N(1)})}},
      {"RankListEmpty", 90, Bytes().u8(0).str(), {Call("GSArenaRankList", {A({})})}},
      {"RankList", 90, Bytes().u8(1).raw(r1.bytes).str(), {Call("GSArenaRankList", {dicts({r1})})}},
      {"LogListEmpty", 91, Bytes().u16(7).u16(0).str(), {Call("GSSynLogList", {N(7), A({})})}},
      {"LogList", 91, Bytes().u16(7).u16(1).raw(l1.bytes).str(),
       {Call("GSSynLogList", {N(7), dicts({l1})})}},
      {"RankAward", 92, Bytes().u8(1).u32(2).str(), {Call("GSArenaRankAward", {N(1), N(2)})}},
      {"Opponent", 93, w.bytes.str(), {Call("GSArenaPlayerInfo", {w.dict()})}},
      {"OpponentResult", 94, Bytes().u8(1).u32(2).u16(3).str(),
       {Call("GSArenaPlayerInfoResult", {N(1), N(2), N(3)})}},
      {"GuideMark", 95, Bytes().u8(1).u32(2).str(), {Call("GSSetGuideMarkResult", {N(1), N(2)})}},
  };
}

// Mixes plain results with two cases that need care: a 64-bit amount above 32 bits, and a sale
// whose last argument is a comparison of two payload bytes, not a value sent.
std::vector<RecvCase> expandAndShop() {
  Rec x = expandInfoRecord(1);
  Rec big = x;
  // "ullRechargeGolds" (bytes 32 to 39) above 2^32 arrives whole.
  std::string bytes = x.bytes.str();
  // 2^32 + 5 goes out low byte first as 05 00 00 00 01 00 00 00. A reader that took only 32 bits
  // would deliver 5.
  uint64_t golds = (1ULL << 32) + 5;
  for (int i = 0; i < 8; ++i) bytes[32 + i] = static_cast<char>(golds >> (8 * i));
  // Only the expected entries of `big` are changed. Its own bytes still hold the old amount, so
  // the row has to send `bytes`.
  for (Entry& e : big.entries)
    if (e.first == "ullRechargeGolds") e.second = N(static_cast<int64_t>(golds));
  Rec t1 = scienceRecord(1), t2 = scienceRecord(3);
  Bytes sell = Bytes().u8(1).u32(2).u32(3).u16(4).u32(5).u32(6);
  return {
      {"ExpandInfo", 70, x.bytes.str(), {Call("GSUserExpandInfo", {x.dict()})}},
      {"ExpandInfoLargeRecharge", 70, bytes, {Call("GSUserExpandInfo", {big.dict()})}},
      {"RemoveExpandItem", 71, Bytes().u8(1).u32(2).str(), {Call("GSRemoveUserExpandInfo", {N(1), N(2)})}},
      {"ScienceListEmpty", 85, Bytes().u8(0).str(), {Call("GSScienceList", {A({})})}},
      {"ScienceList", 85, Bytes().u8(2).raw(cat({t1, t2})).str(),
       {Call("GSScienceList", {dicts({t1, t2})})}},
      {"ScienceLevelUp", 86, Bytes().u8(1).u32(2).str(), {Call("GSScienceLvUp", {N(1), N(2)})}},
      {"FormationLevelUp", 44, Bytes().u8(1).u32(2).u32(3).str(),
       {Call("GSFormationLvUp", {N(1), N(2), N(3)})}},
      // a, c, d, k, f and whether g equals h; b and e stay behind.
      {"SellEqual", 47, Bytes(sell).u8(3).u8(3).u32(7).str(),
       {Call("GSSellItemToShop", {N(1), N(3), N(4), N(7), N(6), B(true)})}},
      {"SellDifferent", 47, Bytes(sell).u8(2).u8(3).u32(7).str(),
       {Call("GSSellItemToShop", {N(1), N(3), N(4), N(7), N(6), B(false)})}},
  };
}

// Messages that must pass without a trace: no script call and no fault line. They get a payload of
// 8 bytes, so silence is not due to missing data, and the opcode in the name keeps the test names
// unique.
std::vector<RecvCase> dropped() {
  std::vector<RecvCase> out;
  for (uint16_t op : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 57, 84, 114, 118, 136, 137, 156, 300})
    out.push_back({"Dropped" + std::to_string(op), op, Bytes().u32(1).u32(2).str(), {}});
  return out;
}

}  // namespace

// Replays one row on a session that may be shared. Old calls and log lines are dropped first, so
// what is compared afterwards belongs to this message alone.
void expectReceived(LuaSession& session, const RecvCase& c) {
  session.takeCalls();
  androidhost::clearLogLines();
  session.receive(c.opcode, c.payload);
  EXPECT_EQ(session.takeCalls(), c.calls);
  // Faults are counted, not just detected: a row that expects one fails on none and also on two.
  size_t faults = 0;
  for (const androidhost::LogLine& line : androidhost::recentLogLines())
    faults += line.text.find("|ERR|") != std::string::npos;
  EXPECT_EQ(faults, c.logsFault ? 1u : 0u);
}

// Sets the same key and salt that checkCode uses. With other settings the client's code and the
// expected one would differ.
void installTestSecrets() {
  config::ClientSettings::set(config::kConnectionCipherKey, kTestCipherKeyHex);
  config::ClientSettings::set(config::kPasswordSalt, kTestPasswordSalt);
}

// Builds the rows afresh on each call, in the order named below. A new table is used only once it
// is added to this list.
std::vector<RecvCase> receiveCases() {
  std::vector<RecvCase> all;
  for (auto family : {entryAndRoles, roleMessage, heroMessages, buildingsAndItems, chatAndAttributes, mail,
                      dailyActivities, arena, expandAndShop, dropped}) {
    std::vector<RecvCase> rows = family();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}


}  // namespace gametest
