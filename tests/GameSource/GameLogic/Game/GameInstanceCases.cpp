// Battle reports, instances, cities, top lists and team battles: frames and the calls they make.
#include <algorithm>
#include "GameSource/GameLogic/Game/GameFamilyCases.h"

namespace gametest {

namespace {

// Walks the mask from its lowest bit and stops once no set bit is left, so the list is as long as
// the highest set bit needs: 5 gives true, false, true. A mask of 0 gives an empty list, and 1 <<
// 63 gives 64 entries of which the last alone is true.
std::string bools(uint64_t mask) {
  std::vector<std::string> bits;
  for (; mask; mask >>= 1) bits.push_back(B(mask & 1));
  return A(bits);
}

// _INSTANCE_DATA: "ucOwnerType" is 16 bits (0x0102 here), the two progress bytes arrive as
// arrays of one, the stage mask as booleans.
Rec instanceRecord(int first, uint64_t mask) {
  Rec r;
  // The wire order is fixed by this chain: four 32-bit words, the 16-bit owner type, two single
  // bytes, then three 64-bit values, 44 bytes in all. The two bytes of 0x0102 differ, so reading
  // one byte or swapping them cannot yield the expected 258. first + 4 is written as one byte and
  // has to stay below 256.
  r.bytes.u32(first).u32(first + 1).u32(first + 2).u32(first + 3).u16(0x0102).u8(7).u8(first + 4)
      .u64(mask).u64(first + 5).u64(1ULL << 40);
  // These entries are written by hand beside the bytes, so a change to one needs the same change
  // in the other. The finish time of 1 << 40 does not fit 32 bits, which makes a truncated read
  // show up as a wrong number.
  r.entries = {{"id", N(first)},          {"idOwner", N(first + 1)},
               {"idType", N(first + 2)},  {"uiDurability", N(first + 3)},
               {"ucOwnerType", N(258)},   {"ucStageProgress", A({N(7)})},
               {"ucNpcProgress", A({N(first + 4)})}, {"ui64StageMask", bools(mask)},
               {"ui64StartTime", N(first + 5)}, {"ui64FinishTime", N(1LL << 40)}};
  return r;
}

// Each row names a dictionary key and its width in bytes, in wire order. A width of -32 stands for
// a text field that takes 32 bytes however short the name is.
Rec battleListRecord(int first) {
  return layout({{"id", 4}, {"idOwner", 4}, {"idTarget", 4}, {"usType", 2}, {"usLevel", 2},
                 {"usLookface", 2}, {"ucOwnerTroopsLossRate", 1}, {"ucTargetTroopsLossRate", 1},
                 {"ullCreateTime", 8}, {"szOwnerName", -32}, {"szTargetName", -32}},
                first);
}

Rec cityRecord(int first) {
  return layout({{"id", 4}, {"idOwner", 4}, {"idType", 4}, {"ucFactionLimit", 1}, {"ucIsOpen", 1},
                 {"uiOccupyTime", 4}},
                first);
}

Rec cityUserRecord(int first) {
  return layout({{"id", 4}, {"idCity", 4}, {"idOwner", 4}, {"usLevel", 2}, {"usLookface", 2},
                 {"ucFaction", 1}, {"ucOfficial", 1}, {"idGuild", 4}, {"ucBadgeId", 1},
                 {"ucStarLev", 1}, {"uiLastTime", 4}, {"uiLastPlunderTime", 4},
                 {"usTitleID", 2, 3}, {"szName", -32}, {"szGuildName", -32}},
                first);
}

// Pages and snapshots share this layout up to szStrData; the flag adds the one field that
// snapshots carry at the end.
Rec topListRecord(int first, bool snapshot) {
  Rec r = layout({{"usRank", 2}, {"idOwner", 4}, {"idSub", 4}, {"uiLastUpdateTime", 4},
                  {"uiRuleData", 4, 4}, {"uiAppData", 4, 4}, {"szName", -32}, {"szStrData", -32}},
                 first);
  if (snapshot) {
    // Bytes and entries are extended together, or the payload and the expected dictionary would
    // disagree. 900 needs both bytes of the field, so a one-byte read would give 132.
    r.bytes.u16(900);
    r.entries.emplace_back("usAwardCount", N(900));
  }
  return r;
}

Rec teamRecord(int first) {
  return layout({{"usType", 2}, {"idTeam", 4}, {"idBattleground", 4}, {"idOwner", 4, 2},
                 {"uiInsTypeId", 4}, {"ucStageIdx", 1}, {"ucOpenFilter", 1}, {"usNumber", 2},
                 {"szName", -32}},
                first);
}

// The short form is what the member page (sub code 1001) carries; a whole team (1000) and a single
// member (1003) carry the full form with four more bytes.
Rec memberRecord(int first, bool full) {
  Rec r = layout({{"idUser", 4}, {"usLookface", 2}, {"usLevel", 2}, {"ucSex", 1}, {"ucFaction", 1},
                  {"uiTroopsLoss", 4}, {"uiMaxTroops", 4}, {"strName", -32}},
                 first);
  if (full) {
    // The eight fields above come before the tail, so its numbering goes on from first + 8 and its
    // values don't repeat theirs.
    Rec tail = layout({{"usToken", 2}, {"ucReadyState", 1}, {"ucPlayerType", 1}}, first + 8);
    r.bytes.raw(tail.bytes);
    // The tail's entries are appended as well as its bytes, to keep the expected dictionary in
    // step with the payload.
    r.entries.insert(r.entries.end(), tail.entries.begin(), tail.entries.end());
  }
  return r;
}

Rec battlegroundMember(int first) {
  return layout({{"id", 4}, {"usLevel", 2}, {"usLookface", 2}, {"ucFaction", 1}, {"ucSex", 1},
                 {"strName", -32}},
                first);
}

// The two award lists of sub code 3003 differ in record size: the fixed ones take 12 bytes, the
// random ones 16 because an owner id follows. Mixing the two up would shift every record after the
// first.
Rec award(int first, bool owner) {
  if (owner) return layout({{"emType", 4}, {"uiVal", 4}, {"uiNum", 4}, {"idOwner", 4}}, first);
  return layout({{"emType", 4}, {"uiVal", 4}, {"uiNum", 4}}, first);
}

// One blow of a round as the scripts see it. On the wire it takes 10 bytes: a 16-bit index and two
// 32-bit ids.
std::string action(int index, int atk, int dest) {
  return D({{"index", N(index)}, {"uiAtkID", N(atk)}, {"uiDestID", N(dest)}});
}

// The team messages share one callback, which tells them apart by its first argument, the sub
// code; the content always goes in a dictionary.
std::string teamMsg(int code, const std::string& dictionary) {
  return Call("GSTeamBattleMsg", {N(code), dictionary});
}

// A result reply of the team messages: the 16-bit "ucRes" and five words.
Bytes teamResult(int code) { return Bytes().u16(code).u16(300).u32(1).u32(2).u32(3).u32(4).u32(0xFFFFFFFF); }
// What teamResult must turn into. 300 shows that ucRes is read as 16 bits in spite of its prefix,
// and the last word, 0xFFFFFFFF, has to arrive as the signed -1.
std::string teamResultDict() {
  return D({{"ucRes", N(300)}, {"nVal1", N(1)}, {"nVal2", N(2)}, {"nVal3", N(3)}, {"nVal4", N(4)},
            {"nVal5", N(-1)}});
}

// An empty dictionary reaches Lua as an empty table, which the recorder prints as "[]".
const std::string kEmptyTable = A({});

// Message 60 starts with a 16-bit kind that decides how the rest is read: 1 is a header, 2 a list
// of attacks, 3 a list of effects. For the lists, the next 16 bits are the record count.
std::vector<RecvCase> battleReports() {
  Rec header = battleInfoRecord(1);
  // The offsets follow from battleInfoRecord: the fields before the owner name take 4+2+4+8+4+4+4
  // = 30 bytes, and the target name starts 32 bytes later, at 62. A name of 32 letters leaves no
  // room for a terminating zero, so a reader that looks for one would run on into the "B".
  Rec names = patched(patched(header, 30, Bytes().field(std::string(32, 'A'), 32), "szOwnerName",
                              S(std::string(32, 'A'))),
                      62, Bytes().field("B", 32), "szTargetName", S("B"));
  // Above 32 bits (the scripts' numbers are doubles, exact to 2^53).
  Rec big = patched(header, 10, Bytes().u64(0x0000010000000005ULL), "idInstanceAward",
                    N(0x0000010000000005LL));
  // The starting numbers lie far apart so that the two records share no run of values; swapped or
  // misaligned records then can't pass for the right ones.
  Rec a1 = attackRecord(1), a2 = attackRecord(40);
  // uiTroops sits at offset 20: two 16-bit ids, six single bytes and five 16-bit values come
  // before it. All bits set must reach Lua as -1, so the field is handed over as a signed number
  // despite its prefix.
  Rec minusOne = patched(a1, 20, Bytes().u32(0xFFFFFFFF), "uiTroops", N(-1));
  Rec e1 = attackEffectRecord(1);
  // A row holds its name, the message number, the payload and the Lua calls expected from it; the
  // trailing true marks the row whose count exceeds its payload. An empty attack list still makes
  // a call, with an empty table. Kinds 0 and 4 make a call too, but with the kind alone, even
  // where a count of 5 follows.
  return {
      {"BattleHeader", 60, Bytes().u16(1).u16(0).raw(header.bytes).str(),
       {Call("GBattleInfo", {N(1), header.dict()})}},
      // The two bytes after the kind have no effect.
      {"BattleHeaderPadding", 60, Bytes().u16(1).u16(0xBEEF).raw(header.bytes).str(),
       {Call("GBattleInfo", {N(1), header.dict()})}},
      // A name filling its field is not joined to the next one.
      {"BattleHeaderFullName", 60, Bytes().u16(1).u16(0).raw(names.bytes).str(),
       {Call("GBattleInfo", {N(1), names.dict()})}},
      {"BattleHeader64Bits", 60, Bytes().u16(1).u16(0).raw(big.bytes).str(),
       {Call("GBattleInfo", {N(1), big.dict()})}},
      {"BattleAttacksNone", 60, Bytes().u16(2).u16(0).str(), {Call("GBattleInfo", {N(2), A({})})}},
      {"BattleAttacks", 60, Bytes().u16(2).u16(2).raw(cat({minusOne, a2})).str(),
       {Call("GBattleInfo", {N(2), dicts({minusOne, a2})})}},
      {"BattleEffects", 60, Bytes().u16(3).u16(1).raw(e1.bytes).str(),
       {Call("GBattleInfo", {N(3), dicts({e1})})}},
      {"BattleKindZero", 60, Bytes().u16(0).u16(5).str(), {Call("GBattleInfo", {N(0)})}},
      {"BattleKindFour", 60, Bytes().u16(4).str(), {Call("GBattleInfo", {N(4)})}},
      // More attacks announced than the payload holds: the whole ones that are there.
      {"BattleAttacksOverCounted", 60, Bytes().u16(2).u16(65535).raw(a1.bytes).str(),
       {Call("GBattleInfo", {N(2), dicts({a1})})}, true},
  };
}

std::vector<RecvCase> instances() {
  // The three masks cover the lengths a stage list can take: 5 gives three entries, 0 gives none
  // and bit 63 gives all 64.
  Rec i1 = instanceRecord(1, 5), i2 = instanceRecord(20, 0), top = instanceRecord(30, 1ULL << 63);
  Rec b1 = battleListRecord(1);
  // An instance list without records makes no call at all, whereas an empty battle list calls back
  // with an empty table. Of the values before the instance count (9, 5, 7, 8) just the second, 5,
  // reaches Lua. A single instance (49) uses the list's callback with a list of one and no second
  // argument, so scripts can tell the two by the argument count.
  return {
      {"InstanceListEmpty", 48, Bytes().u8(1).u8(2).u8(3).u16(4).u16(0).str(), {}},
      {"InstanceList", 48, Bytes().u8(9).u8(5).u8(7).u16(8).u16(3).raw(cat({i1, i2, top})).str(),
       {Call("GSInstanceList", {dicts({i1, i2, top}), N(5)})}},
      {"InstanceInfo", 49, i1.bytes.str(), {Call("GSInstanceList", {dicts({i1})})}},
      {"ActivateInstance", 50, Bytes().u8(1).u32(0xFFFFFFFF).str(),
       {Call("GSActivateInstance", {N(1), N(-1)})}},
      {"InstanceDetail", 155, Bytes().u8(2).u32(77).str(),
       {Call("GSInstanceDetailRes", {N(2), N(77)})}},
      // Only the low half of the last field, as a 32-bit value.
      {"AttackTarget", 59, Bytes().u8(1).u32(2).u32(3).u32(4).u64(0x0000000100000001ULL).str(),
       {Call("GSAttackTargetRes", {N(1), N(2), N(3), N(4), N(1)})}},
      {"BattleListEmpty", 61, Bytes().u8(0).str(), {Call("GSBattleListRes", {A({})})}},
      {"BattleList", 61, Bytes().u8(1).raw(b1.bytes).str(),
       {Call("GSBattleListRes", {dicts({b1})})}},
  };
}

std::vector<RecvCase> cities() {
  Rec c1 = cityRecord(1), c2 = cityRecord(10);
  Rec u1 = cityUserRecord(1);
  // The boolean tells scripts whether they got the list message (109 and 110, true) or a single
  // record (111 and 112, false), which arrives as a list of one. An empty list is still reported,
  // so that scripts learn there is nothing.
  return {
      {"CityListEmpty", 109, Bytes().u8(0).str(), {Call("GSRecvCitysData", {A({}), B(true)})}},
      {"CityList", 109, Bytes().u8(2).raw(cat({c1, c2})).str(),
       {Call("GSRecvCitysData", {dicts({c1, c2}), B(true)})}},
      {"OneCity", 111, c1.bytes.str(), {Call("GSRecvCitysData", {dicts({c1}), B(false)})}},
      {"CityUserList", 110, Bytes().u8(1).raw(u1.bytes).str(),
       {Call("GSRecvCitysPlayerData", {dicts({u1}), B(true)})}},
      {"OneCityUser", 112, u1.bytes.str(),
       {Call("GSRecvCitysPlayerData", {dicts({u1}), B(false)})}},
      {"MoveIntoCity", 113, Bytes().u8(1).u32(2).u32(3).str(),
       {Call("GSRecvCitysMoveRes", {N(1), N(2), N(3)})}},
  };
}

std::vector<RecvCase> topLists() {
  Rec p1 = topListRecord(1, false), p2 = topListRecord(30, false);
  Rec s1 = topListRecord(1, true);
  // The rows below append to copies of this head. The builder changes the object it is called on,
  // as the statements on rounds further down rely on, so appending to the head itself would leak
  // one row's bytes into the next.
  Bytes head = Bytes().u32(0xFFFFFFFF).u16(2).u16(3).u16(4);
  Bytes result = Bytes().u8(1).u32(2).u32(3).u32(4).u64(1ULL << 40);
  // The strings behind an initializer_list live as long as this variable, so the rows may use it
  // inside this function, but it must not be returned or kept.
  std::initializer_list<std::string> values = {N(1), N(2), N(3), N(4), N(1LL << 40)};
  // Page and snapshot differ in the boolean they pass and in the extra field of the snapshot
  // record. Messages 150 to 153 have one and the same body, so the callback name is what these
  // rows tell apart.
  return {
      {"TopListPage", 148, Bytes(head).u16(2).raw(cat({p1, p2})).str(),
       {Call("GSRecvSynTopListData", {N(-1), N(2), N(3), N(4), B(false), dicts({p1, p2})})}},
      {"TopListPageEmpty", 148, Bytes(head).u16(0).str(),
       {Call("GSRecvSynTopListData", {N(-1), N(2), N(3), N(4), B(false), A({})})}},
      {"TopListSnapshot", 149, Bytes(head).u16(1).raw(s1.bytes).str(),
       {Call("GSRecvSynTopListData", {N(-1), N(2), N(3), N(4), B(true), dicts({s1})})}},
      {"TopSnapAward", 150, result.str(), {Call("GSRecvTopSnapListAward", values)}},
      {"PracticeAward", 151, result.str(), {Call("GSGetPracticeInstanceAward", values)}},
      {"PracticeIndex", 152, result.str(), {Call("GSSetPracticeInstancIndex", values)}},
      {"AreaTimes", 153, result.str(), {Call("GSRecvAddAreaTimes", values)}},
  };
}

// Message 154 covers a whole family: its first 16 bits are a sub code that selects the layout of
// the rest and is passed on to the script.
std::vector<RecvCase> teamBattles() {
  Rec t1 = teamRecord(1), t2 = teamRecord(40);
  Rec full1 = memberRecord(1, true), full2 = memberRecord(50, true);
  Rec short1 = memberRecord(1, false), short2 = memberRecord(50, false);
  Rec g1 = battlegroundMember(1), g2 = battlegroundMember(20), g3 = battlegroundMember(40);
  Rec fixed = award(1, false), rand1 = award(10, true), rand2 = award(20, true);
  // The head of a battle replay: battle id 9, win flag 1 and the number of rounds, 2.
  Bytes rounds = Bytes().u32(9).u8(1).u16(2);
  // Round 1 announces three blows, each with its index and the ids of attacker and target.
  rounds.u16(1).u16(3).u16(0).u32(10).u32(20).u16(1).u32(11).u32(21).u16(2).u32(12).u32(22);
  // Round 2 has a count of 0: it must still appear in the result, with an empty roundData.
  rounds.u16(2).u16(0);
  std::string bigRounds =
      A({D({{"usRound", N(1)}, {"roundData", A({action(0, 10, 20), action(1, 11, 21), action(2, 12, 22)})}}),
         D({{"usRound", N(2)}, {"roundData", A({})}})});
  // An unknown sub code still reaches Lua, with an empty table. Sub codes 2, 13 and 2004 share the
  // result layout. In 1000 the member count stands before the team record and the members after
  // it. In 3000 both counts come first and the records follow in one run: counts 1 and 2 make g1
  // an attacker and g2, g3 targets. When both counts are 65535 and one record is there, the first
  // list takes it and the second stays empty.
  return {
      {"TeamUnknownSubCode", 154, Bytes().u16(999).u32(5).str(), {teamMsg(999, kEmptyTable)}},
      {"TeamPage", 154, Bytes().u16(1).u32(7).u16(8).u16(9).u16(2).raw(cat({t1, t2})).str(),
       {teamMsg(1, D({{"idPriority", N(7)}, {"maxNum", N(8)}, {"page", N(9)},
                      {"TeamData", dicts({t1, t2})}}))}},
      {"TeamResultFirst", 154, teamResult(2).str(), {teamMsg(2, teamResultDict())}},
      {"TeamResultLast", 154, teamResult(13).str(), {teamMsg(13, teamResultDict())}},
      {"TeamResultBattle", 154, teamResult(2004).str(), {teamMsg(2004, teamResultDict())}},
      {"TeamWithoutMembers", 154, Bytes().u16(1000).u16(0).raw(t1.bytes).str(),
       {teamMsg(1000, D({{"MemberData", A({})}, {"TeamData", dicts({t1})}}))}},
      {"TeamWithMembers", 154, Bytes().u16(1000).u16(2).raw(t1.bytes).raw(cat({full1, full2})).str(),
       {teamMsg(1000, D({{"MemberData", dicts({full1, full2})}, {"TeamData", dicts({t1})}}))}},
      {"TeamMemberPage", 154,
       Bytes().u16(1001).u32(3).u16(4).u16(5).u16(2).raw(cat({short1, short2})).str(),
       {teamMsg(1001, D({{"TeamID", N(3)}, {"MemberSize", N(4)}, {"BeginIdx", N(5)},
                         {"MemberData", dicts({short1, short2})}}))}},
      {"TeamMemberIndex", 154, Bytes().u16(1002).u32(3).u16(2).u32(7).u32(0xFFFFFFFF).str(),
       {teamMsg(1002, D({{"TeamID", N(3)}, {"memberIndex", A({N(7), N(-1)})}}))}},
      {"TeamOneMember", 154, Bytes().u16(1003).u32(3).raw(full1.bytes).str(),
       {teamMsg(1003, D({{"TeamID", N(3)}, {"MemberData", dicts({full1})}}))}},
      {"TeamTarget", 154, Bytes().u16(1004).u32(3).u32(4).str(),
       {teamMsg(1004, D({{"idTeam", N(3)}, {"idTarget", N(4)}}))}},
      {"TeamClosed", 154, Bytes().u16(1005).u32(3).str(), {teamMsg(1005, D({{"idTeam", N(3)}}))}},
      {"TeamRenumbered", 154, Bytes().u16(1006).u32(3).u32(4).u32(5).str(),
       {teamMsg(1006, D({{"TeamID", N(3)}, {"uiOldID", N(4)}, {"uiNewID", N(5)}}))}},
      {"TeamStep", 154, Bytes().u16(2005).u32(3).u8(4).u8(5).str(),
       {teamMsg(2005, D({{"idTeam", N(3)}, {"ucStep", N(4)}, {"ucVal", N(5)}}))}},
      {"BattlegroundAttackersOnly", 154, Bytes().u16(3000).u16(2).u16(0).raw(cat({g1, g2})).str(),
       {teamMsg(3000, D({{"atkItems", dicts({g1, g2})}, {"destItems", A({})}}))}},
      {"BattlegroundBothSides", 154, Bytes().u16(3000).u16(1).u16(2).raw(cat({g1, g2, g3})).str(),
       {teamMsg(3000, D({{"atkItems", dicts({g1})}, {"destItems", dicts({g2, g3})}}))}},
      {"BattlegroundPage", 154, Bytes().u16(3001).u16(1).u16(2).u16(3).u16(1).raw(g1.bytes).str(),
       {teamMsg(3001, D({{"usType", N(1)}, {"usSize", N(2)}, {"usBegin", N(3)},
                         {"items", dicts({g1})}}))}},
      {"TeamBattleRounds", 154, Bytes().u16(3002).raw(rounds).str(),
       {teamMsg(3002, D({{"uiBattleID", N(9)}, {"ucWin", N(1)}, {"BigRoundData", bigRounds}}))}},
      {"TeamBattleAwards", 154, Bytes().u16(3003).u8(1).u8(2).raw(cat({fixed, rand1, rand2})).str(),
       {teamMsg(3003, D({{"defItems", dicts({fixed})}, {"randItems", dicts({rand1, rand2})}}))}},
      // Counts far beyond the payload: only what is there, and no round is made up.
      {"TeamBattleRoundsOverCounted", 154,
       Bytes().u16(3002).u32(9).u8(1).u16(65535).u16(1).u16(65535).u16(0).u32(10).u32(20).str(),
       {teamMsg(3002, D({{"uiBattleID", N(9)}, {"ucWin", N(1)},
                         {"BigRoundData", A({D({{"usRound", N(1)}, {"roundData", A({action(0, 10, 20)})}})})}}))},
       true},
      {"BattlegroundOverCounted", 154, Bytes().u16(3000).u16(65535).u16(65535).raw(g1.bytes).str(),
       {teamMsg(3000, D({{"atkItems", dicts({g1})}, {"destItems", A({})}}))}, true},
      {"TeamAwardsOverCounted", 154, Bytes().u16(3003).u8(255).u8(255).raw(fixed.bytes).str(),
       {teamMsg(3003, D({{"defItems", dicts({fixed})}, {"randItems", A({})}}))}, true},
      {"TeamMemberIndexOverCounted", 154, Bytes().u16(1002).u32(3).u16(65535).u32(7).str(),
       {teamMsg(1002, D({{"TeamID", N(3)}, {"memberIndex", A({N(7)})}}))}, true},
  };
}

}  // namespace

// The patches in battleReports count on this field order: a field added or resized before
// szTargetName moves offsets 10, 30 or 62, and they must be changed with it.
Rec battleInfoRecord(int first) {
  return layout(
      {{"id", 4}, {"usType", 2}, {"idStage", 4}, {"idInstanceAward", 8}, {"idWinner", 4},
       {"idOwner", 4}, {"idTarget", 4}, {"szOwnerName", -32}, {"szTargetName", -32},
       {"idOwnerLookface", 4}, {"idTargetLookface", 4}, {"usOwnerLevel", 2}, {"usTargetLevel", 2},
       {"ucOwnerTroopsLossRate", 1}, {"ucTargetTroopsLossRate", 1}, {"idHeroType", 4, 6},
       {"usPasSkillTypeId", 2, 6}, {"ucPasSkillLevel", 1, 6}, {"ucHeroSoldierTypeId", 1, 6},
       {"ucHeroPos", 1, 6}, {"ucHeroSoldierLevel", 1, 6}, {"uiHeroTroopsLoss", 4, 6},
       {"uiHeroMaxTroops", 4, 6}, {"idTargetHeroType", 4, 6}, {"usTargetPasSkillTypeId", 2, 6},
       {"ucTargetPasSkillLevel", 1, 6}, {"ucTargetdHeroSoldierTypeId", 1, 6},
       {"ucTargetHeroPos", 1, 6}, {"ucTargetHeroSoldierLevel", 1, 6},
       {"uiTargetHeroTroopsLoss", 4, 6}, {"uiTargetHeroMaxTroops", 4, 6}},
      first);
}

// A record takes 28 bytes. The -1 patch in battleReports writes at offset 20, so the fields before
// uiTroops can't change without it.
Rec attackRecord(int first) {
  return layout({{"id", 2}, {"idSkillType", 2}, {"uclSkillLevel", 1}, {"ucRoundId", 1},
                 {"ucSrcPos", 1}, {"ucDestPos", 1}, {"ucAtkCount", 1}, {"ucCount", 1},
                 {"usActFlag", 2}, {"usAtkAdd", 2}, {"usSkillLoss", 2}, {"usMorale", 2},
                 {"usFury", 2}, {"uiTroops", 4}, {"uiAtkPower", 4}},
                first);
}

// The widths given here count, not the prefixes: usTroops takes four bytes.
Rec attackEffectRecord(int first) {
  return layout({{"id", 2}, {"idAtk", 2}, {"ucAtkPos", 1}, {"ucEftType", 1}, {"uiCterAtkVal", 4},
                 {"uiTroopsLoss", 4}, {"usDefEffect", 2}, {"usStatusId", 2}, {"usFury", 2},
                 {"usRandomStatusId", 2}, {"usTroops", 4}},
                first);
}

std::vector<RecvCase> instanceCases() {
  std::vector<RecvCase> all;
  for (auto family : {battleReports, instances, cities, topLists, teamBattles}) {
    // The rows are kept in a variable because begin and end must come from the same vector; two
    // calls of family() would give iterators into two different ones.
    std::vector<RecvCase> rows = family();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}

// Built on the first call and kept until the program ends, so the reference stays valid. The first
// fifteen names are the callbacks used by the rows above. A row that expects a new callback needs
// its name here too, spelled exactly as in the row.
const std::vector<std::string>& familyCallbackNames() {
  static const std::vector<std::string> names = {
      "GBattleInfo", "GSInstanceList", "GSActivateInstance", "GSInstanceDetailRes",
      "GSAttackTargetRes", "GSBattleListRes", "GSRecvCitysData", "GSRecvCitysPlayerData",
      "GSRecvCitysMoveRes", "GSRecvSynTopListData", "GSRecvTopSnapListAward",
      "GSGetPracticeInstanceAward", "GSSetPracticeInstancIndex", "GSRecvAddAreaTimes",
      "GSTeamBattleMsg", "GSGuildTitleList", "GSGuildMemberList", "GuildApplyList", "GSGuildInfo",
      "GSGuildDonate", "GSGuildLogList", "GSFindGuildInfo", "GSGuildMessageResult",
      "GSGuildNotifyMsg", "GSFriendReclist", "GSFindFreindInfo", "GSRelationList",
      "GSBuildRelationShip", "GSRemoveRelationShip", "GSSynEventDataList", "GSHandleEvent",
      "GSGetOfficialSalaryRes", "GSVisitFriendMainCityRes",
  };
  return names;
}

void registerFamilyCallbacks(LuaSession& session) {
  // The name is pasted into Lua source between single quotes, so it must not contain a quote or a
  // backslash.
  for (const std::string& name : familyCallbackNames())
    session.run("gl:RegisterScriptMethod('" + name + "', record('" + name + "'))");
}

}  // namespace gametest
