// The message families of fights and places: battle reports, instances with the attack target
// and the battle list, cities, top lists with the practice instance and area attempts, and the
// team instance with its team battles (one opcode, a sub-code in both directions).
#include <cstring>
#include "GameSource/GameLogic/Game/BattleRecords.h"
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "support/StringHelper_.h"

using namespace GameRecord;
using GameRecords::BattleListRecord;

// Turns script requests into packets, and reply packets into calls of named Lua functions. On the
// way out a method wraps its argument list in Args, checks it, then writes the values in wire
// order and width. On the way in a method walks the packet front to back with a Reader, so the
// order of the reads is the message layout. The constant Field tables place every record field by
// byte offset, and small helpers turn one raw record into a dictionary appended to a list. The
// code here keeps no state between messages, so the tables must agree with the reads around them.
const char* const CGameLogic::ScriptMethod_GBattleInfo = "GBattleInfo";
const char* const CGameLogic::ScriptMethod_GSInstanceList = "GSInstanceList";
const char* const CGameLogic::ScriptMethod_GSInstanceInfo = "GSInstanceInfo";
const char* const CGameLogic::ScriptMethod_GSActivateInstance = "GSActivateInstance";
const char* const CGameLogic::ScriptMethod_GSAttackTargetRes = "GSAttackTargetRes";

namespace {

// Bit 0 first, up to the highest set bit: a mask of 0 is an empty array.
CPelLuaValue stageMask(const uint8_t* field) {
  // Copied out bytewise because the field sits at offset 20 of its record, which is no multiple of
  // 8, so a direct 64-bit read could be misaligned.
  uint64_t mask;
  std::memcpy(&mask, field, sizeof mask);
  LuaList bits;
  // A mask of 6 gives false, true, true. Zeros above the highest set bit are dropped, so the array
  // length varies and scripts can't count on 64 entries. The unsigned shift brings in zeros, which
  // ends the loop after at most 64 steps.
  for (; mask != 0; mask >>= 1) bits.push_back(boolean(mask & 1));
  return array(std::move(bits));
}

// Offsets are those of a packed layout without padding: each field starts where the one before it
// ends, and the last, 8 bytes at 36, gives the record size of 44. Inserting or widening a field
// moves all later offsets and the size.
const Field kInstance[] = {
    {"id", U32, 0},
    {"idOwner", U32, 4},
    {"idType", U32, 8},
    {"uiDurability", U32, 12},
    {"ucOwnerType", U16, 16},  // 16 bits despite its name
    {"ucStageProgress", U8, 18, 1},
    {"ucNpcProgress", U8, 19, 1},
    {"ui64StageMask", Custom, 20, 8, nullptr, stageMask},
    {"ui64StartTime", U64, 28},
    {"ui64FinishTime", U64, 36},
};
const Record InstanceData{"_INSTANCE_DATA", 44, kInstance};

// The two names take 32 bytes each, at 28 and 60, so the record ends at 92, the size given where
// BattleListRecord is defined.
const Field kBattleList[] = {
    {"id", U32, 0},
    {"idOwner", U32, 4},
    {"idTarget", U32, 8},
    {"usType", U16, 12},
    {"usLevel", U16, 14},
    {"usLookface", U16, 16},
    {"ucOwnerTroopsLossRate", U8, 18},
    {"ucTargetTroopsLossRate", U8, 19},
    {"ullCreateTime", U64, 20},
    {"szOwnerName", Text, 28, 32},
    {"szTargetName", Text, 60, 32},
};

// uiOccupyTime follows the two single bytes directly at offset 14, so the record is 18 bytes long
// and not a multiple of 4.
const Field kCity[] = {
    {"id", U32, 0},          {"idOwner", U32, 4},  {"idType", U32, 8},
    {"ucFactionLimit", U8, 12}, {"ucIsOpen", U8, 13}, {"uiOccupyTime", U32, 14},
};
const Record CityInfo{"_CITY_INFO", 18, kCity};

// usTitleID is three 16-bit values, 32 to 37, which is why szName starts at 38. The two 32-byte
// names then end at 102.
const Field kCityUser[] = {
    {"id", U32, 0},
    {"idCity", U32, 4},
    {"idOwner", U32, 8},
    {"usLevel", U16, 12},
    {"usLookface", U16, 14},
    {"ucFaction", U8, 16},
    {"ucOfficial", U8, 17},
    {"idGuild", U32, 18},
    {"ucBadgeId", U8, 22},
    {"ucStarLev", U8, 23},
    {"uiLastTime", U32, 24},
    {"uiLastPlunderTime", U32, 28},
    {"usTitleID", U16, 32, 3},
    {"szName", Text, 38, 32},
    {"szGuildName", Text, 70, 32},
};
const Record CityUserInfo{"_CITYUSER_INFO", 102, kCityUser};

// The top-list page carries the first eight fields (110 bytes), the snapshot page all nine.
const Field kTopList[] = {
    {"usRank", U16, 0},
    {"idOwner", U32, 2},
    {"idSub", U32, 6},
    {"uiLastUpdateTime", U32, 10},
    {"uiRuleData", U32, 14, 4},
    {"uiAppData", U32, 30, 4},
    {"szName", Text, 46, 32},
    {"szStrData", Text, 78, 32},
    {"usAwardCount", U16, 110},
};
const Record TopListData{"_TOPLIST_DATA_SANP", 112, kTopList};
// Counts fields, not bytes. The ninth field, usAwardCount, must stay last in kTopList, because the
// short form is cut by taking fields from the front.
constexpr int kTopListPageFields = 8;

// Team detail levels: 0 gives the first four fields, 1 seven, 2 and more all nine.
const Field kTeam[] = {
    {"usType", U16, 0},
    {"idTeam", U32, 2},
    {"idBattleground", U32, 6},
    {"idOwner", U32, 10, 2},
    {"uiInsTypeId", U32, 18},
    {"ucStageIdx", U8, 22},
    {"ucOpenFilter", U8, 23},
    {"usNumber", U16, 24},
    {"szName", Text, 26, 32},
};
const Record TeamDetails{"_TEAM_DETAILS", 58, kTeam};
// Indexed by detail level. The counts refer to positions in kTeam, so reordering that table
// changes what each level shows.
constexpr int kTeamLevelFields[] = {4, 7, kAllFields};

// The short form (50 bytes) ends after "strName".
const Field kTeamMember[] = {
    {"idUser", U32, 0},
    {"usLookface", U16, 4},
    {"usLevel", U16, 6},
    {"ucSex", U8, 8},
    {"ucFaction", U8, 9},
    {"uiTroopsLoss", U32, 10},
    {"uiMaxTroops", U32, 14},
    {"strName", Text, 18, 32},
    {"usToken", U16, 50},
    {"ucReadyState", U8, 52},
    {"ucPlayerType", U8, 53},
};
const Record TeamMemberData{"_TEAM_MEMBER_DATA", 54, kTeamMember};
// Eight fields from "idUser" to "strName", which ends at 18 + 32 = 50. A field added before
// strName changes both this count and the short wire size.
constexpr int kTeamMemberShortFields = 8;

const Field kBattlegroundMember[] = {
    {"id", U32, 0},        {"usLevel", U16, 4}, {"usLookface", U16, 6},
    {"ucFaction", U8, 8}, {"ucSex", U8, 9},    {"strName", Text, 10, 32},
};
const Record BattlegroundMember{"_BATTLEGROUND_MEMBER", 42, kBattlegroundMember};

// One action of a round in sub-code 3002. With 10 bytes per action, a round of 3 actions takes 4
// bytes of counts and 30 of actions.
const Field kRoundAction[] = {{"index", U16, 0}, {"uiAtkID", U32, 2}, {"uiDestID", U32, 6}};
const Record RoundAction{"round action", 10, kRoundAction};

// The scalar heads of the team-battle replies, read as one record each.
const Field kTeamPageHead[] = {{"idPriority", U32, 0}, {"maxNum", U16, 4}, {"page", U16, 6}};
const Record TeamPageHead{"team page", 8, kTeamPageHead};
// Shared by all codes that isTeamResult accepts. 2 bytes plus five 32-bit values make 22.
const Field kTeamResult[] = {
    {"ucRes", U16, 0},  // 16 bits despite its name
    {"nVal1", U32, 2},  {"nVal2", U32, 6}, {"nVal3", U32, 10}, {"nVal4", U32, 14},
    {"nVal5", U32, 18},
};
const Record TeamResult{"team result", 22, kTeamResult};
// The member count that follows this head on the wire is not part of the record; the handler reads
// it on its own.
const Field kMemberPageHead[] = {{"TeamID", U32, 0}, {"MemberSize", U16, 4}, {"BeginIdx", U16, 6}};
const Record MemberPageHead{"member page", 8, kMemberPageHead};
const Field kTeamId[] = {{"TeamID", U32, 0}};
const Record TeamId{"team id", 4, kTeamId};
const Field kTeamTarget[] = {{"idTeam", U32, 0}, {"idTarget", U32, 4}};
const Record TeamTarget{"team target", 8, kTeamTarget};
const Field kTeamOnly[] = {{"idTeam", U32, 0}};
const Record TeamOnly{"team", 4, kTeamOnly};
const Field kTeamRenumber[] = {{"TeamID", U32, 0}, {"uiOldID", U32, 4}, {"uiNewID", U32, 8}};
const Record TeamRenumber{"team renumbering", 12, kTeamRenumber};
const Field kTeamStep[] = {{"idTeam", U32, 0}, {"ucStep", U8, 4}, {"ucVal", U8, 5}};
const Record TeamStep{"team step", 6, kTeamStep};
const Field kBattlegroundPage[] = {{"usType", U16, 0}, {"usSize", U16, 2}, {"usBegin", U16, 4}};
const Record BattlegroundPage{"battleground page", 6, kBattlegroundPage};
const Field kBattleResult[] = {{"uiBattleID", U32, 0}, {"ucWin", U8, 4}};
const Record BattleResult{"battle result", 5, kBattleResult};

// The tail of each team request after its sub-code, one digit per field: its width in bytes.
struct TeamTail {
  int subCode;
  const char* widths;
};
// Sub-code 4 with "41" sends a 32-bit value and a byte, 7 bytes in all with the 2-byte sub-code.
// An empty string, as for 3003, sends the sub-code alone. A sub-code absent from this table is not
// sent at all, so a new request needs its row here.
const TeamTail kTeamTails[] = {
    {1, "14444"}, {2, "422"},  {3, "4"},    {4, "41"},     {5, "11"},   {6, "4"},
    {7, "4"},     {8, "144"},  {9, "4"},    {10, "44"},    {11, "4"},   {12, "44"},
    {13, "4422"}, {2000, "4"}, {2001, "4122"}, {2002, "4"}, {2003, "422"}, {2004, "4"},
    {2005, "111"}, {3003, ""},
};

// Unwraps a record into its dictionary so that a handler can add arrays under further keys before
// wrapping it again.
LuaDict dictOf(const CPelLuaValue& value) { return value.dictValue(); }

// 2005 is left out on purpose of the range: it has its own 6-byte layout, TeamStep, and is handled
// in the switch of RecvTeamBattleMsg.
bool isTeamResult(int code) { return (code >= 2 && code <= 13) || (code >= 2000 && code <= 2004); }

}  // namespace

// Stands outside the unnamed namespace because it defines a member of GameRecords, while its field
// table stays local here.
const Record GameRecords::BattleListRecord{"BattleListRecord", 92, kBattleList};

// Walks the width string and the arguments in step: with first = 1 and "422", argument 1 goes out
// as 32 bits and arguments 2 and 3 as 16 bits each. The string's end stops the loop, so surplus
// arguments are ignored.
void CGameLogic::AppendFields(CNetPacket& packet, const Args& a, int first, const char* widths) {
  for (int i = first; *widths; ++widths, ++i) {
    switch (*widths) {
      case '1': packet << a.u8(i); break;
      case '2': packet << a.u16(i); break;
      case '4': packet << a.u32(i); break;
      case 't': {
        const char* text = a.text(i);
        // Text takes as many bytes as PelStrlen reports; no length is written in front of it here.
        packet.append(text, StringHelper::PelStrlen(text));
        break;
      }
      default: PEL_ASSERT(!"field width"); break;
    }
  }
}

// ---- battle report

void CGameLogic::PostMethod_Query_BattleDetial(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  post(CMD_C2W2C_QUERY_BATTLE_INFO, a.u32(0));
}

// The 16-bit kind selects the layout of the rest. Known kinds pass two values to the script, the
// kind and a record or an array; any other kind passes the kind alone, so the script function must
// cope with a missing second value.
void CGameLogic::RecvBattleInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint16_t kind = r.u16();
  std::vector<CPelLuaValue> values{integer(kind)};
  switch (kind) {
    case EM_BATTLE_MSG_TYPE_HAND:
      // These take the place of the 16-bit count in the two array kinds; without the skip the
      // record would be read 2 bytes too early.
      r.skip(2);  // two bytes the report does not use
      values.push_back(r.record(BattleRecords::BattleInfo));
      break;
    case EM_BATTLE_MSG_TYPE_ATK_DATA: {
      uint16_t count = r.u16();
      values.push_back(array(r.records(BattleRecords::AttackInfo, count)));
      break;
    }
    case EM_BATTLE_MSG_TYPE_ATK_EFT_DATA: {
      uint16_t count = r.u16();
      values.push_back(array(r.records(BattleRecords::AttackEffectInfo, count)));
      break;
    }
    default:
      break;
  }
  callLuaScriptMethod(ScriptMethod_GBattleInfo, values);
}

// ---- instances, attack target, battle list

void CGameLogic::RecvInstanceHelp(LuaList& list, const uint8_t* instance) {
  list.push_back(toDict(InstanceData, instance, InstanceData.size));
}

void CGameLogic::PostMethod_Query_InstanceList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  // Only the first value comes from the script; the other two are fixed. The casts set their
  // types, since a plain 3 or 0 would be an int and not a byte or a 16-bit value.
  post(CMD_C2W2C_QUERY_SYN_INSTANCE_LIST, a.u8(0), uint8_t(3), uint16_t(0));
}

void CGameLogic::PostMethod_Query_InstanceInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_QUERY_SYN_INSTANCE_INFO, a.u8(0), a.u32(1));
}

void CGameLogic::PostMethod_Query_ActivateInstance(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_QUERY_ACTIVATION_INSTANCE, a.u32(0));
}

void CGameLogic::PostMethod_InstanceDetailBySID(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_REQUEST_INSTANCE_DETAIL_BY_SID, a.u32(0));
}

void CGameLogic::PostMethod_Query_AttackTarget(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  // The kind travels as a byte but is chosen on the whole value: 257 is not kind 1.
  int kind = a.integer(0);
  uint8_t kindByte = a.u8(0);
  // Each kind has its own tail. Kind 1 sends two 16-bit values and one of 32 bits, kind 2 a byte,
  // 32 bits and two bytes, kind 3 32 bits and a byte. Any other kind sends nothing.
  switch (kind) {
    case 1:
      post(CMD_C2W2C_QUERY_ATTACK_TARGET, kindByte, a.u16(1), a.u16(2), a.u32(3));
      break;
    case 2:
      post(CMD_C2W2C_QUERY_ATTACK_TARGET, kindByte, a.u8(1), a.u32(2), a.u8(3), a.u8(4));
      break;
    case 3:
      post(CMD_C2W2C_QUERY_ATTACK_TARGET, kindByte, a.u32(1), a.u8(2));
      break;
    default:
      break;
  }
}

void CGameLogic::PostMethod_Query_BattleList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  post(CMD_C2W2C_QUERY_BATTLEFIELD_LIST, a.u8(0), a.u32(1), a.u32(2), a.u32(3));
}

void CGameLogic::RecvInstanceList(CNetPacket& packet) {
  Reader r(packet, __func__);
  // The results of this read and of two below are dropped, but the reads must stay: they move the
  // Reader through the 7-byte head to the count.
  r.u8();
  uint8_t second = r.u8();
  r.u8();
  r.u16();
  uint16_t count = r.u16();
  // An empty list makes no script call, so scripts keep what they had. The city and top-list
  // handlers differ: they report an empty array.
  if (count == 0) return;
  LuaList instances;
  r.each(InstanceData, count, [&](const uint8_t* p) { RecvInstanceHelp(instances, p); });
  callLua(ScriptMethod_GSInstanceList, array(std::move(instances)), integer(second));
}

void CGameLogic::RecvInstanceInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList instances;
  // No count precedes the record. It goes to the same script function as the list, as an array of
  // one and without the second value that RecvInstanceList passes.
  RecvInstanceHelp(instances, r.recordBytes(InstanceData));
  callLua(ScriptMethod_GSInstanceList, array(std::move(instances)));
}

void CGameLogic::RecvActivationInstance(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, ScriptMethod_GSActivateInstance);
}

void CGameLogic::RecvInstanceDetailRes(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSInstanceDetailRes");
}

void CGameLogic::RecvAttackTargetRes(CNetPacket& packet) {
  Reader r(packet, __func__);
  // Read into locals one statement at a time, because C++ does not fix the order in which function
  // arguments are evaluated; reads placed inside the call could swap fields.
  uint8_t a = r.u8();
  uint32_t b = r.u32();
  uint32_t c = r.u32();
  uint32_t d = r.u32();
  // Only the low half of the last field reaches the scripts, as a 32-bit value.
  uint32_t e = static_cast<uint32_t>(r.u64());
  // For the last value, 0x100000005 on the wire arrives as 5.
  callScriptMethod<uint8_t, uint32_t, uint32_t, uint32_t, uint32_t>(ScriptMethod_GSAttackTargetRes,
                                                                    a, b, c, d, e);
}

// ---- cities

void CGameLogic::RecvCitysDataHelp(LuaList& list, const uint8_t* city) {
  list.push_back(toDict(CityInfo, city, CityInfo.size));
}

void CGameLogic::RecvCitysPlayerDataHelp(LuaList& list, const uint8_t* user) {
  list.push_back(toDict(CityUserInfo, user, CityUserInfo.size));
}

void CGameLogic::PostMethod_CitysData(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  CNetPacket packet(CMD_C2W2C_REQUEST_SYN_CITY_LIST, 200);
  // Exactly one argument turns the list request into a request for a single city and adds its
  // 32-bit value. Any other number of arguments, two included, sends the list request with an
  // empty body.
  if (a.size() == 1) {
    packet.SetOpcode(CMD_C2W2C_REQUEST_SYN_CITY_INFO);
    packet << a.u32(0);
  }
  SendPacket(packet);
}

void CGameLogic::PostMethod_CitysPlayerData(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(3)) return;
  CNetPacket packet(CMD_C2W2C_REQUEST_SYN_CITY_USER_LIST, 200);
  packet << a.u32(0);
  // The flag selects both opcode and width of the third argument: a byte for the list, 32 bits for
  // a single user. The flag itself is not sent; the opcode carries it.
  if (a.flag(1)) {
    packet << a.u8(2);
  } else {
    packet.SetOpcode(CMD_C2W2C_REQUEST_SYN_CITY_USER_INFO);
    packet << a.u32(2);
  }
  SendPacket(packet);
}

void CGameLogic::PostMethod_CitysMoveInto(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_REQUEST_MOVE_INTO_CITY, a.u32(0), uint8_t(a.flag(1) ? 1 : 0));
}

void CGameLogic::RecvCitysData(CNetPacket& packet, bool isList) {
  Reader r(packet, __func__);
  LuaList cities;
  // The list form starts with a one-byte count, so it holds at most 255 cities. It is read while
  // the arguments of each are evaluated, hence before the first record. The single form has no
  // count.
  if (isList)
    r.each(CityInfo, r.u8(), [&](const uint8_t* p) { RecvCitysDataHelp(cities, p); });
  else
    RecvCitysDataHelp(cities, r.recordBytes(CityInfo));
  callLua("GSRecvCitysData", array(std::move(cities)), boolean(isList));
}

void CGameLogic::RecvCitysPlayerData(CNetPacket& packet, bool isList) {
  Reader r(packet, __func__);
  LuaList users;
  // Same two forms as in RecvCitysData: a byte count and that many records, or one bare record.
  // Either way the script gets an array and the flag that tells them apart.
  if (isList)
    r.each(CityUserInfo, r.u8(), [&](const uint8_t* p) { RecvCitysPlayerDataHelp(users, p); });
  else
    RecvCitysPlayerDataHelp(users, r.recordBytes(CityUserInfo));
  callLua("GSRecvCitysPlayerData", array(std::move(users)), boolean(isList));
}

void CGameLogic::RecvCitysMoveRes(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSRecvCitysMoveRes");
}

// ---- top lists, practice instance, area attempts

void CGameLogic::RecvTopListListHelp(LuaList& list, const uint8_t* entry, bool withAwardCount) {
  list.push_back(toDict(TopListData, entry, TopListData.size,
                        withAwardCount ? kAllFields : kTopListPageFields));
}

void CGameLogic::PostMethod_SynTopListData(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(4)) return;
  CNetPacket packet(CMD_C2W2C_REQUEST_SYN_TOPLIST_DATA, 200);
  // The fourth argument only picks the opcode and is not sent; the 8-byte body is the same for
  // both requests.
  if (a.integer(3) == 1) packet.SetOpcode(CMD_C2W2C_REQUEST_SYN_TOPLIST_SNAP_DATA);
  packet << a.u32(0) << a.u16(1) << a.u16(2);
  SendPacket(packet);
}

void CGameLogic::PostMethod_TopSnapListAward(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_REQUEST_TOPLIST_SNAP_AWARD, a.u32(0), a.u16(1));
}

void CGameLogic::PostMethod_GetPracticeInstanceAward(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_REQUEST_PRACTICE_INSTANCE_AWARD, a.u32(0));
}

void CGameLogic::PostMethod_SetPracticeInstancIndex(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(3)) return;
  post(CMD_C2W2C_REQUEST_SET_PRACTICE_INSTANCE_INDEX, a.u32(0), a.u16(1), a.u16(2));
}

void CGameLogic::PostMethod_AddAreaTimes(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_REQUEST_ADD_AREA_TIMES, a.u8(0));
}

// Serves both top-list replies, which share a 12-byte head and differ in entry length. The flag
// sets that length, the fields shown and the boolean handed to the script, as both end in the same
// script function.
void CGameLogic::RecvTopList(CNetPacket& packet, bool snapshot) {
  // The handler's name is passed in, because __func__ would give RecvTopList for both replies.
  Reader r(packet, snapshot ? "RecvTopSnapListData" : "RecvSynTopListData");
  uint32_t first = r.u32();
  uint16_t second = r.u16();
  uint16_t third = r.u16();
  uint16_t fourth = r.u16();
  uint16_t count = r.u16();
  LuaList entries;
  // The field count at the end of the call and the flag inside the lambda must agree: one governs
  // how entries are read, the other how they are shown.
  r.each(TopListData, count, [&](const uint8_t* p) { RecvTopListListHelp(entries, p, snapshot); },
         snapshot ? kAllFields : kTopListPageFields);
  // The array comes last here.
  callLua("GSRecvSynTopListData", integer(first), integer(second), integer(third),
          integer(fourth), boolean(snapshot), array(std::move(entries)));
}

void CGameLogic::RecvSynTopListData(CNetPacket& packet) { RecvTopList(packet, false); }

void CGameLogic::RecvTopSnapListData(CNetPacket& packet) { RecvTopList(packet, true); }

void CGameLogic::RecvTopSnapListAward(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t, uint32_t, uint64_t>(packet, "GSRecvTopSnapListAward");
}

void CGameLogic::RecvGetPracticeInstanceAward(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t, uint32_t, uint64_t>(packet, "GSGetPracticeInstanceAward");
}

void CGameLogic::RecvSetPracticeInstancIndex(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t, uint32_t, uint64_t>(packet, "GSSetPracticeInstancIndex");
}

void CGameLogic::RecvAddAreaTimes(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t, uint32_t, uint64_t>(packet, "GSRecvAddAreaTimes");
}

// ---- team instance and team battles

void CGameLogic::RecvTeamInfoHelp(LuaList& list, const uint8_t* team, unsigned short level) {
  // Levels above 2 are clamped, so level 7 uses index 2 and cannot run past the three-entry table.
  // Both callers here pass 2 and get all nine fields.
  list.push_back(toDict(TeamDetails, team, TeamDetails.size, kTeamLevelFields[level < 2 ? level : 2]));
}

// full must match what the Reader was told to read: a short entry ends at byte 50, and usToken and
// the two fields after it do not belong to it.
void CGameLogic::RecvTeamMemberInfoHelp(LuaList& list, const uint8_t* member, bool full) {
  list.push_back(toDict(TeamMemberData, member, TeamMemberData.size,
                        full ? kAllFields : kTeamMemberShortFields));
}

void CGameLogic::RecvTeamBattleMemberInfoHelp(LuaList& list, const uint8_t* member) {
  list.push_back(toDict(BattlegroundMember, member, BattlegroundMember.size));
}

// Looks the sub-code up in kTeamTails and lets the row drive the packet, so no request needs its
// own method. An unlisted sub-code falls through the loop and nothing is sent.
void CGameLogic::PostMethod_TeamInstance(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  if (a.size() == 0) a.guard(1);  // the box for an empty list; nothing matches sub-code 0
  // Chosen on the whole value: 65537 is not sub-code 1.
  int code = a.integer(0);
  for (const TeamTail& tail : kTeamTails) {
    if (tail.subCode != code) continue;
    CNetPacket packet(CMD_C2W2C_TEAM_INSTANCE_MSG, 200);
    // Narrowing loses nothing here, since the whole value has already matched a table entry and
    // all of those fit in 16 bits.
    packet << a.u16(0);
    AppendFields(packet, a, 1, tail.widths);
    SendPacket(packet);
    return;
  }
}

// Reads the sub-code, fills one dictionary according to it, and makes a single script call at the
// end. Where a fixed head exists it is assigned to the dictionary first; doing so after adding
// arrays would discard them.
void CGameLogic::RecvTeamBattleMsg(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint16_t code = r.u16();
  LuaDict d;
  // Tested ahead of the switch so that one branch covers both ranges of plain results.
  if (isTeamResult(code)) {
    d = dictOf(r.record(TeamResult));
  } else {
    switch (code) {
      case 1: {
        d = dictOf(r.record(TeamPageHead));
        uint16_t count = r.u16();
        LuaList teams;
        r.each(TeamDetails, count, [&](const uint8_t* p) { RecvTeamInfoHelp(teams, p, 2); });
        d["TeamData"] = array(std::move(teams));
        break;
      }
      case 1000: {
        // The count stands before the team record, not directly before the members it counts, so
        // it has to be read first and kept.
        uint16_t count = r.u16();
        LuaList teams, members;
        RecvTeamInfoHelp(teams, r.recordBytes(TeamDetails), 2);
        r.each(TeamMemberData, count, [&](const uint8_t* p) { RecvTeamMemberInfoHelp(members, p, true); });
        d["TeamData"] = array(std::move(teams));
        d["MemberData"] = array(std::move(members));
        break;
      }
      case 1001: {
        d = dictOf(r.record(MemberPageHead));
        uint16_t count = r.u16();
        LuaList members;
        // The short form is stated twice, as false for the dictionary and as the field count for
        // the Reader; change them together.
        r.each(TeamMemberData, count,
               [&](const uint8_t* p) { RecvTeamMemberInfoHelp(members, p, false); },
               kTeamMemberShortFields);
        d["MemberData"] = array(std::move(members));
        break;
      }
      case 1002: {
        d = dictOf(r.record(TeamId));
        uint16_t count = r.u16();
        d["memberIndex"] = array(r.numbers<uint32_t>(count));
        break;
      }
      case 1003: {
        d = dictOf(r.record(TeamId));
        LuaList members;
        // One full member without a count, still wrapped in an array so that MemberData has the
        // same shape as in the other replies.
        RecvTeamMemberInfoHelp(members, r.recordBytes(TeamMemberData), true);
        d["MemberData"] = array(std::move(members));
        break;
      }
      case 1004: d = dictOf(r.record(TeamTarget)); break;
      case 1005: d = dictOf(r.record(TeamOnly)); break;
      case 1006: d = dictOf(r.record(TeamRenumber)); break;
      case 2005: d = dictOf(r.record(TeamStep)); break;
      case 3000: {
        // Both counts come before either list. The defenders' records start only where the
        // attackers' end, so the two loops below cannot be swapped.
        uint16_t attackers = r.u16();
        uint16_t defenders = r.u16();
        LuaList atk, dest;
        r.each(BattlegroundMember, attackers, [&](const uint8_t* p) { RecvTeamBattleMemberInfoHelp(atk, p); });
        r.each(BattlegroundMember, defenders, [&](const uint8_t* p) { RecvTeamBattleMemberInfoHelp(dest, p); });
        d["atkItems"] = array(atk);
        d["destItems"] = array(dest);
        break;
      }
      case 3001: {
        d = dictOf(r.record(BattlegroundPage));
        uint16_t count = r.u16();
        LuaList items;
        r.each(BattlegroundMember, count, [&](const uint8_t* p) { RecvTeamBattleMemberInfoHelp(items, p); });
        d["items"] = array(items);
        break;
      }
      case 3002: {
        d = dictOf(r.record(BattleResult));
        uint16_t rounds = r.u16();
        LuaList bigRounds;
        // A round needs at least its two counts: once the payload is spent no further round is
        // made up, whatever the round count says.
        for (int i = 0; i < rounds && !r.faulty(); ++i) {
          uint16_t round = r.u16();
          uint16_t actions = r.u16();
          // Leaves before a round is added when its own counts could not be read. If only its
          // actions run short, the round is still added, and the loop condition stops the next
          // one.
          if (r.faulty()) break;
          LuaDict roundDict;
          roundDict["usRound"] = integer(round);
          roundDict["roundData"] = array(r.records(RoundAction, actions));
          bigRounds.push_back(dict(roundDict));
        }
        d["BigRoundData"] = array(std::move(bigRounds));
        break;
      }
      case 3003: {
        uint8_t fixed = r.u8();
        uint8_t random = r.u8();
        LuaList defItems, randItems;
        // Fixed awards use kind 0 and random ones kind 1. The kind given to AwardRecord and to
        // RecvAwardHelp must be the same, as one picks the layout read and the other the layout
        // converted.
        r.each(AwardRecord(0), fixed, [&](const uint8_t* p) { RecvAwardHelp(defItems, p, 0); });
        r.each(AwardRecord(1), random, [&](const uint8_t* p) { RecvAwardHelp(randItems, p, 1); });
        d["defItems"] = array(defItems);
        d["randItems"] = array(randItems);
        break;
      }
      default:
        break;  // an unknown sub-code still reaches the scripts, with an empty dictionary
    }
  }
  callLua("GSTeamBattleMsg", integer(code), dict(d));
}
