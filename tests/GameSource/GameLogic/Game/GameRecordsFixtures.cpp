/*
 * Builds sample server records, each as wire bytes together with the dictionary entries expected
 * from them. The record functions hand a field list to layout(), which fills both halves in one
 * pass, so field order, widths and values cannot drift apart between payload and expectation.
 * Records with nested parts join several layouts by hand and must append to the bytes and to the
 * entries themselves. dicts() and cat() then turn the same records into an expected array and a
 * payload, and have to be given them in the same order.
 */
#include "GameSource/GameLogic/Game/GameRecordsFixtures.h"

namespace gametest {

// A negative width marks a text field of that many bytes, and a third number repeats the field,
// using up one value per element.
Rec layout(std::initializer_list<Layout::F> fields, int firstValue) {
  Rec r;
  Layout::build(fields, firstValue, r.bytes, r.entries);
  return r;
}

std::string dicts(std::initializer_list<Rec> list) {
  std::vector<std::string> items;
  for (const Rec& r : list) items.push_back(r.dict());
  return A(items);
}

Bytes cat(std::initializer_list<Rec> list) {
  Bytes b;
  for (const Rec& r : list) b.raw(r.bytes);
  return b;
}

// Works on its own copy, so the caller's record stays as it was. As many bytes are replaced as are
// put in, which keeps the length and all later offsets, provided the patch ends inside the record;
// an offset beyond the end makes std::string throw. A key that matches no entry changes only the
// bytes.
Rec patched(Rec r, size_t offset, const Bytes& bytes, const std::string& key,
            const std::string& value) {
  std::string raw = r.bytes.str();
  raw.replace(offset, bytes.size(), bytes.str());
  r.bytes = Bytes().raw(raw);
  for (Entry& e : r.entries)
    if (e.first == key) e.second = value;
  return r;
}

Rec heroRecord(int first, bool full) {
  Rec r = layout(
      {{"ID", 4}, {"OwnerId", 4}, {"HeroTypeId", 4}, {"Level", 2}, {"MetemNum", 1}, {"Star", 1},
       {"StarExp", 4}, {"Exp", 4}, {"TroopsLoss", 4}, {"MaxTroops", 4}, {"LeaderShip", 4},
       {"Force", 4}, {"Wisdom", 4}, {"LeadershipWP", 4}, {"ForceWP", 4}, {"WisdomWP", 4},
       {"SoldierKinds1", 2}, {"SoldierKinds2", 2}, {"SoldierKinds3", 2}, {"SoldierLevel1", 2},
       {"SoldierLevel2", 2}, {"SoldierLevel3", 2}, {"usPassiveSkill", 2},
       {"usPassiveSKillLevel", 2}, {"usSkillType1", 2}, {"usSkillType2", 2},
       {"usSkillType3", 2}, {"usSkillType4", 2}, {"usSkillLevel1", 2}, {"usSkillLevel2", 2},
       {"usSkillLevel3", 2}, {"usSkillLevel4", 2}, {"CreateTime", 8}},
      first);
  // Numbering goes on after the 33 fields above: with first = 1 the short form uses 1 to 33 and
  // this part starts at 34. A field added above must raise the 33 too, or values repeat and a
  // mixed-up field could go unnoticed.
  Rec rest = layout({{"CurSoldIdx", 2}, {"Marshal", 4}, {"Attack", 4}, {"Defense", 4},
                     {"SkillAtt", 4}, {"SkillDef", 4}, {"MagicAtt", 4}, {"MagicDef", 4},
                     {"Dodge", 4}, {"Hit", 4}, {"Crit", 4}, {"ReCrit", 4},
                     {"Counterattack", 4}, {"HitAdd", 4}, {"uiCombatPower", 4}},
                    first + 33);
  if (full) {
    r.bytes.raw(rest.bytes);
    r.entries.insert(r.entries.end(), rest.entries.begin(), rest.entries.end());
  }
  return r;
}

Rec edificeRecord(int first) {
  return layout({{"id", 4}, {"idOwner", 4}, {"idType", 4}, {"uiLevel", 4}, {"uiData1", 4},
                 {"uiData2", 4}, {"uiData3", 4}, {"uiData4", 4}, {"uiData5", 4}},
                first);
}

Rec itemSnapRecord(int first) {
  return layout({{"id", 4}, {"idOwner", 4}, {"idHero", 4}, {"idType", 4}, {"uiPos", 2},
                 {"uiBind", 1}, {"uiStarLev", 1}, {"uiStreLev", 1}, {"uiAmount", 1},
                 {"uiCreateTime", 4}},
                first);
}

Rec itemRecord(int first) {
  Rec r = itemSnapRecord(first);
  // The details follow the snapshot directly on the wire but form a dictionary of their own for
  // the scripts, so their bytes are appended while their entries go under one key. The 10 is the
  // number of snapshot fields before them.
  Rec details = layout(
      {{"uiBaseAttrib0", 4}, {"uiBaseAttrib1", 4}, {"uiBaseAttrib2", 4}, {"uiData0", 4},
       {"uiMaxData0", 4}, {"uiData1", 4}, {"uiMaxData1", 4}, {"uiData2", 4}, {"uiMaxData2", 4},
       {"uiData3", 4}, {"uiMaxData3", 4}, {"uiData4", 4}, {"uiMaxData4", 4}, {"uiData5", 4},
       {"uiMaxData5", 4}, {"uiGemItem1", 4}, {"uiGemItem2", 4}, {"uiGemItem3", 4},
       {"uiGemItem4", 4}},
      first + 10);
  r.bytes.raw(details.bytes);
  r.entries.emplace_back("ItemDetails", details.dict());
  return r;
}

Rec emailTitle(int first) {
  return layout({{"ucType", 1}, {"ucStatus", 1}, {"idEmail", 4}, {"uiReadTime", 4},
                 {"uiCreateTime", 4}, {"strSender", -32}, {"strAddressee", -32},
                 {"strTitle", -32}},
                first);
}

Rec emailText(int first) {
  return layout({{"idOwner", 4}, {"idSender", 4}, {"strText", -512}}, first);
}

Rec emailItem(int first) { return layout({{"idItem", 4}, {"idType", 4}, {"usNumber", 2}}, first); }

// Eighteen repeats of one 4-byte field bring the record to 12 + 72 = 84 bytes and use 21 values in
// all.
Rec tmpDataRecord(int first) {
  return layout({{"id", 4}, {"idUser", 4}, {"idType", 4}, {"uiData", 4, 18}}, first);
}

Rec stageScoreRecord(int first) {
  return layout({{"ucIdxStage", 1}, {"ucIdxNpc", 1}, {"ucScore", 1}, {"ucStar", 1}}, first);
}

Rec arenaRankRecord(int first) {
  return layout({{"idUser", 4}, {"usRank", 2}, {"usLevel", 2}, {"uiTroops", 4},
                 {"uiDefeatLastTime", 4}, {"ucFaction", 1}, {"ucSex", 1}, {"szName", -32}},
                first);
}

Rec systemLogRecord(int first) {
  return layout({{"id", 4}, {"ucType", 1}, {"ucStatus", 1}, {"usResult", 2}, {"idOwner", 4},
                 {"idTarget", 4}, {"uiCreateTime", 4}, {"szOwnerName", -32},
                 {"szTargetName", -32}, {"uiParam", 4, 4}},
                first);
}

// Most fields hold six values, one per hero, stored field by field; only the skills at the end are
// grouped hero by hero.
Rec arenaWarriorRecord(int first) {
  Rec r = layout({{"", 0, 50}, {"FormationType", 2}, {"FormationLevel", 2}, {"HeroTypes", 4, 6},
                  {"HeroLevels", 2, 6}, {"HeroPos", 1, 6}, {"Agains", 1, 6}, {"Stars", 1, 6},
                  {"SoldierTypes", 2, 6}, {"SoldierExps", 2, 6}, {"PasSkillTypes", 2, 6},
                  {"PasSkillExps", 2, 6}, {"MaxTroops", 4, 6}},
                 first);
  // Two single fields and ten fields of six come first; the unnamed 50 bytes take no value. With
  // first = 1 the skills start at 63.
  int value = first + 2 + 10 * 6;
  std::vector<std::string> skills;
  for (int hero = 0; hero < 6; ++hero) {
    Rec block = layout({{"SkillTypes", 2, 4}, {"SkillExpss", 2, 4}}, value);
    // A block uses 2 * 4 values, so the second hero starts at 71 when the first starts at 63.
    value += 8;
    r.bytes.raw(block.bytes);
    skills.push_back(block.dict());
  }
  r.entries.emplace_back("dataSkills", A(skills));
  return r;
}

Rec expandInfoRecord(int first) {
  return layout({{"uiMidDayMask", 4}, {"uiSucLoginDays", 4}, {"uiSingleRechargeGolds", 4},
                 {"uiSpendGoldsRecord", 4}, {"ullLevelAwardMask", 8}, {"ullStarAwardMask", 8},
                 {"ullRechargeGolds", 8}, {"ucImptPersonLevel", 1}, {"ucVipLevel", 1},
                 {"uiImptPersonBeginTime", 4}, {"usImptPersonDaysLimit", 2},
                 {"uiGoldIntegrals", 4}, {"uiExPackSlot", 4, 3}},
                first);
}

Rec scienceRecord(int first) { return layout({{"usTypeID", 2}, {"usLevel", 2}}, first); }

// Field order and widths matter beyond this function: the test that overwrites "Money" relies on
// it starting at byte 216.
Rec roleRecord(int first, uint64_t createTime) {
  Rec r = layout(
      {{"ID", 4}, {"AccId", 4}, {"Name", -32}, {"Feel", -128}, {"Sex", 1}, {"Country", 1},
       {"Level", 2}, {"ArenaRank", 2}, {"ArenaWinCount", 2}, {"OfficialPost", 2},
       {"ArenaScore", 4}, {"GuideMask", 4}, {"DefeatLastTime", 4}, {"Exp", 4}, {"Lookface", 2},
       {"usGmLevel", 2}, {"VisitCount", 4}, {"TroopsLoss", 4}, {"MaxTroops", 4}, {"GuildId", 4},
       {"CityId", 2}, {"Money", 4}, {"Golds", 4}, {"GiftGolds", 4}, {"Token", 4},
       {"GuildToken", 4}, {"Provender", 4}, {"Exploit", 4}, {"Honour", 4}, {"Formation", 4},
       {"Marshal", 4}, {"Battle", 4}, {"Prestige", 4}, {"uiPrestigeMax", 4},
       {"InstanceStar", 4}, {"DayTimeOnline", 4}, {"uiLastSetTokenTime", 4},
       {"AllTimeOnline", 4}, {"usDayPlunderPoints", 2}, {"LoginTime", 8}, {"LogoutTime", 8}},
      first);
  // Written last, at bytes 302 to 309. It gets no entry because the scripts see converted seconds,
  // not this coded number; a test that compares the whole dictionary adds the entry itself.
  r.bytes.u64(createTime);
  return r;
}

}  // namespace gametest
