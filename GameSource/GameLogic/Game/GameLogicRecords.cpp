/*
 * Describes, row by row, how the packed bytes of server records become named fields for the
 * scripts. A row gives the script key, wire type and byte offset, then where needed a text length
 * or repeat count, a sub-record or a converter such as decimalCodedTime. The Record objects near
 * the end join each table to a label and a total byte size, and tables that embed other records
 * point at those objects. Offsets are written by hand, so resizing a field means shifting the rows
 * behind it, the record's size and the layout of any record that embeds it.
 */
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include <cstring>
#include <ctime>

namespace GameRecords {

using namespace GameRecord;

namespace {

// The role's creation time travels as the decimal digits yymmddhhmmss; the scripts get seconds
// in the device's time zone. The whole time_t is kept: cut to 32 bits it would wrap in 2038,
// and the two-digit year reaches 2099.
CPelLuaValue decimalCodedTime(const uint8_t* field) {
  // The field sits in a packed record and may start at any address, so the eight bytes are copied
  // out instead of being read through a uint64_t pointer.
  uint64_t v;
  std::memcpy(&v, field, sizeof v);
  std::tm t{};
  // Each division drops the digits to the right of a pair and % 100 drops those to the left. For
  // 240315123045 the year part is 24, and tm_year counts from 1900, so 24 + 100 = 124 means 2024.
  t.tm_year = static_cast<int>(v / 10000000000ULL + 100);
  // tm_mon counts from 0: in 240315123045 the division leaves 2403, the remainder is 3, and March
  // is stored as 2.
  t.tm_mon = static_cast<int>((v / 100000000ULL) % 100) - 1;
  t.tm_mday = static_cast<int>((v / 1000000ULL) % 100);
  t.tm_hour = static_cast<int>((v / 10000ULL) % 100);
  t.tm_min = static_cast<int>((v / 100ULL) % 100);
  t.tm_sec = static_cast<int>(v % 100);
  // Zero tells mktime to take the digits as standard time, without daylight saving.
  t.tm_isdst = 0;
  // mktime brings out-of-range parts into range instead of refusing them. A field of 0 gives month
  // -1 and day 0 of 2000, which becomes 30 November 1999, so an unset time does not reach the
  // scripts as 0.
  return int64(static_cast<int64_t>(std::mktime(&t)));
}

// Rows follow each other without padding, so wide fields can start at odd places: ArenaScore is a
// four-byte value at 178, right after the two bytes at 176. The last row starts at 302 and takes 8
// bytes, which gives the record's 310.
const Field kRoleUserInfo[] = {
    {"ID", U32, 0},
    {"AccId", U32, 4},
    {"Name", Text, 8, 32},
    {"Feel", Text, 40, 128},
    {"Sex", U8, 168},
    {"Country", U8, 169},
    {"Level", U16, 170},
    {"ArenaRank", U16, 172},
    {"ArenaWinCount", U16, 174},
    {"OfficialPost", U16, 176},
    {"ArenaScore", U32, 178},
    {"GuideMask", U32, 182},
    {"DefeatLastTime", U32, 186},
    {"Exp", U32, 190},
    {"Lookface", U16, 194},
    {"usGmLevel", U16, 196},
    {"VisitCount", U32, 198},
    {"TroopsLoss", U32, 202},
    {"MaxTroops", U32, 206},
    {"GuildId", U32, 210},
    {"CityId", U16, 214},
    {"Money", U32, 216},
    {"Golds", U32, 220},
    {"GiftGolds", U32, 224},
    {"Token", U32, 228},
    {"GuildToken", U32, 232},
    {"Provender", U32, 236},
    {"Exploit", U32, 240},
    {"Honour", U32, 244},
    {"Formation", U32, 248},
    {"Marshal", U32, 252},
    {"Battle", U32, 256},
    {"Prestige", U32, 260},
    {"uiPrestigeMax", U32, 264},
    {"InstanceStar", U32, 268},
    {"DayTimeOnline", U32, 272},
    {"uiLastSetTokenTime", U32, 276},
    {"AllTimeOnline", U32, 280},
    {"usDayPlunderPoints", U16, 284},
    {"LoginTime", U64, 286},
    {"LogoutTime", U64, 294},
    {"CreateTime", Custom, 302, 8, nullptr, decimalCodedTime},
};

// The first 33 fields (offsets 0 to 95) are the basic record.
const Field kHero[] = {
    {"ID", U32, 0},
    {"OwnerId", U32, 4},
    {"HeroTypeId", U32, 8},
    {"Level", U16, 12},
    {"MetemNum", U8, 14},
    {"Star", U8, 15},
    {"StarExp", U32, 16},
    {"Exp", U32, 20},
    {"TroopsLoss", U32, 24},
    {"MaxTroops", U32, 28},
    {"LeaderShip", U32, 32},
    {"Force", U32, 36},
    {"Wisdom", U32, 40},
    {"LeadershipWP", U32, 44},
    {"ForceWP", U32, 48},
    {"WisdomWP", U32, 52},
    {"SoldierKinds1", U16, 56},
    {"SoldierKinds2", U16, 58},
    {"SoldierKinds3", U16, 60},
    {"SoldierLevel1", U16, 62},
    {"SoldierLevel2", U16, 64},
    {"SoldierLevel3", U16, 66},
    {"usPassiveSkill", U16, 68},
    {"usPassiveSKillLevel", U16, 70},
    {"usSkillType1", U16, 72},
    {"usSkillType2", U16, 74},
    {"usSkillType3", U16, 76},
    {"usSkillType4", U16, 78},
    {"usSkillLevel1", U16, 80},
    {"usSkillLevel2", U16, 82},
    {"usSkillLevel3", U16, 84},
    {"usSkillLevel4", U16, 86},
    {"CreateTime", U64, 88},
    {"CurSoldIdx", U16, 96},
    {"Marshal", U32, 98},
    {"Attack", U32, 102},
    {"Defense", U32, 106},
    {"SkillAtt", U32, 110},
    {"SkillDef", U32, 114},
    {"MagicAtt", U32, 118},
    {"MagicDef", U32, 122},
    {"Dodge", U32, 126},
    {"Hit", U32, 130},
    {"Crit", U32, 134},
    {"ReCrit", U32, 138},
    {"Counterattack", U32, 142},
    {"HitAdd", U32, 146},
    {"uiCombatPower", U32, 150},
};

// Nine four-byte words, 36 bytes. The reply to a city visit carries a run of these behind its
// head, so the size is also the step from one building to the next.
const Field kEdifice[] = {
    {"id", U32, 0},      {"idOwner", U32, 4},  {"idType", U32, 8},
    {"uiLevel", U32, 12}, {"uiData1", U32, 16}, {"uiData2", U32, 20},
    {"uiData3", U32, 24}, {"uiData4", U32, 28}, {"uiData5", U32, 32},
};

// Ends at 22 + 4 = 26, which is where the details start inside the full item record; a field added
// here moves both.
const Field kItemSnap[] = {
    {"id", U32, 0},        {"idOwner", U32, 4},    {"idHero", U32, 8},
    {"idType", U32, 12},   {"uiPos", U16, 16},     {"uiBind", U8, 18},
    {"uiStarLev", U8, 19}, {"uiStreLev", U8, 20},  {"uiAmount", U8, 21},
    {"uiCreateTime", U32, 22},
};

// Offsets relative to byte 26 of _ITEM_DATA.
const Field kItemDetails[] = {
    {"uiBaseAttrib0", U32, 0}, {"uiBaseAttrib1", U32, 4}, {"uiBaseAttrib2", U32, 8},
    {"uiData0", U32, 12},      {"uiMaxData0", U32, 16},   {"uiData1", U32, 20},
    {"uiMaxData1", U32, 24},   {"uiData2", U32, 28},      {"uiMaxData2", U32, 32},
    {"uiData3", U32, 36},      {"uiMaxData3", U32, 40},   {"uiData4", U32, 44},
    {"uiMaxData4", U32, 48},   {"uiData5", U32, 52},      {"uiMaxData5", U32, 56},
    {"uiGemItem1", U32, 60},   {"uiGemItem2", U32, 64},   {"uiGemItem3", U32, 68},
    {"uiGemItem4", U32, 72},
};

// The snapshot row has an empty key because its fields get no table of their own, while the
// details go under ItemDetails. Both rows take the address of a Record defined further down, which
// the header's declarations make possible.
const Field kItem[] = {
    {"", Merge, 0, 0, &ItemSnapData},
    {"ItemDetails", Nested, 26, 0, &ItemDetailsData},
};

const Field kPlayerAttribute[] = {{"AttriType", U16, 0}, {"AttriVal", U32, 2}};

// The three texts have fixed room of 32 bytes each, so the title part ends at 78 + 32 = 110, the
// offset at which the mail's text part begins.
const Field kEmailTitle[] = {
    {"ucType", U8, 0},          {"ucStatus", U8, 1},       {"idEmail", U32, 2},
    {"uiReadTime", U32, 6},     {"uiCreateTime", U32, 10}, {"strSender", Text, 14, 32},
    {"strAddressee", Text, 46, 32}, {"strTitle", Text, 78, 32},
};

const Field kEmailText[] = {{"idOwner", U32, 0}, {"idSender", U32, 4}, {"strText", Text, 8, 512}};

// A mail has three of these in a row from byte 630, so 630 + 3 * 10 = 660 is its full size.
const Field kEmailItem[] = {{"idItem", U32, 0}, {"idType", U32, 4}, {"usNumber", U16, 8}};

// One field per level: a mail of level L is the first L fields.
const Field kEmailInfo[] = {
    {"title", Nested, 0, 0, &EmailTitle},
    {"text", Nested, 110, 0, &EmailText},
    {"attachments", Nested, 630, 3, &EmailItem},
};

// The fourth value of a number row is a repeat count: 18 words from byte 12 take 72 bytes and end
// at 84.
const Field kUserTmpData[] = {
    {"id", U32, 0}, {"idUser", U32, 4}, {"idType", U32, 8}, {"uiData", U32, 12, 18},
};

const Field kStageNpcScore[] = {
    {"ucIdxStage", U8, 0}, {"ucIdxNpc", U8, 1}, {"ucScore", U8, 2}, {"ucStar", U8, 3},
};

const Field kArenaRank[] = {
    {"idUser", U32, 0},   {"usRank", U16, 4},           {"usLevel", U16, 6},
    {"uiTroops", U32, 8}, {"uiDefeatLastTime", U32, 12}, {"ucFaction", U8, 16},
    {"ucSex", U8, 17},    {"szName", Text, 18, 32},
};

// Two names of 32 bytes fill 20 to 83, and the four parameters after them end at 84 + 4 * 4 = 100.
const Field kSystemLog[] = {
    {"id", U32, 0},           {"ucType", U8, 4},      {"ucStatus", U8, 5},
    {"usResult", U16, 6},     {"idOwner", U32, 8},    {"idTarget", U32, 12},
    {"uiCreateTime", U32, 16}, {"szOwnerName", Text, 20, 32}, {"szTargetName", Text, 52, 32},
    {"uiParam", U32, 84, 4},
};

// Two runs of four two-byte values, 16 bytes per hero. The warrior record repeats the block six
// times from byte 180, ending at 180 + 6 * 16 = 276.
const Field kArenaSkillBlock[] = {{"SkillTypes", U16, 0, 4}, {"SkillExpss", U16, 8, 4}};

// Bytes 0 to 49 are not read by the client.
const Field kArenaWarrior[] = {
    {"FormationType", U16, 50},     {"FormationLevel", U16, 52},
    {"HeroTypes", U32, 54, 6},      {"HeroLevels", U16, 78, 6},
    {"HeroPos", U8, 90, 6},         {"Agains", U8, 96, 6},
    {"Stars", U8, 102, 6},          {"SoldierTypes", U16, 108, 6},
    {"SoldierExps", U16, 120, 6},   {"PasSkillTypes", U16, 132, 6},
    {"PasSkillExps", U16, 144, 6},  {"MaxTroops", U32, 156, 6},
    {"dataSkills", Nested, 180, 6, &ArenaSkillBlock},
};

// The byte pair at 40 and 41 pushes the following four-byte time to 42; the three slots at the end
// run from 52 to 64.
const Field kUserExpandInfo[] = {
    {"uiMidDayMask", U32, 0},          {"uiSucLoginDays", U32, 4},
    {"uiSingleRechargeGolds", U32, 8}, {"uiSpendGoldsRecord", U32, 12},
    {"ullLevelAwardMask", U64, 16},    {"ullStarAwardMask", U64, 24},
    {"ullRechargeGolds", U64, 32},     {"ucImptPersonLevel", U8, 40},
    {"ucVipLevel", U8, 41},            {"uiImptPersonBeginTime", U32, 42},
    {"usImptPersonDaysLimit", U16, 46}, {"uiGoldIntegrals", U32, 48},
    {"uiExPackSlot", U32, 52, 3},
};

const Field kScience[] = {{"usTypeID", U16, 0}, {"usLevel", U16, 2}};

}  // namespace

// A const object at namespace scope is normally private to its source file. These are visible
// elsewhere because the included header declares them extern first.
const Record RoleUserInfoRecord{"RoleUserInfoRecord", 310, kRoleUserInfo};
const Record HeroData{"_HERO_DATA", 154, kHero};
const Record EdificeData{"_EDIFICE_DATA", 36, kEdifice};
const Record ItemSnapData{"_ITEM_SNAP_DATA", 26, kItemSnap};
const Record ItemDetailsData{"_ITEM_DATA details", 76, kItemDetails};
const Record ItemData{"_ITEM_DATA", 102, kItem};
const Record PlayerAttribute{"attribute pair", 6, kPlayerAttribute};
const Record EmailTitle{"_EMAIL_INFO title", 110, kEmailTitle};
const Record EmailText{"_EMAIL_INFO text", 520, kEmailText};
const Record EmailItem{"_EMAIL_ITEM", 10, kEmailItem};
const Record EmailInfo{"_EMAIL_INFO", 660, kEmailInfo};
const Record UserTmpData{"_USER_TMP_DATA", 84, kUserTmpData};
const Record StageNpcScoreData{"_STAGE_NPC_SCORE_DATA", 4, kStageNpcScore};
const Record ArenaRankData{"_ARENA_RANK_DATA", 50, kArenaRank};
const Record SystemLogData{"_SYSTEM_LOG_DATA", 100, kSystemLog};
const Record ArenaSkillBlock{"_ARENA_WARRIOR_DATA skills", 16, kArenaSkillBlock};
const Record ArenaWarriorData{"_ARENA_WARRIOR_DATA", 276, kArenaWarrior};
const Record UserExpandInfo{"_USER_EXPAND_INFO", 64, kUserExpandInfo};
const Record ScienceData{"_SCIENCE_DATA", 4, kScience};

// The list is built on the first call and then reused. It holds addresses, not copies, and is kept
// by hand: a record added above is absent from it until it is also listed here.
const std::vector<const Record*>& all() {
  static const std::vector<const Record*> records = {
      &RoleUserInfoRecord, &HeroData,        &EdificeData,
      &ItemSnapData,      &ItemDetailsData,    &ItemData,        &PlayerAttribute,
      &EmailTitle,        &EmailText,          &EmailItem,       &EmailInfo,
      &UserTmpData,       &StageNpcScoreData,  &ArenaRankData,   &SystemLogData,
      &ArenaSkillBlock,   &ArenaWarriorData,   &UserExpandInfo,  &ScienceData,
  };
  return records;
}

}  // namespace GameRecords
