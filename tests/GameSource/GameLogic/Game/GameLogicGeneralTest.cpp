// Server messages of the building, formation, shop, task, queue, recruitment and account
// families -> script callbacks, one table per family; then the same messages over-counted and cut
// short at every length (no read leaves the payload, the call the scripts wait for still comes).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/Game/GameLogicGeneralSupport.h"
#include "GameSource/GameLogic/Game/GameRecordsFixtures.h"
#include "androidhost/AndroidLog.h"

using namespace gametest;

namespace {

// One table row: feeding `payload` under `opcode` must lead to exactly `calls`, in that order.
// `name` becomes part of the gtest name, so it must be unique among the rows instantiated together
// and hold only letters, digits or underscores.
struct Case {
  std::string name;
  uint16_t opcode;
  std::string payload;
  // The expected calls as text. An empty list is a real expectation: the message must reach no
  // script at all.
  std::vector<std::string> calls;
  // The message makes no call for a count of 0, so a payload cut before its count may make none.
  bool countGated = false;
};

// gtest prints a failing parameter through this. Without it the report would show the raw bytes of
// the struct. It has to stay in the namespace of Case to be found.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// A record whose values the scripts get as arguments in field order (array style).
struct Flat {
  // `bytes` is what the server would send and `values` is what the scripts must get. Both grow in
  // step, so a value's index gives its place among the arguments.
  Bytes bytes;
  std::vector<std::string> values;
};

// Builds a 52-byte formation: five 4-byte words, five pairs of a 2-byte and a 4-byte value, and a
// closing 2-byte value. The sixteen values count up from `first`, so formation(20) holds 20 to 35
// and a swapped or skipped field shows up as a wrong number.
Flat formation(int first) {
  Flat f;
  int v = first;
  auto put = [&](int width) {
    // The number goes into the payload first and moves on only when its text is stored, so both
    // sides get the same value.
    f.bytes.put(static_cast<uint64_t>(v), width);
    f.values.push_back(N(v++));
  };
  for (int i = 0; i < 5; ++i) put(4);
  // The widths alternate here: the first pair sits at bytes 20 and 22, the next at 26 and 28.
  // Reading the five short values as one block and the long ones as another would give wrong
  // numbers.
  for (int i = 0; i < 5; ++i) {
    put(2);
    put(4);
  }
  put(2);
  return f;
}

// Writes the expected call by hand from the stored values, because a formation reaches the scripts
// as sixteen separate arguments and not as a dictionary.
std::string formationCall(const Flat& f) {
  std::string out = "GSFromationInfo(";
  for (size_t i = 0; i < f.values.size(); ++i) out += (i ? "," : "") + f.values[i];
  return out + ")";
}

// A 16-byte shop entry whose four fields count up from `first`: goods(10) holds 10, 11, 12 and 13.
// Two entries with distant starts cannot be mistaken for each other in the expected text.
Rec goods(int first) {
  return layout({{"storeid", 4}, {"Id", 4}, {"uiSellAmount", 4}, {"uiBuyAmount", 4}}, first);
}

// A 52-byte task. "Progress" is four words under one key, bytes 12 to 27, which puts "StartTime"
// at byte 28, "LastCompTime" at 36 and "CreateTime" at 44. The patches in tasksAndAwards use these
// offsets, so a changed width here moves them too.
Rec task(int first) {
  return layout({{"id", 4}, {"Type", 4}, {"Status", 2}, {"Count", 2}, {"Progress", 4, 4},
                 {"StartTime", 8}, {"LastCompTime", 8}, {"CreateTime", 8}},
                first);
}

// A 30-byte record without padding: the 2-byte "usType" at byte 16 is followed directly by
// "uiValue" at byte 18. The 8-byte id comes first, which is why its patch is made at offset 0.
Rec undaimedAward(int first) {
  return layout({{"id", 8}, {"idOwner", 4}, {"idAward", 4}, {"usType", 2}, {"uiValue", 4},
                 {"uiParam1", 4}, {"uiParam2", 4}},
                first);
}

// Three words, 12 bytes, the same size AwardHelp expects for an award without an owner.
Rec award(int first) { return layout({{"emType", 4}, {"uiVal", 4}, {"uiNum", 4}}, first); }

// A queue: its header and all six slots, whatever "usMaxCount" says.
Rec queue(int first, int maxCount) {
  // The record takes 68 bytes: 8 for the header and 10 for each slot. A reader that took only
  // "usMaxCount" slots would start the next queue in the wrong place.
  Rec q;
  q.bytes.u16(first).u16(maxCount).u32(first + 1);
  std::vector<std::string> slots;
  for (int k = 0; k < 6; ++k) {
    // A slot uses up three values, so slot k starts at first + 2 + 3k. For queue(1, 2) the header
    // holds 1, 2 and 2, slot 0 holds 3 to 5 and slot 5 holds 18 to 20.
    Rec s = layout({{"uiStartTime", 4}, {"uiLossTime", 4}, {"usTimeout", 2}}, first + 2 + 3 * k);
    q.bytes.raw(s.bytes);
    slots.push_back(s.dict());
  }
  q.entries = {{"id", N(first)}, {"usMaxCount", N(maxCount)}, {"uiTimePool", N(first + 1)},
               {"data", A(slots)}};
  return q;
}

// A mask block of `type` whose entries count up from `first` (cut to the entry width).
Rec mask(int type, int first) {
  // The block itself carries no type, only its 64 entries. The type is known from the byte before
  // it (message 65) or from its position (message 66).
  Rec m;
  // Odd types have 1-byte entries and even types 2-byte ones, so a block is 64 or 128 bytes long.
  int width = type % 2 == 0 ? 2 : 1;
  std::vector<std::string> entries;
  for (int i = 0; i < 64; ++i) {
    // The expected value is cut just as the payload is. mask(1, 250) runs 250 to 255 and then goes
    // on from 0, which also shows that entries above 127 stay positive.
    uint64_t v = static_cast<uint64_t>(first + i) & (width == 1 ? 0xFF : 0xFFFF);
    m.bytes.put(v, width);
    entries.push_back(N(static_cast<int64_t>(v)));
  }
  m.entries = {{"ucType", N(type)}, {"datas", A(entries)}};
  return m;
}

// A recruitment offer; `firstCount` replaces the count byte of slot 0 when not negative.
Rec recruitOffer(int first, int firstCount = -1) {
  // The offer is 24 bytes: a 6-byte head and three 6-byte slots. -1 means no replacement, so a
  // count of 0 can still be asked for.
  Rec o;
  o.bytes.u32(first).u16(first + 1);
  std::vector<std::string> slots;
  for (int k = 0; k < 3; ++k) {
    Rec s = layout({{"idHeroType", 4}, {"usCount", 1}, {"ucBind", 1}}, first + 2 + 3 * k);
    // Byte 4 of a slot is its count, behind the 4-byte hero type. The patch changes the payload
    // byte and the expected entry together; 0xFF must arrive as 255, not as -1.
    if (k == 0 && firstCount >= 0) s = patched(s, 4, Bytes().u8(firstCount), "usCount", N(firstCount));
    o.bytes.raw(s.bytes);
    slots.push_back(s.dict());
  }
  o.entries = {{"uiStartTime", N(first)}, {"usCdTime", N(first + 1)}, {"data", A(slots)}};
  return o;
}

// An 18-byte record: "usLevel" takes 2 bytes at offset 12, so "uiExp" follows at 14 without
// padding.
Rec astrologySkill(int first) {
  return layout({{"id", 4}, {"idOwner", 4}, {"idType", 4}, {"usLevel", 2}, {"uiExp", 4}}, first);
}

// A 20-byte record with 4-, 2- and 1-byte fields in a row. The single bytes "ucLevel" and
// "ucStatus" lie at offsets 10 and 11.
Rec appointAward(int first) {
  return layout({{"id", 4}, {"idType", 4}, {"usCount", 2}, {"ucLevel", 1}, {"ucStatus", 1},
                 {"uiLastAwardTime", 4}, {"idAwardSet", 4}},
                first);
}

// The first row ends in 0x80000000 to show that this word reaches the scripts signed, as
// -2147483648. For the level-up, only result 1 brings the building along; result 2 is tried with a
// record present and must still hand over the result alone.
std::vector<Case> buildingFunctions() {
  Rec e = edificeRecord(1);
  return {
      {"UseFunction", 27, Bytes().u16(1).u8(2).u32(3).u32(4).u32(5).u32(0x80000000u).str(),
       {Call("GSUseEdificeFunRes", {N(1), N(2), N(3), N(4), N(5), N(I32(0x80000000u))})}},
      {"LevelUp", 26, Bytes().u8(1).raw(e.bytes).str(),
       {Call("GSUserEdificeLevelUp", {N(1), e.dict()})}},
      // Any other result reads nothing more.
      {"LevelUpFailed", 26, Bytes().u8(0).str(), {Call("GSUserEdificeLevelUp", {N(0)})}},
      {"LevelUpResultTwo", 26, Bytes().u8(2).raw(e.bytes).str(),
       {Call("GSUserEdificeLevelUp", {N(2)})}},
  };
}

// The list and the single formation end in the same callback. The list makes one call for each
// record, so an empty one makes none and both list rows are marked count-gated.
std::vector<Case> formationsAndItems() {
  // Sixteen values each from 1, 20 and 40 leave gaps between the ranges, so no number occurs in
  // two formations and the order of the three calls is checked as well.
  Flat f1 = formation(1), f2 = formation(20), f3 = formation(40);
  // Bytes 20 and 21 (the sixth value) are 34 12.
  Flat f6 = formation(1);
  // Different values in the two bytes prove the byte order: low byte first gives 0x1234, which is
  // 4660. The counting values are too small to show this, as their high bytes are 0.
  std::string raw = f6.bytes.str();
  raw[20] = 0x34;
  raw[21] = 0x12;
  f6.bytes = Bytes().raw(raw);
  f6.values[5] = N(0x1234);
  return {
      // One call per formation.
      {"FormationList", 40, Bytes().u8(3).raw(f1.bytes).raw(f2.bytes).raw(f3.bytes).str(),
       {formationCall(f1), formationCall(f2), formationCall(f3)}, true},
      {"FormationListEmpty", 40, Bytes().u8(0).str(), {}, true},
      {"Formation", 41, f6.bytes.str(), {formationCall(f6)}},
      {"ChangeDefault", 42, Bytes().u8(1).u32(2).str(), {Call("GSChangeDefaultFromation", {N(1), N(2)})}},
      {"Change", 43, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSChangeFromation", {N(1), N(2), N(3)})}},
      {"UseItem", 28, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSUseItemResult", {N(1), N(2), N(3)})}},
      {"UnEquip", 29, Bytes().u8(1).u32(2).str(), {Call("GSUnEquipResult", {N(1), N(2)})}},
  };
}

// The two bytes behind the leading word decide the last-page flag: 2 and 2 or 1 and 1 give true, 2
// and 1 give false. The count follows them. An empty page still makes its call, with an empty
// array.
std::vector<Case> shop() {
  Rec g1 = goods(1), g2 = goods(10);
  // A chest entry is 6 bytes, two single bytes and a word. The starts 1 and 5 keep the values of
  // both entries apart.
  Rec c1 = layout({{"ucItemType", 1}, {"ucItemNum", 1}, {"idItem", 4}}, 1);
  Rec c2 = layout({{"ucItemType", 1}, {"ucItemNum", 1}, {"idItem", 4}}, 5);
  return {
      // The last-page flag is the first value here.
      {"GoodsListLastPage", 45, Bytes().u32(9).u8(2).u8(2).u8(2).raw(cat({g1, g2})).str(),
       {Call("GSGoodsList", {B(true), N(9), dicts({g1, g2})})}},
      {"GoodsListFirstPage", 45, Bytes().u32(9).u8(2).u8(1).u8(1).raw(g1.bytes).str(),
       {Call("GSGoodsList", {B(false), N(9), dicts({g1})})}},
      {"GoodsListEmpty", 45, Bytes().u32(9).u8(1).u8(1).u8(0).str(),
       {Call("GSGoodsList", {B(true), N(9), A({})})}},
      {"Buy", 46, Bytes().u8(1).u32(2).u32(3).u16(4).u32(5).u32(6).str(),
       {Call("GSBuyShopGoods", {N(1), N(2), N(3), N(4), N(5), N(6)})}},
      {"StoreGoods", 142, Bytes().u8(2).raw(cat({g1, g2})).str(), {Call("GSGoodsInfo", {dicts({g1, g2})})}},
      {"Chest", 135, Bytes().u8(2).raw(cat({c1, c2})).str(), {Call("GSRecvChestItemList", {dicts({c1, c2})})}},
  };
}

// The leading 16-bit word of the task list is not passed on: 7 appears in no expected call. A
// single task update uses the list's callback with an extra true, by which scripts can tell it
// from a full list.
std::vector<Case> tasksAndAwards() {
  Rec t1 = task(1), t2 = task(20);
  // 2 + 2^32 in "StartTime" reaches the scripts as 2, in "CreateTime" whole.
  Bytes wide = Bytes().u64((1ULL << 32) + 2);
  // The inner patch changes "StartTime" at byte 28, the outer one "CreateTime" at byte 44. Both
  // get the same eight bytes, so the two different results come from the reader and not from the
  // input.
  Rec times = patched(patched(task(1), 28, wide, "StartTime", N(2)), 44, wide, "CreateTime",
                      N((1LL << 32) + 2));
  Rec u1 = undaimedAward(1), u2 = undaimedAward(20);
  // The award id is claimed back whole: not cut to its low 32 bits.
  Rec bigId = patched(undaimedAward(1), 0, Bytes().u64((1ULL << 32) + 5), "id", N((1LL << 32) + 5));
  Rec a1 = award(1), a2 = award(4);
  // The shared head of both award pushes, 18 bytes. The all-ones word must arrive as -1, while the
  // 8-byte value behind it needs more than 32 bits and must arrive whole.
  Bytes pushHeader = Bytes().u8(1).u8(2).u32(3).u32(0xFFFFFFFF).u64((1ULL << 40) + 1);
  // Only the result and the closing 8-byte id reach the scripts. 7, 8 and 9 are distinct from
  // both, so passing on one of the skipped words would be noticed. Both claim messages share this
  // payload and the callback.
  Bytes claim = Bytes().u8(1).u32(7).u32(8).u32(9).u64((1ULL << 40) + 3);
  return {
      {"TaskList", 51, Bytes().u16(7).u16(2).raw(cat({t1, t2})).str(), {Call("GSTaskList", {dicts({t1, t2})})}},
      {"TaskListEmpty", 51, Bytes().u16(7).u16(0).str(), {Call("GSTaskList", {A({})})}},
      // The count is signed: a negative one gives no task.
      {"TaskListNegativeCount", 51, Bytes().u16(7).u16(0xFFFF).raw(t1.bytes).str(),
       {Call("GSTaskList", {A({})})}},
      {"TaskTimes", 51, Bytes().u16(0).u16(1).raw(times.bytes).str(), {Call("GSTaskList", {dicts({times})})}},
      {"TaskUpdate", 52, t1.bytes.str(), {Call("GSTaskList", {dicts({t1}), B(true)})}},
      {"TaskAward", 53, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSGetTaskWard", {N(1), N(2), N(3)})}},
      {"ClaimAward", 54, claim.str(), {Call("GSGetAwardResult", {N(1), N((1LL << 40) + 3)})}},
      {"ClaimNpcAward", 55, claim.str(), {Call("GSGetAwardResult", {N(1), N((1LL << 40) + 3)})}},
      {"UnclaimedAwards", 56, Bytes().u32(2).raw(cat({u1, u2})).str(),
       {Call("GSUndaimedAwardList", {dicts({u1, u2})})}, true},
      {"UnclaimedAwardWideId", 56, Bytes().u32(1).raw(bigId.bytes).str(),
       {Call("GSUndaimedAwardList", {dicts({bigId})})}, true},
      {"UnclaimedAwardsNone", 56, Bytes().u32(0).str(), {}, true},
      {"AwardPush", 58, Bytes(pushHeader).u8(2).raw(cat({a1, a2})).str(),
       {Call("GSSynAwardList", {N(1), N(2), N(3), N(-1), N((1LL << 40) + 1), dicts({a1, a2})})}, true},
      {"AwardPushNone", 58, Bytes(pushHeader).u8(0).str(), {}, true},
  };
}

// The rows cover fixed-size blocks, where the length comes from the type or the record and not
// from a count in the payload, next to ordinary counted lists.
std::vector<Case> queuesAndMasks() {
  Rec q1 = queue(1, 2), q2 = queue(40, 6);
  Rec p1 = layout({{"AttriType", 2}, {"AttriVal", 4}}, 1);
  Rec p2 = layout({{"AttriType", 2}, {"AttriVal", 4}}, 3);
  // A counter block beginning 01 00 FF FF.
  Rec counts;
  // The expected array is written next to the payload so both hold the same 64 numbers. Entry 1 is
  // 0xFFFF and must arrive as 65535: counters have no sign, and neighbouring entries are not
  // joined into one word.
  std::vector<std::string> datas;
  for (int i = 0; i < 64; ++i) {
    int v = i == 0 ? 1 : i == 1 ? 0xFFFF : i;
    counts.bytes.u16(v);
    datas.push_back(N(v));
  }
  counts.entries = {{"ucType", N(2)}, {"datas", A(datas)}};
  // The six blocks are sent without type bytes, 576 bytes in all: three of 64 and three of 128.
  // The even types start at 300, 400 and 500, above what one byte can hold, so reading them with
  // the wrong width cannot give the expected values.
  Rec all[6] = {mask(1, 10), mask(2, 300), mask(3, 20), mask(4, 400), mask(5, 30), mask(6, 500)};
  Bytes allBytes;
  for (const Rec& m : all) allBytes.raw(m.bytes);
  Rec wash = layout({{"idHero", 4}, {"nLsVal", 4}, {"nFcVal", 4}, {"nWiVal", 4}}, 1);
  // "nFcVal" is the third word, at byte 8. The value -2 shows that wash point values are read as
  // signed numbers.
  wash = patched(wash, 8, Bytes().u32(0xFFFFFFFE), "nFcVal", N(-2));
  return {
      // Six slots each, also where "usMaxCount" is 2.
      {"Queues", 62, Bytes().u8(5).u8(2).raw(cat({q1, q2})).str(),
       {Call("GSSynQueueListInfo", {N(5), dicts({q1, q2})})}},
      {"QueuesEmpty", 62, Bytes().u8(5).u8(0).str(), {Call("GSSynQueueListInfo", {N(5), A({})})}},
      {"ClearQueue", 63, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSClearQueueTime", {N(1), N(2), N(3)})}},
      {"HeroAttributes", 64, Bytes().u32(9).u8(2).raw(cat({p1, p2})).str(),
       {Call("GSGeneralAttribute", {N(9), dicts({p1, p2})})}},
      {"MaskBytes", 65, Bytes().u8(1).raw(mask(1, 250).bytes).str(), {Call("GSMaskInfo", {dicts({mask(1, 250)})})}},
      {"MaskCounters", 65, Bytes().u8(2).raw(counts.bytes).str(), {Call("GSMaskInfo", {dicts({counts})})}},
      {"MaskUnknownType", 65, Bytes().u8(7).raw(mask(1, 0).bytes).str(), {Call("GSMaskInfo", {A({})})}},
      {"MaskTypeZero", 65, Bytes().u8(0).str(), {Call("GSMaskInfo", {A({})})}},
      {"AllMasks", 66, allBytes.str(),
       {Call("GSMaskInfo", {dicts({all[0], all[1], all[2], all[3], all[4], all[5]})})}},
      {"WashPoints", 67, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSGeneralWashPointRet", {N(1), N(2), N(3)})}},
      {"WashPointsSaved", 68, Bytes().u8(1).u32(2).str(), {Call("GSGeneralWashPointSaveRet", {N(1), N(2)})}},
      {"WashPointData", 69, wash.bytes.str(), {Call("GSGeneralWashPointData", {wash.dict()})}},
  };
}

// Two offers that differ only in the count byte of slot 0, then plain result messages of one byte
// and one or two words, and the counted astrology list, which calls even when empty.
std::vector<Case> recruitment() {
  Rec offer = recruitOffer(1), countFF = recruitOffer(1, 0xFF);
  Rec s1 = astrologySkill(1), s2 = astrologySkill(10);
  return {
      {"RecruitOffer", 81, offer.bytes.str(), {Call("GSSynHeroRecruitList", {offer.dict()})}},
      {"RecruitOfferCountFF", 81, countFF.bytes.str(), {Call("GSSynHeroRecruitList", {countFF.dict()})}},
      {"Recruit", 82, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSRecruitHero", {N(1), N(2), N(3)})}},
      {"UpdateHero", 83, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSUpdateHero", {N(1), N(2), N(3)})}},
      {"DefenceSoldiers", 87, Bytes().u8(1).u32(2).u32(3).str(), {Call("GSDefSoldier", {N(1), N(2), N(3)})}},
      {"JoinFaction", 107, Bytes().u8(1).u32(2).str(), {Call("GSJoinFactionRes", {N(1), N(2)})}},
      {"Astrology", 132, Bytes().u8(2).raw(cat({s1, s2})).str(), {Call("GSSynAstrologySkill", {dicts({s1, s2})})}},
      {"AstrologyEmpty", 132, Bytes().u8(0).str(), {Call("GSSynAstrologySkill", {A({})})}},
      {"DeleteHero", 134, Bytes().u8(1).u32(2).str(), {Call("GSDeleteGeneralResult", {N(1), N(2)})}},
  };
}

// Some callbacks serve two messages, and their first argument tells which one came: 1 or 2 for the
// member pair, and likewise for the VIP pair. The shorter message of a pair fills its missing last
// argument with 0.
std::vector<Case> accountServices() {
  Rec d1 = tmpDataRecord(1), d2 = tmpDataRecord(30);
  Rec w1 = appointAward(1), w2 = appointAward(10);
  return {
      {"BuyToken", 130, Bytes().u8(1).u32(2).str(), {Call("GSSynBuyTokenResult", {N(1), N(2)})}},
      {"OnlineAwardTime", 131, Bytes().u32(1).u32(2).str(), {Call("GSSynOnlineAwardTime", {N(1), N(2)})}},
      {"Recharge", 133, Bytes().u8(1).u32(2).u32(3).u32(4).u64((1ULL << 40) + 5).str(),
       {Call("GSRrechargeResult", {N(1), N(2), N(3), N(4), N((1LL << 40) + 5)})}},
      // The award reply has no value: 0 stands in its place.
      {"MemberAward", 138, Bytes().u8(1).str(), {Call("GSRecvZorMemberOpreate", {N(1), N(1), N(0)})}},
      {"MemberRenewal", 139, Bytes().u8(0).u32(7).str(), {Call("GSRecvZorMemberOpreate", {N(2), N(0), N(7)})}},
      {"VipGiftGold", 140, Bytes().u8(1).u32(5).u32(6).str(), {Call("GSRecvVIPOpreate", {N(1), N(1), N(5), N(6)})}},
      {"VipPack", 141, Bytes().u8(0).u32(7).str(), {Call("GSRecvVIPOpreate", {N(2), N(0), N(7), N(0)})}},
      {"AppointInfo", 143, Bytes().u8(2).raw(cat({d1, d2})).str(), {Call("GSRecvSynAppiontInfo", {dicts({d1, d2})})}},
      {"AppointAwards", 144, Bytes().u8(2).raw(cat({w1, w2})).str(),
       {Call("GSRecvAppiontAwardList", {dicts({w1, w2})})}},
      {"AppointAwardsEmpty", 144, Bytes().u8(0).str(), {Call("GSRecvAppiontAwardList", {A({})})}},
      {"AppointAward", 145, Bytes().u8(1).u32(2).str(), {Call("GSRecvAppiontAward", {N(1), N(2)})}},
      {"AppointItem", 146, Bytes().u8(1).u32(2).u32(3).u32(4).str(),
       {Call("GSRecvGetAppiontItem", {N(1), N(2), N(3), N(4)})}},
      {"InviteBusinessMan", 147, Bytes().u8(1).u32(2).u32(3).str(),
       {Call("GSRecvInviteBusinessMan", {N(1), N(2), N(3)})}},
  };
}

// Joins the tables in a fixed order. gtest calls this while registering the tests, before a
// session exists, so the tables must not depend on one. Sweep calls it again to reuse the same
// rows.
std::vector<Case> allCases() {
  std::vector<Case> all;
  // The family functions have the same signature, which lets `auto` settle on one function pointer
  // type. A new table takes part in the replay and in both sweeps once it is named here.
  for (auto family : {buildingFunctions, formationsAndItems, shop, tasksAndAwards, queuesAndMasks,
                      recruitment, accountServices}) {
    std::vector<Case> rows = family();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}

// One session for the whole file, with the families' callbacks recorded.
class GeneralSession : public ::testing::Test {
protected:
  // gtest runs this once for each suite built on the class, so GeneralReceive, OverCounted and
  // Sweep each get a fresh session in turn. Within a suite the tests share it.
  static void SetUpTestSuite() {
    session = new LuaSession();
    // The recorders must be registered before the first message, or the calls of these families
    // would leave no trace in takeCalls.
    ASSERT_EQ(session->run(registerGeneralCallbacks()), "");
  }
  static void TearDownTestSuite() {
    delete session;
    // Cleared because the next suite uses the same static pointer.
    session = nullptr;
  }
  // Returns only the calls this one message made. The first takeCalls throws away what an earlier
  // message left behind; without it a shared session would mix the tests.
  std::vector<std::string> feed(uint16_t opcode, const std::string& payload) {
    session->takeCalls();
    session->receive(opcode, payload);
    return session->takeCalls();
  }
  static LuaSession* session;
};

LuaSession* GeneralSession::session = nullptr;

// Combines the shared session with one table row for each test, so a failing message is reported
// under its own name.
class GeneralReceive : public GeneralSession, public ::testing::WithParamInterface<Case> {};

// Whole, well-formed messages: the calls must match in text, number and order, and no error line
// may be logged on the way.
TEST_P(GeneralReceive, CallsTheScripts) {
  const Case& c = GetParam();
  // The log is shared by the process, so lines of earlier tests must go before the error check
  // below.
  androidhost::clearLogLines();
  EXPECT_EQ(feed(c.opcode, c.payload), c.calls);
  for (const androidhost::LogLine& line : androidhost::recentLogLines())
    EXPECT_EQ(line.text.find("|ERR|"), std::string::npos) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Messages, GeneralReceive, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Counts the payload cannot back: only the records that are there are converted, at once, and
// the fault is logged.
class OverCounted : public GeneralSession, public ::testing::WithParamInterface<Case> {};

// Each payload promises more than it holds. Where a second record is begun but not finished, as
// with the 10 of 30 bytes of an award or 51 of 52 of a formation, it must be dropped, not filled
// up. 0x7FFF is the largest count the signed task count can hold.
std::vector<Case> overCounted() {
  Rec u1 = undaimedAward(1);
  Rec t1 = task(1);
  Rec g1 = goods(1);
  Flat f1 = formation(1);
  Rec m1 = mask(1, 10);
  std::vector<std::string> zeroEntries(64, N(0));
  // Expected values only, for mask types 2 to 6 at index type - 2. They have no bytes because the
  // payload ends after the first block.
  Rec zeros[5];
  for (int type = 2; type <= 6; ++type)
    zeros[type - 2].entries = {{"ucType", N(type)}, {"datas", A(zeroEntries)}};
  Rec q = queue(1, 2);
  return {
      {"UnclaimedAwardsCountAllOnes", 56, Bytes().u32(0xFFFFFFFF).raw(u1.bytes).raw(u1.bytes.cut(10)).str(),
       {Call("GSUndaimedAwardList", {dicts({u1})})}},
      {"TasksCountMax", 51, Bytes().u16(0).u16(0x7FFF).raw(t1.bytes).str(), {Call("GSTaskList", {dicts({t1})})}},
      {"GoodsCount255", 45, Bytes().u32(1).u8(1).u8(1).u8(255).raw(g1.bytes).str(),
       {Call("GSGoodsList", {B(true), N(1), dicts({g1})})}},
      {"FormationsCount255", 40, Bytes().u8(255).raw(f1.bytes).raw(f1.bytes.cut(51)).str(), {formationCall(f1)}},
      {"QueuesCount255", 62, Bytes().u8(0).u8(255).raw(q.bytes).str(), {Call("GSSynQueueListInfo", {N(0), dicts({q})})}},
      // The first block whole, then zeros where the payload ends.
      {"AllMasksShort", 66, m1.bytes.str(),
       {Call("GSMaskInfo", {dicts({m1, zeros[0], zeros[1], zeros[2], zeros[3], zeros[4]})})}},
  };
}

TEST_P(OverCounted, ConvertsOnlyWhatIsThere) {
  const Case& c = GetParam();
  // Error lines are expected here, so they are kept out of the output. Echo is separate from
  // recording: the lines can still be read back below.
  androidhost::setLogEcho(false);
  androidhost::clearLogLines();
  EXPECT_EQ(feed(c.opcode, c.payload), c.calls);
  // One error line is enough; how many a message logs is left open.
  bool logged = false;
  for (const androidhost::LogLine& line : androidhost::recentLogLines())
    logged = logged || line.text.find("|ERR|") != std::string::npos;
  EXPECT_TRUE(logged);
  // Reached even after a failed check, since EXPECT does not leave the test.
  androidhost::setLogEcho(true);
}

INSTANTIATE_TEST_SUITE_P(Messages, OverCounted, ::testing::ValuesIn(overCounted()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Every message of the tables cut short at every length, with each byte in turn raised to 0xFF,
// and as runs of 0xFF (the sanitized build checks that no read leaves the payload).
class Sweep : public GeneralSession {
protected:
  // The sweeps feed thousands of broken payloads, and echoing each logged fault would bury the
  // test output.
  void SetUp() override { androidhost::setLogEcho(false); }
  void TearDown() override { androidhost::setLogEcho(true); }
};

// Covers lengths 0 to size - 1; the whole payload is left to CallsTheScripts. Only the number of
// calls is checked, as the values depend on where the cut falls.
TEST_F(Sweep, TruncatedPayloadsStillMakeTheirCalls) {
  for (const Case& c : allCases()) {
    for (size_t n = 0; n < c.payload.size(); ++n) {
      size_t calls = feed(c.opcode, c.payload.substr(0, n)).size();
      if (!c.countGated) {
        EXPECT_GE(calls, 1u) << c.name << " cut to " << n;
      }
      // A cut message must not call more often than the whole one. The floor of 1 is for rows that
      // expect no call, where the comparison would otherwise allow none.
      EXPECT_LE(calls, std::max<size_t>(c.calls.size(), 1)) << c.name << " cut to " << n;
    }
  }
}

// Raising a byte can turn a count into 255 or more but never a non-zero count into 0. So rows that
// make calls must still make one, count-gated or not. There is no upper limit, because a raised
// count may bring further records into play.
TEST_F(Sweep, OverCountedPayloadsStillMakeTheirCalls) {
  for (const Case& c : allCases()) {
    for (size_t i = 0; i < c.payload.size(); ++i) {
      // A fresh copy each time, so exactly one byte differs from the valid message.
      std::string p = c.payload;
      p[i] = '\xff';
      size_t calls = feed(c.opcode, p).size();
      if (!c.calls.empty()) {
        EXPECT_GE(calls, 1u) << c.name << " byte " << i;
      }
    }
    // These runs depend on the opcode alone. 0 gives an empty payload, the small sizes end inside
    // heads and first fields, and 577 is one byte more than the 576 of the six mask blocks.
    for (size_t n : {0, 1, 2, 3, 5, 8, 13, 64, 577, 700}) {
      size_t calls = feed(c.opcode, std::string(n, '\xff')).size();
      if (!c.countGated) {
        EXPECT_GE(calls, 1u) << c.name << " ones " << n;
      }
    }
  }
}

// The award converter with its owner flag, as the team-battle messages use it: the short form's
// three keys, and "idOwner" from the four bytes behind them only when asked for.
TEST(AwardHelp, OwnerOnlyWhenAsked) {
  CGameLogic* logic = CGameLogic::create();
  std::string bytes = Bytes().u32(1).u32(2).u32(3).u32(0xFFFFFFFF).str();
  // Points into `bytes`, which must stay alive and unchanged until both conversions are done.
  const uint8_t* award = reinterpret_cast<const uint8_t*>(bytes.data());
  GameRecord::LuaList list;
  // Both calls read the same 16 bytes and add one entry each to the end of the list, so the front
  // is the short form and the back the one with the owner.
  logic->RecvAwardHelp(list, award, 0);
  logic->RecvAwardHelp(list, award, 1);
  // Has to stop the test on failure: front and back of an empty list are undefined.
  ASSERT_EQ(list.size(), 2u);
  const CPelLuaValueDict& shortForm = list.front().dictValue();
  const CPelLuaValueDict& withOwner = list.back().dictValue();
  EXPECT_EQ(shortForm.size(), 3u);
  EXPECT_EQ(shortForm.count("idOwner"), 0u);
  EXPECT_EQ(withOwner.size(), 4u);
  EXPECT_EQ(withOwner.at("emType").intValue(), 1);
  EXPECT_EQ(withOwner.at("uiNum").intValue(), 3);
  // The all-ones word gives -1, so the owner is read as a signed number.
  EXPECT_EQ(withOwner.at("idOwner").intValue(), -1);
  // The record size must agree with what the converter reads, three or four words, since it tells
  // how many bytes an award takes.
  EXPECT_EQ(CGameLogic::AwardRecord(0).size, 12u);
  EXPECT_EQ(CGameLogic::AwardRecord(1).size, 16u);
  logic->release();
}

}  // namespace
