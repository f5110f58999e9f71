// The message families between players: guilds (one request and one reply opcode carrying a
// guild sub-command, and the guild notices), friends and relations, events, the official salary
// and visits to another player's main city.
#include <algorithm>
#include <cstring>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "support/Log.h"
#include "support/StringHelper_.h"

using namespace GameRecord;
using GameRecords::FriendRecommend;

namespace {

// Guild sub-commands, the first word of every guild request and reply.
enum GuildMessage : int {
  // These numbers travel in the messages, so existing values have to stay as they are. The begin
  // marker shares the value 1 with the guild list command.
  CMD_GUILD_MSG_BEGIN = 1,
  CMD_GUILD_MSG_C2W2C_GUILD_LIST = 1,
  CMD_GUILD_MSG_C2W2C_GUILD_MEMBER_LIST = 2,
  CMD_GUILD_MSG_C2W2C_SYN_GUILDAPPLY_LIST = 3,
  CMD_GUILD_MSG_C2W2C_CANCEL_APPLY = 4,
  CMD_GUILD_MSG_C2W2C_GUILD_INFO = 5,
  CMD_GUILD_MSG_C2W2C_CREATE_NEW_GUILD = 6,
  CMD_GUILD_MSG_C2W2C_JOIN_GUILD = 7,
  CMD_GUILD_MSG_C2W2C_INVITE_JOIN_GUILD = 8,
  CMD_GUILD_MSG_C2W2C_LEAVE_GUILD = 9,
  CMD_GUILD_MSG_C2W2C_TRANSFER_LEADER = 10,
  CMD_GUILD_MSG_C2W2C_KICK_MEMBER = 11,
  CMD_GUILD_MSG_C2W2C_CHANGE_GUILD_INFO = 12,
  CMD_GUILD_MSG_C2W2C_GUILD_DONATE = 13,
  CMD_GUILD_MSG_C2W2C_LOG_LIST = 14,
  CMD_GUILD_MSG_C2W2C_SYN_MEMBER_INFO = 15,
  CMD_GUILD_MSG_C2W2C_DISSOLUTION = 16,
  CMD_GUILD_MSG_C2W2C_SET_DEF_TECHY = 17,
  CMD_GUILD_MSG_W2C_GUILD_TITLE_INFO = 18,
  CMD_GUILD_MSG_C2W2C_SELECT_GUILD_TITLE_INFO = 19,
  CMD_GUILD_MSG_END = 21,
};

// The body of sub-command 12 after the sub-command.
#pragma pack(push, 1)
struct _GUILD_SETUP {
  // The two numbers come from script arguments 1 and 2, argument 0 being the sub-command itself.
  uint16_t first;
  uint16_t second;
  // Fixed room that is sent in full whatever the text's length; the bytes behind the text are
  // zero.
  char text[256];
};
#pragma pack(pop)
// The struct is sent byte for byte, so 2 + 2 + 256 has to hold exactly. Padding or a resized
// member would shift what the server reads, and the build stops here instead.
static_assert(sizeof(_GUILD_SETUP) == 260, "wire size");
// One less than the array, so at most 254 bytes of text are copied and the array's end keeps its
// zeros.
constexpr size_t kSetupTextRoom = 255;  // the text and its zero byte

// Each request's fields after the sub-command, from argument 1 on (see AppendFields); 's' is
// the set-up record. Sub-commands without a row are not sent.
struct GuildRequest {
  int subCommand;
  // One letter per argument; an empty string means that the sub-command is the whole body.
  const char* fields;
};
// Searched from the top by sub-command. The member list row "4111" takes arguments 1 to 4, while
// "s" hands the whole body to guildSetup instead of AppendFields.
const GuildRequest kGuildRequests[] = {
    {CMD_GUILD_MSG_C2W2C_GUILD_LIST, "111"},
    {CMD_GUILD_MSG_C2W2C_GUILD_MEMBER_LIST, "4111"},
    {CMD_GUILD_MSG_C2W2C_SYN_GUILDAPPLY_LIST, ""},
    {CMD_GUILD_MSG_C2W2C_CANCEL_APPLY, "4"},
    {CMD_GUILD_MSG_C2W2C_GUILD_INFO, "4"},
    {CMD_GUILD_MSG_C2W2C_CREATE_NEW_GUILD, "4t"},
    {CMD_GUILD_MSG_C2W2C_JOIN_GUILD, "t"},
    {CMD_GUILD_MSG_C2W2C_INVITE_JOIN_GUILD, "t"},
    {CMD_GUILD_MSG_C2W2C_LEAVE_GUILD, ""},
    {CMD_GUILD_MSG_C2W2C_TRANSFER_LEADER, "4"},
    {CMD_GUILD_MSG_C2W2C_KICK_MEMBER, "4"},
    {CMD_GUILD_MSG_C2W2C_CHANGE_GUILD_INFO, "s"},
    {CMD_GUILD_MSG_C2W2C_GUILD_DONATE, "114"},  // two signed bytes: the same low byte
    {CMD_GUILD_MSG_C2W2C_LOG_LIST, ""},
    {CMD_GUILD_MSG_C2W2C_SYN_MEMBER_INFO, "4"},
    {CMD_GUILD_MSG_C2W2C_DISSOLUTION, ""},
    {CMD_GUILD_MSG_C2W2C_SET_DEF_TECHY, "1"},
    {CMD_GUILD_MSG_C2W2C_SELECT_GUILD_TITLE_INFO, "t"},
};

// How much of a set-up text fits its room: all of it, or the longest prefix that ends on a
// UTF-8 character boundary (a cut inside a character would send the server broken text).
size_t fittingTextLength(const char* text) {
  size_t length = StringHelper::PelStrlen(text);
  // Up to 254 bytes pass unchanged, since the zero byte needs the last place of the 255.
  if (length < kSetupTextRoom) return length;
  // text[cut] is the first byte left out. While it is a continuation byte (binary 10xxxxxx) the
  // cut moves back, so it stops where a character begins. With 300 bytes of three-byte characters,
  // byte 254 is the third byte of the character at 252; the cut goes 254, 253, 252 and keeps 84
  // whole characters. A text without any character start in reach ends at 0.
  size_t cut = kSetupTextRoom - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  Dov::XLogError("guild set-up: a text of %zu bytes is cut to %zu", length, cut);
  return cut;
}

_GUILD_SETUP guildSetup(const Args& a) {
  _GUILD_SETUP setup;
  // All 260 bytes are sent, so the part that the text does not fill must be cleared or leftover
  // stack memory would go out with it.
  std::memset(&setup, 0, sizeof setup);
  setup.first = a.ushort(1);
  setup.second = a.ushort(2);
  const char* text = a.text(3);
  size_t length = fittingTextLength(text);
  // With nothing to copy the text stays all zeros from the memset, which the server receives as an
  // empty text.
  if (length > 0)
    StringHelper::PelStrncpy(setup.text, kSetupTextRoom, text, static_cast<unsigned>(length));
  return setup;
}

const Field kGuildInfo[] = {
    {"id", U32, 0},
    {"idOwner", U32, 4},
    {"usFaction", U16, 8},
    {"usBadgeId", U16, 10},
    {"usLevel", U16, 12},
    {"usStarLevel", U16, 14},
    {"usMemberSize", U16, 16},
    {"uiCreateTime", U32, 18},
    {"ullContrib", U64, 22},
    {"szGuildName", Text, 30, 32},
    {"szLeaderName", Text, 62, 32},
};
// The size is also the distance between neighbouring guilds in a list reply: the last name ends at
// 62 + 32 = 94.
const Record GuildInfo{"_GUILD_INFO", 94, kGuildInfo};

// Six of these pairs stand in the guild detail from byte 120, taking 36 bytes up to 156.
const Field kTechy[] = {{"usLevel", U16, 0}, {"uiExp", U32, 2}};
const Record TechyData{"guild technology", 6, kTechy};

// The guild-info reply's record: _GUILD_INFO and its detail block, the bulletin running to the
// end of the body.
const Field kGuildDetail[] = {
    {"", Merge, 0, 0, &GuildInfo},
    {"usLevelLimit", U16, 94},
    {"uiActivity", U32, 96},
    {"uiStarExp", U32, 100},
    {"ullMoney", U64, 104},
    {"ullGold", U64, 112},
    {"TechyDatas", Nested, 120, 6, &TechyData},
    {"szBulletin", TailText, 156},
};
// The size covers the fixed part alone. The bulletin starts at 156, just past it, so its length
// has to come from the number of bytes passed to toDict.
const Record GuildDetail{"_GUILD_INFO with its detail", 156, kGuildDetail};

const Field kMember[] = {
    {"id", U32, 0},
    {"idGuild", U32, 4},
    {"idOwner", U32, 8},
    {"usLevel", U16, 12},
    {"usSex", U16, 14},
    {"uiContrib", U32, 16},
    {"uiMoney", U32, 20},
    {"uiGold", U32, 24},
    {"uiCreateTime", U32, 28},
    {"usPost", U16, 32},
    {"usDefTechy", U16, 34},
    {"ucOfficial", U8, 36},
    {"ucOnlineState", U8, 37},
    {"szName", Text, 38, 32},
};
// The name ends at 38 + 32 = 70. One description serves both the member list and the reply about a
// single member.
const Record MemberInfo{"_MEMBER_INFO", 70, kMember};

const Field kGuildLog[] = {
    {"id", U32, 0},
    {"ucOwnerType", U8, 4},
    {"ucType", U8, 5},
    {"usParam1", U16, 6},
    {"usParam2", U16, 8},
    {"usParam3", U16, 10},
    {"usParam4", U16, 12},
    {"uiParam1", U32, 14},
    {"uiParam2", U32, 18},
    {"uiCreateTime", U32, 22},
    {"szParam1", Text, 26, 32},
    {"szParam2", Text, 58, 32},
};
const Record GuildLogData{"_GUILD_LOG_DATA", 90, kGuildLog};

const Field kFriendRecommend[] = {
    {"idUser", U32, 0}, {"usLevel", U16, 4}, {"usLookface", U16, 6},
    {"ucSex", U8, 8},   {"ucFac", U8, 9},    {"szName", Text, 10, 32},
};

const Field kRelation[] = {
    {"id", U32, 0},
    {"ucClassify", U8, 4},
    {"ucType", U8, 5},
    {"ucTargetSex", U8, 6},
    {"ucTargetFaction", U8, 7},
    {"idOwner", U32, 8},
    {"idTarget", U32, 12},
    {"usTargetLevel", U16, 16},
    {"usLookface", U16, 18},
    {"usOnlineStatus", U16, 20},
    {"uiValue", U32, 22},
    {"uiCreateTime", U32, 26},
    {"uiData", U32, 30, 2},
    {"szTargetName", Text, 38, 32},
};
// The two uiData words take 30 to 37, so the name begins at 38 and ends at 70.
const Record RelationData{"_RELATION_DATA", 70, kRelation};

const Field kEvent[] = {
    {"id", U32, 0},
    {"ucOwnerType", U8, 4},
    {"ucType", U8, 5},
    {"usResult", U16, 6},
    {"idOwner", U32, 8},
    {"idTarget", U32, 12},
    {"uiParam", U32, 16, 2},
    {"uiCreateTime", U32, 24},
    {"uiValidTime", U32, 28},
    {"szTargetName", Text, 32, 32},
};
// Two parameters from byte 16 push the creation time to 24; the name at 32 closes the record at
// 64.
const Record EventData{"_EVENT_DATA", 64, kEvent};

const Field kVisitUser[] = {
    {"idUser", U32, 0},
    {"usLevel", U16, 4},
    {"usLookface", U16, 6},
    {"usCityId", U16, 8},
    {"ucSex", U8, 10},
    {"ucFaction", U8, 11},
    {"uiLastPlunderTime", U32, 12},
    {"szName", Text, 16, 32},
    {"usDataCount", U16, 48},
};
const Record VisitUserInfo{"_VISIT_USER_INFO", 50, kVisitUser};
// Must equal the offset of usDataCount in the table above, because the visit receiver reads the
// count straight from the bytes before it can read the buildings.
constexpr size_t kVisitDataCountAt = 48;

}  // namespace

// Defined outside the unnamed namespace with its full name, so that it becomes the object the
// header declares and not a second one private to this source file.
const Record GameRecords::FriendRecommend{"_FRIEND_RECOMMEND", 42, kFriendRecommend};

// ---- guild

void CGameLogic::RecvGuildListHelp(LuaList& list, const uint8_t* guild, bool detail,
                                   size_t length) {
  // The detailed form begins with the same fields as the plain one, so scripts find a guild's
  // basic values under the same keys in either.
  const Record& record = detail ? GuildDetail : GuildInfo;
  // List callers pass no length and get the record's own size. The guild-info reply passes what
  // remained in the packet: with 200 bytes, 156 are fixed fields and 44 are bulletin. With 100 the
  // larger value, 156, matches the padded copy and leaves an empty bulletin.
  list.push_back(toDict(record, guild, std::max<size_t>(length, record.size)));
}

void CGameLogic::RecvGuildMemberInfoHelp(LuaList& list, const uint8_t* member) {
  list.push_back(toDict(MemberInfo, member, MemberInfo.size));
}

void CGameLogic::PostMethod_GuidMessage(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  int code = a.integer(0);
  // At most one row matches and one packet goes out. A code without a row falls through the loop
  // and returns without sending.
  for (const GuildRequest& request : kGuildRequests) {
    if (request.subCommand != code) continue;
    CNetPacket packet(CMD_C2W2C_USER_GUILD_MSG, 200);
    packet << a.u16(0);
    // An empty field string is fine here, since its first character is the terminating zero and
    // the else branch then has no fields to add.
    if (request.fields[0] == 's') {
      _GUILD_SETUP setup = guildSetup(a);
      packet.append(reinterpret_cast<const uint8_t*>(&setup), sizeof setup);
    } else {
      AppendFields(packet, a, 1, request.fields);
    }
    SendPacket(packet);
    return;
  }
}

// Reads the sub-command and hands the same reader on, so each handler starts at the byte right
// after it. The sub-command goes along too, because the scripts get it with the data.
void CGameLogic::RecvGuildMessage(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint16_t code = r.u16();
  switch (code) {
    case CMD_GUILD_MSG_C2W2C_GUILD_LIST: RecvGuildTitleList(r, code); return;
    case CMD_GUILD_MSG_C2W2C_GUILD_MEMBER_LIST: RecvGuildMemberList(r, code); return;
    case CMD_GUILD_MSG_C2W2C_SYN_GUILDAPPLY_LIST: RecvGuildApplyList(r, code); return;
    case CMD_GUILD_MSG_C2W2C_GUILD_INFO: RecvGuildInfo(r, code); return;
    case CMD_GUILD_MSG_C2W2C_GUILD_DONATE: RecvGuildDonate(r, code); return;
    case CMD_GUILD_MSG_C2W2C_LOG_LIST: RecvGuildLogList(r, code); return;
    case CMD_GUILD_MSG_C2W2C_SYN_MEMBER_INFO: RecvGuildMemberInfo(r, code); return;
    case CMD_GUILD_MSG_C2W2C_SELECT_GUILD_TITLE_INFO: RecvFindGuildInfo(r, code); return;
    // These commands are answered by a bare result word and share one script method. The result
    // comes first and the sub-command second, the reverse of the list replies, which lead with the
    // sub-command.
    case CMD_GUILD_MSG_C2W2C_CANCEL_APPLY:
    case CMD_GUILD_MSG_C2W2C_CREATE_NEW_GUILD:
    case CMD_GUILD_MSG_C2W2C_JOIN_GUILD:
    case CMD_GUILD_MSG_C2W2C_INVITE_JOIN_GUILD:
    case CMD_GUILD_MSG_C2W2C_LEAVE_GUILD:
    case CMD_GUILD_MSG_C2W2C_TRANSFER_LEADER:
    case CMD_GUILD_MSG_C2W2C_KICK_MEMBER:
    case CMD_GUILD_MSG_C2W2C_CHANGE_GUILD_INFO:
    case CMD_GUILD_MSG_C2W2C_DISSOLUTION:
    case CMD_GUILD_MSG_C2W2C_SET_DEF_TECHY: {
      uint16_t result = r.u16();
      callScriptMethod<uint16_t, uint16_t>("GSGuildMessageResult", result, code);
      return;
    }
    // An unlisted sub-command is dropped without a script call.
    default:
      return;
  }
}

void CGameLogic::RecvGuildTitleList(Reader& r, uint16_t subCommand) {
  // Values that are not needed are still read, because each read moves the reader on. The head is
  // 1 + 1 + 1 + 4 + 1 = 8 bytes, and leaving out one read would make the count and all guilds come
  // from the wrong place.
  r.u8();
  r.u8();
  uint8_t c = r.u8();
  r.u32();
  uint8_t count = r.u8();
  LuaList guilds;
  r.each(GuildInfo, count, [&](const uint8_t* p) { RecvGuildListHelp(guilds, p, false); });
  callLua("GSGuildTitleList", integer(subCommand), array(std::move(guilds)), integer(c));
}

void CGameLogic::RecvGuildMemberList(Reader& r, uint16_t subCommand) {
  r.u8();
  r.u8();
  r.u8();
  // Read as unsigned but handed to the script as a signed 32-bit number, so 4294967295 arrives
  // there as -1.
  uint32_t d = r.u32();
  uint8_t count = r.u8();
  LuaList members;
  r.each(MemberInfo, count, [&](const uint8_t* p) { RecvGuildMemberInfoHelp(members, p); });
  callLua("GSGuildMemberList", integer(subCommand), array(std::move(members)),
          integer(static_cast<int32_t>(d)));
}

void CGameLogic::RecvGuildApplyList(Reader& r, uint16_t subCommand) {
  // Unlike the guild list, this reply has no paging head: the count follows the sub-command
  // directly.
  uint8_t count = r.u8();
  LuaList guilds;
  r.each(GuildInfo, count, [&](const uint8_t* p) { RecvGuildListHelp(guilds, p, false); });
  callLua("GuildApplyList", integer(subCommand), array(std::move(guilds)));
}

void CGameLogic::RecvGuildInfo(Reader& r, uint16_t subCommand) {
  // In place the bulletin runs to the payload's end; a short body comes as a zeroed copy of
  // the record's own size.
  size_t available = r.remaining();
  LuaList guilds;
  // The remaining length was taken before this call because recordBytes moves the reader past the
  // fixed part. The single guild is still wrapped in a list, like the guilds of the other replies.
  RecvGuildListHelp(guilds, r.recordBytes(GuildDetail), true, available);
  callLua("GSGuildInfo", integer(subCommand), array(std::move(guilds)));
}

void CGameLogic::RecvGuildDonate(Reader& r, uint16_t subCommand) {
  uint16_t a = r.u16();
  std::vector<CPelLuaValue> values{integer(subCommand), integer(a)};
  // Reading in separate steps fixes the order. Five reads written as arguments of one call could
  // be evaluated in any order and swap the values. The script gets seven values in all.
  for (int i = 0; i < 5; ++i) values.push_back(integer(static_cast<int32_t>(r.u32())));
  callLuaScriptMethod("GSGuildDonate", values);
}

void CGameLogic::RecvGuildLogList(Reader& r, uint16_t subCommand) {
  uint8_t count = r.u8();
  callLua("GSGuildLogList", integer(subCommand), array(r.records(GuildLogData, count)));
}

void CGameLogic::RecvGuildMemberInfo(Reader& r, uint16_t subCommand) {
  LuaList members;
  RecvGuildMemberInfoHelp(members, r.recordBytes(MemberInfo));
  // Uses the script method of the member list, but with one entry and without the third value; the
  // sub-command, 15 here and 2 for the list, tells the two apart.
  callLua("GSGuildMemberList", integer(subCommand), array(std::move(members)));
}

void CGameLogic::RecvFindGuildInfo(Reader& r, uint16_t subCommand) {
  uint8_t count = r.u8();
  LuaList guilds;
  r.each(GuildInfo, count, [&](const uint8_t* p) { RecvGuildListHelp(guilds, p, false); });
  callLua("GSFindGuildInfo", integer(subCommand), array(std::move(guilds)));
}

void CGameLogic::RecvGuidNotifyMsg(CNetPacket& packet) {
  Reader r(packet, __func__);
  std::vector<CPelLuaValue> values{integer(r.u16())};
  // The order of reads is the layout of the notice: a word, four numbers, then two texts. The
  // second text can be found only once the first has been read.
  for (int i = 0; i < 4; ++i) values.push_back(integer(static_cast<int32_t>(r.u32())));
  values.push_back(CPelLuaValue::stringValue(r.text()));
  values.push_back(CPelLuaValue::stringValue(r.text()));
  callLuaScriptMethod("GSGuildNotifyMsg", values);
}

// ---- friends and relations

void CGameLogic::RecvFriendRecHelp(LuaList& list, const uint8_t* friendRecord) {
  list.push_back(toDict(FriendRecommend, friendRecord, FriendRecommend.size));
}

void CGameLogic::RecvRelationDataHelp(LuaList& list, const uint8_t* relation) {
  list.push_back(toDict(RelationData, relation, RelationData.size));
}

void CGameLogic::PostMethod_FriendReclist(LogicVariant* args) {
  Args a(args, __func__);
  // The arguments are checked before any is read, so a call that fails the guard sends nothing.
  if (!a.guard(3)) return;
  post(CMD_C2W2C_QUERY_SYN_FRIEND_RECLIST, a.u8(0), a.u8(1), a.u8(2));
}

void CGameLogic::PostMethod_FindFriend(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(1)) return;
  // The name alone, without its zero byte.
  CNetPacket packet(CMD_C2W2C_QUERY_USER_RECOMMEND_INFO, 200);
  // Starts at argument 0, since this opcode has no sub-command in front, unlike the guild requests
  // that start at 1.
  AppendFields(packet, a, 0, "t");
  SendPacket(packet);
}

void CGameLogic::PostMethod_RelationList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(4)) return;
  // The accessors set the width of each value on the wire: two bytes and two 16-bit words.
  // Changing one of them changes the message layout.
  post(CMD_C2W2C_QUERY_SYN_RELATION_DATA_LIST, a.u8(0), a.u8(1), a.u16(2), a.u16(3));
}

void CGameLogic::PostMethod_BuildRelationShip(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(3)) return;
  post(CMD_C2W2C_REQUEST_TO_BUILD_RELATIONSHIP, a.u8(0), a.u8(1), a.text(2));
}

void CGameLogic::PostMethod_RemoveRelationShip(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_REQUEST_TO_REMOVE_RELATIONSHIP, a.u8(0), a.u32(1));
}

void CGameLogic::RecvFindFriend(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t found = r.u8();
  // Zero means that no record is read, and the script gets the 0 alone. Any other value is passed
  // on unchanged together with a list of one friend.
  if (found == 0) {
    callLua("GSFindFreindInfo", integer(0));
    return;
  }
  LuaList friends;
  RecvFriendRecHelp(friends, r.recordBytes(FriendRecommend));
  callLua("GSFindFreindInfo", integer(found), array(std::move(friends)));
}

void CGameLogic::RecvRelationData(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList relations;
  RecvRelationDataHelp(relations, r.recordBytes(RelationData));
  // One relation pushed on its own. The true flag tells the script this apart from a requested
  // list, which calls the same method with false and a further number.
  callLua("GSRelationList", array(std::move(relations)), boolean(true));
}

void CGameLogic::RecvRelationList(CNetPacket& packet) {
  Reader r(packet, __func__);
  // The first word is passed through to the script as the last argument; the count must be read
  // second, directly before the 70-byte records.
  uint16_t a = r.u16();
  uint16_t count = r.u16();
  LuaList relations;
  r.each(RelationData, count, [&](const uint8_t* p) { RecvRelationDataHelp(relations, p); });
  callLua("GSRelationList", array(std::move(relations)), boolean(false), integer(a));
}

void CGameLogic::RecvBuildRelationShip(CNetPacket& packet) {
  // The template types are the message layout in order, here one byte and three 32-bit numbers, 13
  // bytes, and they become the script's arguments in that same order.
  result<uint8_t, uint32_t, uint32_t, uint32_t>(packet, "GSBuildRelationShip");
}

void CGameLogic::RecvRemoveRelationShip(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSRemoveRelationShip");
}

// ---- events, official salary, visiting a main city

void CGameLogic::RecvHandleEventHelp(LuaList& list, const uint8_t* event) {
  list.push_back(toDict(EventData, event, EventData.size));
}

void CGameLogic::PostMethod_GuidEventList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(4)) return;
  post(CMD_C2W2C_QUERY_SYN_EVENT_DATA_LIST, a.u8(0), a.u8(1), a.u16(2), a.u16(3));
}

void CGameLogic::PostMethod_HandleEvent(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(4)) return;
  post(CMD_C2W2C_REQUEST_HANDLE_EVENT, a.u8(0), a.u8(1), a.u8(2), a.u32(3));
}

void CGameLogic::PostMethod_GetOfficialSalary(LogicVariant*) {
  // The opcode is the whole request, so the script's arguments are ignored and need no guard.
  post(CMD_C2W2C_REQUEST_RECEIVE_WAGES);
}

void CGameLogic::PostMethod_VisitFriendMainCity(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(2)) return;
  post(CMD_C2W2C_REQUEST_VISIT_USER, a.u32(0), a.u32(1));
}

void CGameLogic::RecvSynEventData(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList events;
  RecvHandleEventHelp(events, r.recordBytes(EventData));
  // As with relations, true marks a single pushed event and false, in the list receiver, a whole
  // list, so the script can update one entry or take over a set.
  callLua("GSSynEventDataList", array(std::move(events)), boolean(true));
}

void CGameLogic::RecvSynEventDataList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint16_t a = r.u16();
  uint16_t count = r.u16();
  LuaList events;
  r.each(EventData, count, [&](const uint8_t* p) { RecvHandleEventHelp(events, p); });
  callLua("GSSynEventDataList", array(std::move(events)), boolean(false), integer(a));
}

void CGameLogic::RecvHandleEvent(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSHandleEvent");
}

void CGameLogic::RecvGetOfficialSalaryRes(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSGetOfficialSalaryRes");
}

void CGameLogic::RecvVisitFriendMainCityRes(CNetPacket& packet) {
  Reader r(packet, __func__);
  const uint8_t* head = r.recordBytes(VisitUserInfo);
  // The head is turned into a table first so that the buildings can be added to it as one more key
  // below.
  LuaDict visit = toDict(VisitUserInfo, head, VisitUserInfo.size).dictValue();
  uint16_t count;
  // The count is needed as a number before the loop, so it is copied from the raw head; a copy
  // works at any address. In a body too short to reach byte 48 it is 0.
  std::memcpy(&count, head + kVisitDataCountAt, sizeof count);
  LuaList buildings;
  // The buildings follow the 50-byte head directly, 36 bytes each: three of them end at 50 + 3 *
  // 36 = 158.
  r.each(GameRecords::EdificeData, count,
         [&](const uint8_t* p) { RecvStructureBaseHelp(buildings, p); });
  // Added beside the head's own fields, so the script receives the visited player and the
  // buildings in a single table.
  visit["edificeData"] = array(std::move(buildings));
  callLua("GSVisitFriendMainCityRes", dict(visit));
}
