// The message families of building functions, formations and item use, the shop, tasks and
// awards, queues and masks, hero recruitment, and the account services (tokens, membership,
// VIP, appointments). Records are described once below; the session core and the dispatch
// tables are in GameLogic.cpp and GameLogicTables.cpp.
//
// Every count a request writes in one byte is the number of entries that follow it: a count the
// byte cannot carry sends nothing (a wrapped count would make the server read the entries
// wrongly).
#include <iterator>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "support/Log.h"

using namespace GameRecord;
using namespace GameRecords;

namespace {

// ---- records

const Field kFormation[] = {
    {"1", U32, 0},   {"2", U32, 4},   {"3", U32, 8},   {"4", U32, 12},  {"5", U32, 16},
    {"6", U16, 20},  {"7", U32, 22},  {"8", U16, 26},  {"9", U32, 28},  {"10", U16, 32},
    {"11", U32, 34}, {"12", U16, 38}, {"13", U32, 40}, {"14", U16, 44}, {"15", U32, 46},
    {"16", U16, 50},
};
// _USER_FORMATION; the scripts get it as an array, so the keys only number the positions.
const Record UserFormation{"_USER_FORMATION", 52, kFormation};

// Four adjoining 32-bit fields fill the 16 bytes given as the record's size. Another field needs
// an offset past 12 and a larger size in the definition of ShopGoodsData.
const Field kShopGoods[] = {
    {"storeid", U32, 0}, {"Id", U32, 4}, {"uiSellAmount", U32, 8}, {"uiBuyAmount", U32, 12},
};

// Packed layout: "idItem" starts at byte 2, right after the two single bytes, so the record takes
// 6 bytes and has no padding before the 32-bit value.
const Field kChestItem[] = {{"ucItemType", U8, 0}, {"ucItemNum", U8, 1}, {"idItem", U32, 2}};

// The two time fields are 8 bytes wide but reach the scripts as their low 32 bits.
const Field kTask[] = {
    {"id", U32, 0},          {"Type", U32, 4},          {"Status", U16, 8},
    {"Count", U16, 10},      {"Progress", U32, 12, 4},  {"StartTime", U32, 28},
    {"LastCompTime", U32, 36}, {"CreateTime", U64, 44},
};

// "id" is the award's 64-bit id, which the claim request sends back whole: it is passed as a
// 64-bit value, not cut to its low 32 bits.
const Field kUndaimedAward[] = {
    {"id", U64, 0},       {"idOwner", U32, 8},   {"idAward", U32, 12},  {"usType", U16, 16},
    {"uiValue", U32, 18}, {"uiParam1", U32, 22}, {"uiParam2", U32, 26},
};

// Packed 4 + 4 + 2 = 10 bytes. This size is also the step between the slots nested in kQueue, so
// changing it moves the later slots.
const Field kQueueSlot[] = {{"uiStartTime", U32, 0}, {"uiLossTime", U32, 4}, {"usTimeout", U16, 8}};
const Record QueueSlot{"queue slot", 10, kQueueSlot};

// All six slots are converted, whatever "usMaxCount" says.
const Field kQueue[] = {
    {"id", U16, 0}, {"usMaxCount", U16, 2}, {"uiTimePool", U32, 4}, {"data", Nested, 8, 6, &QueueSlot},
};

// The 32-bit value follows the 16-bit type directly at byte 2, giving 6 bytes per record without
// padding.
const Field kHeroAttribute[] = {{"AttriType", U16, 0}, {"AttriVal", U32, 2}};

// The three values are read as signed, so a negative number reaches the scripts as negative and
// not as a large positive one.
const Field kWashPoint[] = {
    {"idHero", U32, 0}, {"nLsVal", I32, 4}, {"nFcVal", I32, 8}, {"nWiVal", I32, 12},
};
const Record WashPointData{"wash-point result", 16, kWashPoint};

// One field with a repeat count of 64: byte entries from offset 0, handed over under the single
// key "datas".
const Field kMaskBytes[] = {{"datas", U8, 0, 64}};
const Record MaskBytes{"mask block", 64, kMaskBytes};
// Same key and same 64 entries as the byte block, but each entry is two bytes wide, so the block
// is 64 * 2 = 128 bytes long.
const Field kMaskCounts[] = {{"datas", U16, 0, 64}};
const Record MaskCounts{"count mask block", 128, kMaskCounts};

// BEGIN is the first type itself and END is one past the last, so loops run from BEGIN to below
// END. The numbering matters: maskBlock tells the two layouts apart by parity, and RecvAllMaskInfo
// takes the numeric order as the order of the blocks in the payload.
enum MaskType {
  EM_MASK_TYPE_BEGIN = 1,
  EM_MASK_TYPE_MASK = 1,
  EM_MASK_TYPE_COUNT_MASK = 2,
  EM_MASK_TYPE_DAY_MASK = 3,
  EM_MASK_TYPE_DAY_COUNT_MASK = 4,
  EM_MASK_TYPE_WEEK_MASK = 5,
  EM_MASK_TYPE_WEEK_COUNT_MASK = 6,
  EM_MASK_TYPE_END = 7,
};

// The block of a mask type: byte entries for the plain masks, 16-bit counters for the counts.
const Record* maskBlock(int type) {
  // Types come straight from a packet byte or a caller, so values such as 0 or 7 must be turned
  // away here; the parity test below would otherwise give them a layout.
  if (type < EM_MASK_TYPE_BEGIN || type >= EM_MASK_TYPE_END) return nullptr;
  // Even types hold counters, odd types plain entries: type 4 gives the 128-byte block, type 5 the
  // 64-byte one. A new type has to keep this pattern or needs a test of its own.
  return type % 2 == 0 ? &MaskCounts : &MaskBytes;
}

// "usCount" is a single byte on the wire, whatever its prefix suggests; reading it as 16 bits
// would swallow "ucBind" and break the 6-byte step of the slots.
const Field kRecruitSlot[] = {{"idHeroType", U32, 0}, {"usCount", U8, 4}, {"ucBind", U8, 5}};
const Record RecruitSlot{"recruitment slot", 6, kRecruitSlot};
// Three slots of 6 bytes follow the 6 bytes of start time and cooldown, so the record ends at 6 +
// 3 * 6 = 24.
const Field kRecruitOffer[] = {
    {"uiStartTime", U32, 0}, {"usCdTime", U16, 4}, {"data", Nested, 6, 3, &RecruitSlot},
};
const Record RecruitOffer{"recruitment offer", 24, kRecruitOffer};

// "uiExp" follows the 16-bit level at byte 14 without padding, which makes the record 18 bytes and
// not 20.
const Field kAstrologySkill[] = {
    {"id", U32, 0}, {"idOwner", U32, 4}, {"idType", U32, 8}, {"usLevel", U16, 12}, {"uiExp", U32, 14},
};

// The fields adjoin: the 16-bit count and two single bytes fill bytes 8 to 11, so the two 32-bit
// values after them end at byte 20.
const Field kAppointAward[] = {
    {"id", U32, 0},       {"idType", U32, 4},           {"usCount", U16, 8},
    {"ucLevel", U8, 10},  {"ucStatus", U8, 11},         {"uiLastAwardTime", U32, 12},
    {"idAwardSet", U32, 16},
};

// ---- building functions

enum EdificeType : int {
  // These values are compared with the script's argument 0 and also written into the request, so
  // they are part of the protocol and cannot be renumbered freely.
  EM_EDIFICE_TYPE_MAIN_CITY = 1,
  EM_EDIFICE_TYPE_BARRACKS = 6,
  EM_EDIFICE_TYPE_SMITHY = 10,
  EM_EDIFICE_TYPE_TRY_PRACTICE = 13,
  EM_EDIFICE_TYPE_BRONZE_TRIPOD = 17,
};

// Codes are matched together with the building type in kFunctions. A listed code asked of the
// wrong building, such as 7 on the barracks, therefore finds no row.
enum EdificeFunction : uint16_t {
  EM_EDIFICEFUN_TAXATION = 1,
  EM_EDIFICEFUN_CONSCRIPT_SOLDIERS = 2,
  EM_EDIFICEFUN_CONSCRIPT_YIBING = 3,
  EM_EDIFICEFUN_EQUIP_STRENGTHEN = 7,
  EM_EDIFICEFUN_EQUIP_STAR = 8,
  EM_EDIFICEFUN_GEM_INLAY = 9,
  EM_EDIFICEFUN_GEM_COMPOUND = 10,
  EM_EDIFICEFUN_HERO_TRAIN = 18,
  EM_EDIFICEFUN_HERO_TRAIN_ACCELERATE = 19,
  EM_EDIFICEFUN_HERO_TRAIN_CANCEL = 20,
  EM_EDIFICEFUN_EQUIP_POLISHED = 23,
  EM_EDIFICEFUN_GEM_DISMANTLE = 24,
  EM_EDIFICEFUN_VISIT = 26,
  EM_EDIFICEFUN_EQUIP_STRENGTHEN_TRANSFER = 40,
  EM_EDIFICEFUN_HERO_STAR = 41,
};

// What follows the plain fields of a function row.
enum class Tail : uint8_t {
  None,
  GemPairs,  // a count byte, then (uint32, int16) pairs
  HeroStar,  // the fields of the mode in argument 2
};

// One function of one building: the widths of the fields taken from arguments 2, 3, ... in
// turn (0 ends the list), then its tail.
struct FunctionRow {
  // Type and code together form the key of a row. The search stops at the first match, so a second
  // row with the same pair would never be used.
  int type;
  uint16_t code;
  // Unnamed entries are zero-initialised, so {4} means 4, 0, 0 and an empty list means no plain
  // fields. A row that uses all three has no ending zero and relies on the array's size as the
  // bound.
  uint8_t widths[3];
  // The default lets rows without a tail leave it out.
  Tail tail = Tail::None;
};

// The row order has no meaning for the lookup, but the order of widths is the order of the fields
// on the wire. Gem compound, {4, 2, 1}, writes argument 2 as uint32, argument 3 as uint16 and
// argument 4 as one byte.
const FunctionRow kFunctions[] = {
    {EM_EDIFICE_TYPE_MAIN_CITY, EM_EDIFICEFUN_TAXATION, {1}},
    {EM_EDIFICE_TYPE_BARRACKS, EM_EDIFICEFUN_CONSCRIPT_SOLDIERS, {4}},
    {EM_EDIFICE_TYPE_BARRACKS, EM_EDIFICEFUN_CONSCRIPT_YIBING, {}},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_EQUIP_STRENGTHEN, {4}},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_EQUIP_STAR, {4, 1}},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_GEM_INLAY, {4}, Tail::GemPairs},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_GEM_COMPOUND, {4, 2, 1}},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_EQUIP_POLISHED, {4, 1}},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_GEM_DISMANTLE, {4, 4, 1}},
    {EM_EDIFICE_TYPE_SMITHY, EM_EDIFICEFUN_EQUIP_STRENGTHEN_TRANSFER, {4, 4, 1}},
    {EM_EDIFICE_TYPE_TRY_PRACTICE, EM_EDIFICEFUN_HERO_TRAIN, {4, 1, 1}},
    {EM_EDIFICE_TYPE_TRY_PRACTICE, EM_EDIFICEFUN_HERO_TRAIN_ACCELERATE, {2, 1}},
    {EM_EDIFICE_TYPE_TRY_PRACTICE, EM_EDIFICEFUN_HERO_TRAIN_CANCEL, {4}},
    {EM_EDIFICE_TYPE_TRY_PRACTICE, EM_EDIFICEFUN_HERO_STAR, {1, 4}, Tail::HeroStar},
    {EM_EDIFICE_TYPE_BRONZE_TRIPOD, EM_EDIFICEFUN_VISIT, {4}},
};

// The hero star's fields after its mode byte and argument 3, by mode.
const uint8_t kHeroStarMode0[] = {4, 1};
// Mode 1 writes just one byte, from the argument where mode 0 has its uint32.
const uint8_t kHeroStarMode1[] = {1};

// Appends arguments first, first+1, ... with the given widths; the index after the last one.
int appendWidths(CNetPacket& packet, const Args& a, int first, const uint8_t* widths, size_t n) {
  // With first = 2 and widths {4, 1}, argument 2 goes out as uint32, argument 3 as one byte, and 4
  // is returned: the place where a tail starts reading its own arguments.
  int k = first;
  for (size_t i = 0; i < n && widths[i]; ++i, ++k) {
    switch (widths[i]) {
      case 1: packet << a.u8(k); break;
      case 2: packet << a.u16(k); break;
      // Any width other than 1 and 2 is written as four bytes, so a new width needs a case of its
      // own.
      default: packet << a.u32(k); break;
    }
  }
  return k;
}

// The fields of `code` on building `type`; false when the building has no such function or the
// request cannot be written.
bool appendFunction(int type, CNetPacket& packet, uint16_t code, const Args& a) {
  // Nothing is appended until a row matches, so an unknown function leaves the packet as the
  // caller built it.
  for (const FunctionRow& row : kFunctions) {
    if (row.type != type || row.code != code) continue;
    // Argument 0 is the type and argument 1 the code, both already written by the caller, so the
    // function's own fields start at 2.
    int next = appendWidths(packet, a, 2, row.widths, std::size(row.widths));
    switch (row.tail) {
      case Tail::None:
        return true;
      case Tail::GemPairs: {
        uint8_t pairs;
        // The plain fields are already in the packet at this point. A false result therefore means
        // the packet must be dropped, not sent as it stands.
        if (!a.countByte(a.integer(next), pairs)) return false;
        packet << pairs;
        // For gem inlay the count is argument 3, so next is 3: pair 0 comes from arguments 4 and
        // 5, pair 1 from 6 and 7. The second half of a pair is signed.
        for (int i = 0; i < pairs; ++i) packet << a.u32(next + 1 + 2 * i) << a.i16(next + 2 + 2 * i);
        return true;
      }
      case Tail::HeroStar:
        // The row's widths have already written the mode as a byte and argument 3 as uint32. The
        // choice is made on the whole argument, not on that byte.
        switch (a.integer(2)) {
          // next is 4 here, so mode 0 adds argument 4 as uint32 and argument 5 as one byte, while
          // mode 1 adds argument 4 alone as one byte.
          case 0: appendWidths(packet, a, next, kHeroStarMode0, std::size(kHeroStarMode0)); return true;
          case 1: appendWidths(packet, a, next, kHeroStarMode1, std::size(kHeroStarMode1)); return true;
          // An unknown mode has no field layout, so the request is given up although its first
          // fields are already in the packet.
          default: return false;
        }
    }
  }
  return false;
}

using Writer = bool (CGameLogic::*)(CNetPacket&, uint16_t, const Args&);

// A building type and the public method that writes its fields. A new building needs a row in this
// table as well as its functions in kFunctions, because a type without a writer sends nothing.
struct WriterRow {
  int type;
  Writer write;
};

const WriterRow kWriters[] = {
    {EM_EDIFICE_TYPE_MAIN_CITY, &CGameLogic::SendMainCityMessage},
    {EM_EDIFICE_TYPE_BARRACKS, &CGameLogic::SendBarracksMessage},
    {EM_EDIFICE_TYPE_SMITHY, &CGameLogic::SendForgeMessage},
    {EM_EDIFICE_TYPE_TRY_PRACTICE, &CGameLogic::SendPracticMessage},
    {EM_EDIFICE_TYPE_BRONZE_TRIPOD, &CGameLogic::SendBronzeTripodMessage},
};

// A count byte and the arguments from `first` on as uint32, one per count; nothing is written
// when the count does not fit its byte.
bool appendCountedWords(CNetPacket& packet, const Args& a, int64_t count, int first) {
  // The count is checked before anything is appended. Cut to a byte, 300 would become 44, and the
  // server would take the remaining words for something else.
  uint8_t n;
  if (!a.countByte(count, n)) return false;
  packet << n;
  // The number of words follows the count passed in, not the number of arguments present, so the
  // two must agree in the caller.
  for (int i = 0; i < n; ++i) packet << a.u32(first + i);
  return true;
}

// The same with (uint32, uint32) pairs.
bool appendCountedPairs(CNetPacket& packet, const Args& a, int64_t count, int first) {
  // As above, the count is checked before the first write. It counts pairs, not arguments: a count
  // of 2 stands for four of them.
  uint8_t n;
  if (!a.countByte(count, n)) return false;
  packet << n;
  // With first = 3, pair 0 is arguments 3 and 4 and pair 1 is arguments 5 and 6.
  for (int i = 0; i < n; ++i) packet << a.u32(first + 2 * i) << a.u32(first + 1 + 2 * i);
  return true;
}

// Copies a list into the vector that callLuaScriptMethod takes. It serves calls whose number of
// values is known only at run time, where callLua with its fixed argument list does not fit.
std::vector<CPelLuaValue> values(const LuaList& list) { return {list.begin(), list.end()}; }

}  // namespace

// These definitions stand outside the unnamed namespace because the records are shared through
// GameLogicRecords.h; their field tables stay private to this source file. The number is the
// record's length in bytes and must cover the last field.
const Record GameRecords::ShopGoodsData{"_SHOP_GOODS_DATA", 16, kShopGoods};
const Record GameRecords::ChestItemData{"_CHEST_ITEM_DATA", 6, kChestItem};
// Progress takes four 32-bit values, bytes 12 to 27, and the 64-bit creation time at 44 ends the
// record at 52.
const Record GameRecords::TaskData{"_TASK_DATA", 52, kTask};
// The 16-bit "usType" shifts the values behind it to unaligned offsets; the last one starts at 26
// and ends at 30.
const Record GameRecords::UndaimedAwardData{"_UNDAIMED_AWARD_DATA", 30, kUndaimedAward};
// 8 header bytes and six slots of 10 bytes make 68.
const Record GameRecords::QueueData{"_QUEUE_DATA", 68, kQueue};
const Record GameRecords::HeroAttribute{"hero attribute", 6, kHeroAttribute};
const Record GameRecords::AstrologySkillData{"_ASTROLOGY_SKILL_DATA", 18, kAstrologySkill};
const Record GameRecords::AppointAwardData{"_APPOINT_AWARD_DATA", 20, kAppointAward};

// ---- building functions and level-up

bool CGameLogic::SendMainCityMessage(CNetPacket& packet, uint16_t code, const Args& args) {
  // The building type is fixed here and not taken from the arguments, so this writer can match
  // only its own building's rows.
  return appendFunction(EM_EDIFICE_TYPE_MAIN_CITY, packet, code, args);
}

bool CGameLogic::SendBarracksMessage(CNetPacket& packet, uint16_t code, const Args& args) {
  return appendFunction(EM_EDIFICE_TYPE_BARRACKS, packet, code, args);
}

bool CGameLogic::SendForgeMessage(CNetPacket& packet, uint16_t code, const Args& args) {
  return appendFunction(EM_EDIFICE_TYPE_SMITHY, packet, code, args);
}

bool CGameLogic::SendPracticMessage(CNetPacket& packet, uint16_t code, const Args& args) {
  return appendFunction(EM_EDIFICE_TYPE_TRY_PRACTICE, packet, code, args);
}

bool CGameLogic::SendBronzeTripodMessage(CNetPacket& packet, uint16_t code, const Args& args) {
  // Any other code goes out with the type and the code alone.
  appendFunction(EM_EDIFICE_TYPE_BRONZE_TRIPOD, packet, code, args);
  // The ignored result can only mean that no row matched, since the tripod's row has no tail that
  // could fail halfway. A tripod function with a tail would need its result checked here, or a
  // half-written packet would go out.
  return true;
}

// Writes the type and the code, then lets the building's writer append the rest from argument 2
// on. The packet leaves only if that writer agrees.
void CGameLogic::PostMethod_QueryUseEdificeFun(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  int type = a.integer(0);
  int code = a.integer(1);
  CNetPacket packet(CMD_C2W2C_QUERY_USE_EDIFICE_FUN, 200);
  // Both values are cut to 16 bits on the wire, but the lookup below compares the uncut type:
  // 65537 would be written as 1, yet it matches no building and is not sent.
  packet << static_cast<uint16_t>(type) << static_cast<uint16_t>(code);
  for (const WriterRow& row : kWriters) {
    if (row.type != type) continue;
    // The writer works on this local packet, so after a false result whatever it appended is
    // discarded with it.
    if ((this->*row.write)(packet, static_cast<uint16_t>(code), a)) SendPacket(packet);
    // Types are unique in kWriters, so the search ends here whether or not the packet was sent. A
    // type without a row falls out of the loop and sends nothing.
    return;
  }
}

void CGameLogic::PostMethod_UserEdificeLevelUp(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_USER_EDIFICE_LEVEL_UP, a.u32(0));
}

void CGameLogic::RecvUseEdificeFunRes(CNetPacket& packet) {
  // The type list is both the order of reading and the parameter list of the callback: 2 + 1 + 4 *
  // 4 = 19 bytes here. Changing a type shifts every value after it.
  result<uint16_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t>(packet, "GSUseEdificeFunRes");
}

void CGameLogic::RecvUserEdificeLevelUp(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t result = r.u8();
  // The result goes in first because the helper only appends, which keeps it as the callback's
  // first value.
  LuaList list{integer(result)};
  // Only result 1 is followed by a building record. For other results the callback gets the result
  // alone, so the number of values it receives varies.
  if (result == 1) RecvStructureBaseHelp(list, r.recordBytes(EdificeData));
  callLuaScriptMethod("GSUserEdificeLevelUp", values(list));
}

// ---- formations and item use

void CGameLogic::PostMethod_QueryFormation(LogicVariant*) { post(CMD_C2W2C_QUERY_FORMATION_LIST); }

void CGameLogic::PostMethod_QueryChangeDefaultFormation(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_CHANGE_DEFAULT_FORMATION, a.u32(0));
}

void CGameLogic::PostMethod_QueryChangeFormation(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  CNetPacket packet(CMD_C2W2C_QUERY_CHANGE_FORMATION_HERO, 200);
  // The count in argument 2 is a number of pairs, and the pairs start at argument 3: a count of 2
  // needs arguments 3 to 6.
  packet << a.u8(0) << a.u32(1);
  if (appendCountedPairs(packet, a, a.integer(2), 3)) SendPacket(packet);
}

void CGameLogic::PostMethod_QueryUseItem(LogicVariant* args) {
  Args a(args, __func__);
  // The number given to the guard matches the arguments read below, 0 to 2; raise it together with
  // any further argument.
  if (!a.guard(3)) return;
  post(CMD_C2W2C_QUERY_USE_ITEM, a.u32(0), a.u32(1), a.u16(2));
}

void CGameLogic::PostMethod_QueryUnEquip(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_UNEQUIP_ITEM, a.u32(0), a.u32(1));
}

// Shared by the list and the single message, so the scripts get the same form from both: one
// argument holding the 16 values in field order. The pointer must lead to a whole 52-byte record.
void CGameLogic::RecvFormationInfo(const uint8_t* formation) {
  callScriptMethod("GSFromationInfo",
                   ScriptVariant(toVariants(UserFormation, formation, UserFormation.size)));
}

void CGameLogic::RecvFormationInfoList(CNetPacket& packet) {
  Reader r(packet, __func__);
  // The count is the only header; with 0 the callback is not called at all.
  uint8_t count = r.u8();
  // One call per formation, not one call with a list.
  r.each(UserFormation, count, [&](const uint8_t* f) { RecvFormationInfo(f); });
}

void CGameLogic::RecvFormationInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  RecvFormationInfo(r.recordBytes(UserFormation));
}

void CGameLogic::RecvChangeDefaultFormation(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSChangeDefaultFromation");
}

void CGameLogic::RecvChangeFormation(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSChangeFromation");
}

void CGameLogic::RecvUseItemResult(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSUseItemResult");
}

void CGameLogic::RecvUnEquipResult(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSUnEquipResult");
}

// ---- shop goods and chest items

void CGameLogic::PostMethod_QueryGoodsList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  CNetPacket packet(CMD_C2W2C_QUERY_SHOP_GOODS_LIST, 200);
  // The arguments themselves are the list, so their number is the count and the words start at
  // argument 0. More than 255 of them send nothing.
  if (appendCountedWords(packet, a, a.size(), 0)) SendPacket(packet);
}

void CGameLogic::PostMethod_QueryBuyShopGoods(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_BUY_SHOP_GOODS, a.u32(0), a.u32(1), a.u32(2), a.u16(3));
}

void CGameLogic::PostMethod_QueryShopGoodsInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  // The store comes first and the count covers the arguments after it: an empty list has no
  // store and no count to send.
  if (a.size() == 0) {
    Dov::XLogError("%s: no store given; nothing is sent", __func__);
    return;
  }
  CNetPacket packet(CMD_C2W2C_REQUEST_STORE_GOODS_LIST_INFO, 200);
  // Arguments (store, x, y) become the store, a count of 2, then x and y. The store has to be left
  // out of the count, or the server would expect one word too many.
  packet << a.u32(0);
  if (appendCountedWords(packet, a, a.size() - 1, 1)) SendPacket(packet);
}

void CGameLogic::RecvGoodsList(CNetPacket& packet) {
  Reader r(packet, __func__);
  // On the wire this value comes before the page header, and the header before the goods. The
  // reads must keep that order even though the callback gets the values in another.
  uint32_t a = r.u32();
  Reader::Page page = r.page();
  LuaList goods = r.records(ShopGoodsData, page.count);
  // The last-page flag comes first here.
  callLua("GSGoodsList", boolean(page.last()), integer(a), array(std::move(goods)));
}

void CGameLogic::RecvBuyShopGoods(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t, uint16_t, uint32_t, uint32_t>(packet, "GSBuyShopGoods");
}

// ---- tasks and awards

void CGameLogic::AddTaskHelp(LuaList& list, const uint8_t* task) {
  // Adds one dictionary per task to a list the caller owns. The full record size is passed on, so
  // the pointer must lead to all 52 bytes.
  list.push_back(toDict(TaskData, task, TaskData.size));
}

void CGameLogic::PostMethod_QueryTaskList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_SYN_TASK_DATA_LIST, a.u8(0));
}

void CGameLogic::PostMethod_QueryTaskAward(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  CNetPacket packet(CMD_C2W2C_QUERY_TASK_AWARD, 200);
  if (appendCountedWords(packet, a, a.size(), 0)) SendPacket(packet);
}

void CGameLogic::PostMethod_QueryGetAward(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  CNetPacket packet(CMD_C2W2C_QUERY_AWARD, 200);
  packet << a.u64(0);
  // The payload is the same for both requests, so only the opcode is switched after it has been
  // written. This takes exactly two arguments with the second one true; any other number keeps the
  // plain award request.
  if (a.size() == 2 && a.flag(1)) packet.SetOpcode(CMD_C2W2C_QUERY_NPC_AWARD);
  SendPacket(packet);
}

void CGameLogic::PostMethod_QueryUndaimedAwardList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_UNDAIMED_AWARD_LIST, a.u8(0));
}

void CGameLogic::RecvUpdateTask(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList tasks;
  // The single task is wrapped in an array of one, so the scripts handle an update in the list
  // form.
  AddTaskHelp(tasks, r.recordBytes(TaskData));
  callLua("GSTaskList", array(std::move(tasks)), boolean(true));
}

void CGameLogic::RecvTaskAward(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSGetTaskWard");
}

void CGameLogic::RecvQueryGetAwardResult(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t result = r.u8();
  // These 12 bytes are not passed on, but they must be stepped over: the 64-bit id starts at byte
  // 1 + 12 = 13.
  r.skip(12);
  uint64_t id = r.u64();
  callScriptMethod<uint8_t, uint64_t>("GSGetAwardResult", result, id);
}

void CGameLogic::RecvSynAwardList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t a = r.u8();
  uint8_t b = r.u8();
  uint32_t c = r.u32();
  uint32_t d = r.u32();
  uint64_t e = r.u64();
  uint8_t count = r.u8();
  // An empty list makes no call, so the five values read before the count do not reach the scripts
  // either.
  if (count == 0) return;
  LuaList awards;
  // Both zeros select the 12-byte award without an owner and must agree: one sets the step between
  // records, the other how each is converted.
  r.each(AwardRecord(0), count, [&](const uint8_t* award) { RecvAwardHelp(awards, award, 0); });
  // The 64-bit value is passed as signed with its bits unchanged, so one with the top bit set
  // shows up negative in the scripts.
  callLua("GSSynAwardList", integer(a), integer(b), integer(c), integer(d),
          int64(static_cast<int64_t>(e)), array(std::move(awards)));
}

// ---- queues, hero attributes, wash points and masks

void CGameLogic::PostMethod_SynQueueListInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  post(CMD_C2W2C_QUERY_SYN_QUEUE_LIST_INFO, a.u8(0), a.u16(1));
}

void CGameLogic::PostMethod_ClearnQueueTime(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  CNetPacket packet(CMD_C2W2C_QUERY_CLEAR_QUEUE_TIME, 200);
  packet << a.u16(0) << a.u8(1);
  // The same layout as a formation change: argument 2 counts the pairs, and they start at argument
  // 3.
  if (appendCountedPairs(packet, a, a.integer(2), 3)) SendPacket(packet);
}

void CGameLogic::PostMethod_GeneralWashPoint(LogicVariant* args) {
  Args a(args, __func__);
  // The number of arguments must match exactly; a call with extra ones is dropped, not trimmed.
  if (!a || a.size() != 2) return;
  post(CMD_C2W2C_QUERY_HERO_WASH_POINTS, a.u8(0), a.u32(1));
}

void CGameLogic::PostMethod_GeneralWashPointSave(LogicVariant* args) {
  Args a(args, __func__);
  if (!a || a.size() != 1) return;
  post(CMD_C2W2C_QUERY_HERO_WASH_POINTS_SAVE, a.u32(0));
}

void CGameLogic::PostMethod_MaskInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (!a || a.size() != 1) return;
  // -1 asks for all masks and is tested on the whole integer, because in one byte it could not be
  // told from 255.
  if (a.integer(0) == -1)
    post(CMD_C2W2C_QUERY_SYN_ALL_MASK_INFO);
  else
    post(CMD_C2W2C_QUERY_SYN_MASK_INFO, a.u8(0));
}

size_t CGameLogic::RecvMaskInfoHelp(LuaList& list, int type, const uint8_t* block) {
  const Record* record = maskBlock(type);
  if (!record) return 0;
  // The converted block is taken into a local dictionary so that the type can be added before it
  // is wrapped again and stored.
  LuaDict mask = toDict(*record, block, record->size).dictValue();
  // Byte and counter blocks both use the key "datas", so this entry is what tells the scripts
  // which kind they hold.
  mask["ucType"] = integer(type);
  list.push_back(dict(mask));
  return record->size;
}

void CGameLogic::RecvClearQueueTime(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSClearQueueTime");
}

void CGameLogic::RecvMaskInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t type = r.u8();
  LuaList masks;
  // The type decides how many bytes to read, so it is checked first. An unknown type reads nothing
  // further, and the callback still runs, with an empty array.
  if (const Record* block = maskBlock(type)) RecvMaskInfoHelp(masks, type, r.recordBytes(*block));
  callLua("GSMaskInfo", array(std::move(masks)));
}

void CGameLogic::RecvAllMaskInfo(CNetPacket& packet) {
  // The blocks lie back to back in type order from the payload's first byte; a short payload
  // gives zeroed blocks, never a read past its end.
  Reader r(packet, __func__);
  LuaList masks;
  // Three 64-byte and three 128-byte blocks make 576 bytes; type 4, for example, starts at 64 +
  // 128 + 64 = 256. Within these bounds maskBlock cannot return null, so dereferencing it is
  // valid. The helper's returned size is not needed because the reader moves on by itself.
  for (int type = EM_MASK_TYPE_BEGIN; type < EM_MASK_TYPE_END; ++type)
    RecvMaskInfoHelp(masks, type, r.recordBytes(*maskBlock(type)));
  callLua("GSMaskInfo", array(std::move(masks)));
}

void CGameLogic::RecvGeneralWashPointRet(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSGeneralWashPointRet");
}

void CGameLogic::RecvGeneralWashPointSaveRet(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSGeneralWashPointSaveRet");
}

void CGameLogic::RecvGeneralWashPointData(CNetPacket& packet) {
  Reader r(packet, __func__);
  callLua("GSGeneralWashPointData", r.record(WashPointData));
}

// ---- recruitment, defence soldiers, faction, astrology, hero deletion

void CGameLogic::PostMethod_SynHeroRecruitList(LogicVariant*) {
  post(CMD_C2W2C_QUERY_SYN_HERO_RECRUIT_LIST);
}

void CGameLogic::PostMethod_RecruitHero(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_QUERY_GET_RECRUIT_HERO, a.u8(0), a.u32(1));
}

void CGameLogic::PostMethod_UpdateHero(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(3)) return;
  post(CMD_C2W2C_QUERY_UPDATE_HERO, a.u8(0), a.u32(1), a.u8(2));
}

void CGameLogic::PostMethod_SetDefSoldier(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_QUERY_SET_DEFSOLDIER_IDX, a.u32(0), a.u8(1));
}

void CGameLogic::PostMethod_JoinFaction(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_REQUEST_JOIN_FACTION, a.u8(0));
}

void CGameLogic::PostMethod_SynAstrologySkill(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_SYN_STAR_SKILL_LIST_INFO, a.u32(0));
}

void CGameLogic::PostMethod_DeleteGeneral(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_REQUEST_DEL_HERO, a.u32(0));
}

void CGameLogic::RecvSynHeroRecruitList(CNetPacket& packet) {
  Reader r(packet, __func__);
  // The offer goes out as one value with its three slots nested under "data".
  callLua("GSSynHeroRecruitList", r.record(RecruitOffer));
}

void CGameLogic::RecvRecruitHero(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSRecruitHero");
}

void CGameLogic::RecvUpdateHero(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSUpdateHero");
}

void CGameLogic::RecvSetDefSoldierRes(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSDefSoldier");
}

void CGameLogic::RecvJoinFactionRes(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSJoinFactionRes");
}

void CGameLogic::RecvDeleteGeneralResult(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSDeleteGeneralResult");
}

// ---- tokens, online award, recharge, membership, VIP, appointments

void CGameLogic::PostMethod_BuyToken(LogicVariant*) { post(CMD_C2W2C_REQUEST_BUY_TOKEN); }

void CGameLogic::PostMethod_SynOnlineAwardTime(LogicVariant*) {
  post(CMD_C2W2C_SYN_ONLINE_BONUS_POINT_TIME);
}

void CGameLogic::PostMethod_RechargeSuccess(LogicVariant*) {
  post(CMD_C2W2C_NOTIFY_SUCCESSFUL_RECHARGE);
}

void CGameLogic::PostMethod_ZorMemberOpreate(LogicVariant* args) {
  Args a(args, __func__);
  // Exactly one argument is sent along as uint32. With none, or with more than one, the opcode
  // goes out alone.
  if (!a.present()) return;
  // Both forms go out as the award request: no request is ever sent as the renewal opcode,
  // whose reply alone carries a value.
  if (a.size() == 1)
    post(CMD_C2W2C_REQUEST_IMPT_PERSON_AWARDS, a.u32(0));
  else
    post(CMD_C2W2C_REQUEST_IMPT_PERSON_AWARDS);
}

void CGameLogic::PostMethod_VIPOpreate(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  CNetPacket packet(CMD_C2W2C_REQUEST_VIP_GIFT_GOLD_AWARDS, 200);
  // Argument 1 is the whole payload. Argument 0 is not sent; it only picks the opcode below, where
  // 2 means the pack purchase and any other value keeps the gift request.
  packet << a.u32(1);
  if (a.integer(0) == 2) packet.SetOpcode(CMD_C2W2C_REQUEST_BUY_VIP_PACKS);
  SendPacket(packet);
}

void CGameLogic::PostMethod_SynAppiontInfo(LogicVariant*) {
  post(CMD_C2W2C_REQUEST_SYN_APPOINT_INFO);
}

void CGameLogic::PostMethod_AppiontAwardList(LogicVariant*) {
  post(CMD_C2W2C_REQUEST_SYN_APPOINT_REWARD_LIST);
}

void CGameLogic::PostMethod_AppiontAward(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  post(CMD_C2W2C_REQUEST_RECEIVE_APPOINT_AWARD, a.u32(0));
}

void CGameLogic::PostMethod_GetAppiontItem(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_REQUEST_BUSINESSMAN_APPOINT_ITEM, a.u8(0), a.u8(1));
}

void CGameLogic::PostMethod_InviteBusinessMan(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_REQUEST_INVITE_BUSINESSMAN, a.u8(0), a.u8(1));
}

void CGameLogic::RecvSynBuyToken(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSSynBuyTokenResult");
}

void CGameLogic::RecvSynOnlineAwardTime(CNetPacket& packet) {
  result<uint32_t, uint32_t>(packet, "GSSynOnlineAwardTime");
}

void CGameLogic::RecvRrechargeResult(CNetPacket& packet) {
  // Three 32-bit values stand between the result byte and the 64-bit one, so the payload is 1 + 12
  // + 8 = 21 bytes.
  result<uint8_t, uint32_t, uint32_t, uint32_t, uint64_t>(packet, "GSRrechargeResult");
}

// The kind is given by the caller and not read from the packet. It decides how much of the payload
// is read: 5 bytes for kind 2, otherwise just the result byte.
void CGameLogic::RecvZorMemberOpreate(CNetPacket& packet, int kind) {
  Reader r(packet, __func__);
  uint8_t result = r.u8();
  uint32_t value = kind == 2 ? r.u32() : 0;  // the award reply carries no value
  // The kind goes first because replies of different kinds share this callback, and the value is
  // passed even when it is 0, so the number of parameters stays the same.
  callScriptMethod<uint8_t, uint8_t, uint32_t>("GSRecvZorMemberOpreate",
                                               static_cast<uint8_t>(kind), result, value);
}

void CGameLogic::RecvVIPOpreate(CNetPacket& packet, int kind) {
  Reader r(packet, __func__);
  uint8_t result = r.u8();
  uint32_t a = r.u32();
  // Kind 1 reads 1 + 4 + 4 = 9 bytes, other kinds 5. The missing second value becomes 0, so the
  // callback keeps its four parameters.
  uint32_t b = kind == 1 ? r.u32() : 0;  // the pack reply carries one value
  callScriptMethod<uint8_t, uint8_t, uint32_t, uint32_t>("GSRecvVIPOpreate",
                                                         static_cast<uint8_t>(kind), result, a, b);
}

void CGameLogic::RecvAppiontAward(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSRecvAppiontAward");
}

void CGameLogic::RecvGetAppiontItem(CNetPacket& packet) {
  // The result byte and three 32-bit values, 13 bytes, are passed on unchanged; no branch depends
  // on the result, so the scripts must test it themselves.
  result<uint8_t, uint32_t, uint32_t, uint32_t>(packet, "GSRecvGetAppiontItem");
}

void CGameLogic::RecvInviteBusinessMan(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSRecvInviteBusinessMan");
}
