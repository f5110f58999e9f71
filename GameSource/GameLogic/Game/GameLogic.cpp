// The game session's connection callbacks and the message families of entry and roles, the
// role record, heroes, buildings, items, chat, mail, daily activities, the arena and the
// player's expand information. The dispatch tables are in GameLogicTables.cpp.
#include "GameSource/GameLogic/Game/GameLogic.h"
#include <algorithm>
#include <cstring>
#include "GameSource/GameLogic/AccountRoleRecord.h"
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "support/Log.h"
#include "support/SSL/BigNumber.h"
#include "support/StringHelper_.h"

using namespace GameRecord;
using namespace GameRecords;

// The script functions the receive methods call, under the exact spelling the scripts define, so a
// name such as GSRoleLoginServerReult has to change on both sides or not at all. Many handlers
// further down pass their names as literals instead.
const char* const CGameLogic::ScriptMethod_GSSystemNotifyMsg = "GSSystemNotifyMsg";
const char* const CGameLogic::ScriptMethod_GSCheckResult = "GSCheckResult";
const char* const CGameLogic::ScriptMethod_GSCreatRole = "GSCreatRole";
const char* const CGameLogic::ScriptMethod_GSRoleResult = "GSRoleResult";
const char* const CGameLogic::ScriptMethod_GSRoleLoginServerReult = "GSRoleLoginServerReult";
const char* const CGameLogic::ScriptMethod_GSCreatRoleReult = "GSCreatRoleReult";
const char* const CGameLogic::ScriptMethod_GSRoleUserInfoReult = "GSRoleUserInfoReult";
const char* const CGameLogic::ScriptMethod_GSCreatHero = "GSCreatHero";
const char* const CGameLogic::ScriptMethod_GSRoleGeneral = "GSRoleGeneral";
const char* const CGameLogic::ScriptMethod_GSCreatHeroReult = "GSCreatHeroReult";
const char* const CGameLogic::ScriptMethod_GSStructureInfo = "GSStructureInfo";
const char* const CGameLogic::ScriptMethod_GSItemSanpInfo = "GSItemSanpInfo";
const char* const CGameLogic::ScriptMethod_GSItemDetails = "GSItemDetails";
const char* const CGameLogic::ScriptMethod_GSDeleteItem = "GSDeleteItem";
const char* const CGameLogic::ScriptMethod_GSMoveTempToUserBagRes = "GSMoveTempToUserBagRes";
const char* const CGameLogic::ScriptMethod_GSReceiveChat = "GSReceiveChat";
const char* const CGameLogic::ScriptMethod_GSHearBeatCheck = "GSHearBeatCheck";
const char* const CGameLogic::ScriptMethod_GSPlayerAttribute = "GSPlayerAttribute";
const char* const CGameLogic::ScriptMethod_GSRecvEmailInfo = "GSRecvEmailInfo";

namespace {

CPelLuaValue text(const std::string& s) { return CPelLuaValue::stringValue(s); }

#pragma pack(push, 1)
// Request body of opcode 18.
struct CreateRoleRecord {
  // The struct is appended to the packet as raw bytes, so member order and widths are the wire
  // format.
  char name[32];
  uint16_t second;
  uint16_t third;
};
// Request body of opcodes 78 and 79; the mail's items follow it in the packet.
struct _SEND_EMAIL {
  char addressee[32];
  char title[32];
  char text[512];
  uint8_t itemCount;
};
#pragma pack(pop)
// 32 + 2 + 2 bytes here and 32 + 32 + 512 + 1 below: a changed member stops the build instead of
// shifting the bytes on the wire.
static_assert(sizeof(CreateRoleRecord) == 36, "wire size");
static_assert(sizeof(_SEND_EMAIL) == 577, "wire size");

// The chat message, the same record in both directions. The names of a received message are
// cut to their 34-byte fields.
struct MSG_CHAT_STRUCT {
  // PostMethod_ChatMsg fills in the channel, the text and perhaps the target name. The zero
  // defaults are what goes out for the other fields, the owner's included.
  uint16_t idChannel = 0;
  char szTargetName[34] = {};
  uint32_t idTarget = 0;
  uint32_t idOwner = 0;
  uint8_t ucSex = 0;
  uint8_t ucCountry = 0;
  char szOwnerName[34] = {};
  std::string text;

  // Reads the fields in the order Get writes them, so a change to one needs the same change in the
  // other. The Reader is given the handler's name because __func__ would say Set here.
  void Set(CNetPacket& packet) {
    Reader r(packet, "RecvChatMsg");
    idChannel = r.u16();
    r.text(szTargetName, sizeof szTargetName);
    idTarget = r.u32();
    idOwner = r.u32();
    ucSex = r.u8();
    ucCountry = r.u8();
    r.text(szOwnerName, sizeof szOwnerName);
    text = r.text();
  }

  void Get(CNetPacket& packet) const {
    packet << idChannel << szTargetName << idTarget << idOwner << ucSex << ucCountry
           << szOwnerName << text;
  }
};

// The record starts as zeros because its full 577 bytes are sent however short the texts are;
// otherwise leftover stack bytes would go out with them. It also leaves itemCount at 0, which the
// guild mail relies on and PostMethod_SendEmail overwrites.
_SEND_EMAIL mailRecord(const Args& a) {
  _SEND_EMAIL mail{};
  StringHelper::PelStrcpy(mail.addressee, sizeof mail.addressee, a.text(0));
  StringHelper::PelStrcpy(mail.title, sizeof mail.title, a.text(1));
  StringHelper::PelStrcpy(mail.text, sizeof mail.text, a.text(2));
  return mail;
}

}  // namespace

// ---- the session

CGameLogic* CGameLogic::create() {
  // Construction takes two steps because InitLogic can fail after the constructor has run. The
  // caller then gets null and the half-built object is deleted.
  CGameLogic* logic = new CGameLogic();
  if (!logic) return nullptr;
  if (!logic->InitLogic()) {
    delete logic;
    return nullptr;
  }
  return logic;
}

CGameLogic::CGameLogic() : CNetworkLogic(Login_Game) {}

CGameLogic::~CGameLogic() {}

void CGameLogic::OnNetworkConnect(const char* host, int port) {
  CNetworkLogic::OnNetworkConnect(host, port);
}

void CGameLogic::OnNetworkConnectResult(emConnectRet ret) {
  // Keyed before the scripts hear of the connection, so their first request is enciphered; a
  // connection that cannot be keyed is reported as failed rather than used in the clear.
  if (ret == ConnectResult_Connected && !KeyHeaderCipher()) ret = ConnectResult_Failed;
  // The base gets the result as the keying left it. A result other than connected passes through
  // unchanged and without a keying attempt, since && stops at its first false operand.
  CNetworkLogic::OnNetworkConnectResult(ret);
}

void CGameLogic::OnNetworkClose() { CNetworkLogic::OnNetworkClose(); }

// ---- entry and roles

void CGameLogic::PostMethod_GameServerCheck(LogicVariant* args) {
  // The usual shape of a Post method: Args wraps the script's arguments, guard is given the number
  // of them the method takes, and when it refuses nothing is sent.
  Args a(args, __func__);
  if (!a.guard(2)) return;
  uint32_t account = a.u32(0);
  BigNumber token;
  // The token comes from the scripts as hex text and not as a number: a Lua number is a double and
  // holds whole numbers exactly just up to 2^53, too few for 64 bits. The text FF becomes 255.
  // GameServerCheckResult turns a value back into hex for the same trip.
  token.SetHexStr(a.text(1));
  uint64_t value = token.GetUint64();
  // Account 0 ends the call here, with no request sent and no result for the scripts.
  if (account == 0) return;
  // The C++ types of the arguments fix their widths on the wire, here four bytes and then eight,
  // so changing a variable's type changes the packet.
  post(CMD_C2W2C_LOGIN_PROOF, account, value);
}

void CGameLogic::PostMethod_GameServerRoleList(LogicVariant*) { post(CMD_C2W2C_QUERY_USER_LIST); }

void CGameLogic::PostMethod_RoleLoginServer(LogicVariant* args) {
  Args a(args, __func__);
  if (a) post(CMD_C2W2C_QUERY_LOGIN, a.u32(0), a.u32(1), a.text(2));
}

void CGameLogic::PostMethod_CreateRole(LogicVariant* args) {
  Args a(args, __func__);
  if (!a) return;
  // Zeroed first, since all 36 bytes are sent and a short name leaves part of its field unused.
  CreateRoleRecord role{};
  StringHelper::PelStrcpy(role.name, sizeof role.name, a.text(0));
  role.second = a.u16(1);
  role.third = a.u16(2);
  CNetPacket packet(CMD_C2W2C_QUERY_CREATE_NEW_USER, 200);
  packet.append(reinterpret_cast<const uint8_t*>(&role), sizeof role);
  SendPacket(packet);
}

void CGameLogic::RecvSystemNotifyMsg(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaDict notice;
  // Each read moves the Reader on, so the statements must follow the wire: the id, six 32-bit
  // values, two texts. The order of the keys in the table is free.
  notice["idMsg"] = integer(r.u16());
  LuaList params;
  // The parameters reach the scripts as signed numbers: 0xFFFFFFFF arrives as -1.
  for (int i = 0; i < 6; ++i) params.push_back(integer(static_cast<int32_t>(r.u32())));
  notice["uiParam"] = array(std::move(params));
  LuaList texts;
  // Two statements, because C++ leaves the order of evaluating arguments within one call open, and
  // the texts could then change places.
  texts.push_back(text(r.text()));
  texts.push_back(text(r.text()));
  notice["strParam"] = array(std::move(texts));
  callLua(ScriptMethod_GSSystemNotifyMsg, dict(notice));
}

void CGameLogic::GameServerCheckResult(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint32_t a = r.u32();
  uint64_t b = r.u64();
  uint16_t c = r.u16();
  uint32_t d = r.u32();
  uint32_t e = r.u32();
  // The reads are finished before this point, so the values can be combined and reordered freely.
  // The scripts see the result of MakeVerifyCardUN in place of its first input.
  int check = static_cast<int>(MakeVerifyCardUN(d, e, nullptr));
  // As hex text the 64-bit value reaches Lua without rounding.
  BigNumber token;
  token.SetUint64(b);
  // The scripts get the values in this order, not the wire's; D itself stays here.
  callScriptMethod<uint16_t, int, uint32_t, uint32_t, std::string>(ScriptMethod_GSCheckResult, c,
                                                                   check, a, e, token.AsHexStr());
}

void CGameLogic::GameServerRoleListResult(CNetPacket& packet) {
  Reader r(packet, __func__);
  // A count of 0 means there is no role yet: the scripts are told to create one and the rest of
  // the payload is left unread.
  if (r.u32() == 0) {
    callScriptMethod(ScriptMethod_GSCreatRole);
    return;
  }
  // Only the first role is used, whatever the count.
  AccountRoleRecord role;
  // The record starts right after the four-byte count: value at offset 4, the four 16-bit values
  // at 8, 10, 12 and 14, the text from 16. A payload under 16 bytes fails the check before a field
  // is written, so the scripts are then called with zeros and an empty text.
  if (!ReadAccountRoleRecord(packet, sizeof(uint32_t), role))
    Dov::XLogError("%s: the role record does not fit the payload of %u bytes", __func__,
                   packet.size());
  callScriptMethod<uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, std::string>(
      ScriptMethod_GSRoleResult, role.value, role.values[0], role.values[1], role.values[2],
      role.values[3], role.text);
}

void CGameLogic::RoleLoginServer(CNetPacket& packet) {
  // The type list does two jobs: it gives the order and widths in which result reads the payload,
  // and the arguments the script function receives. A handler of this form passes the values on
  // unchanged.
  result<uint16_t>(packet, ScriptMethod_GSRoleLoginServerReult);
}

void CGameLogic::CreateRoleResult(CNetPacket& packet) {
  result<uint16_t, uint32_t, std::string>(packet, ScriptMethod_GSCreatRoleReult);
}

// ---- the role's own record

void CGameLogic::RoleUserInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  const uint8_t* role = r.recordBytes(RoleUserInfoRecord);
  uint32_t id;
  // The id is the first four bytes of the record. It is copied because a pointer into packet bytes
  // promises no alignment for a 32-bit read.
  std::memcpy(&id, role, sizeof id);
  // The hero list is asked for before any script sees the role.
  post(CMD_C2W2C_QUERY_USER_HERO_LIST, id);
  callLua(ScriptMethod_GSRoleUserInfoReult,
          toDict(RoleUserInfoRecord, role, RoleUserInfoRecord.size));
}

// ---- heroes

void CGameLogic::ReceiveGeneralInfo(LuaList& list, const uint8_t* hero, bool full) {
  // `full` decides how many fields of HeroData are converted, and it must agree with how the bytes
  // were read. RecvUserHeroBasicInfo reads just the basic part and passes false; converting all
  // fields there would go past the bytes it asked for.
  list.push_back(toDict(HeroData, hero, HeroData.size, full ? kAllFields : kHeroBasicFields));
}

void CGameLogic::PostMethod_CreateHero(LogicVariant* args) {
  Args a(args, __func__);
  if (a) post(CMD_C2W2C_QUERY_CREATE_NEW_HERO, a.u32(0));
}

void CGameLogic::RoleHeroList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t pages = r.u8();
  // No pages means no heroes: the scripts are asked to create one, and the page and count bytes
  // are not read.
  if (pages == 0) {
    callScriptMethod(ScriptMethod_GSCreatHero);
    return;
  }
  uint8_t page = r.u8();
  uint8_t count = r.u8();
  LuaList heroes;
  r.each(HeroData, count, [&](const uint8_t* hero) { ReceiveGeneralInfo(heroes, hero, true); });
  // The flag tells the scripts that the list is complete. With three pages, pages 1 and 2 give
  // false and page 3 gives true, so pages count from 1.
  callLua(ScriptMethod_GSRoleGeneral, array(std::move(heroes)), boolean(page == pages));
}

void CGameLogic::CreatRoleHeroResult(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint32_t created = r.u32();
  // With 0 no hero record is read and the scripts hear just the failure. Otherwise the hero is
  // handed over first, so the scripts already have it when GSCreatHeroReult reports success.
  if (created != 0) {
    LuaList heroes;
    ReceiveGeneralInfo(heroes, r.recordBytes(HeroData), true);
    callLua(ScriptMethod_GSRoleGeneral, array(std::move(heroes)), boolean(true));
  }
  callScriptMethod<bool>(ScriptMethod_GSCreatHeroReult, created != 0);
}

void CGameLogic::RoleHeroInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList heroes;
  ReceiveGeneralInfo(heroes, r.recordBytes(HeroData), true);
  // A single hero goes through the same script function as the list, with false where the list's
  // last page has true.
  callLua(ScriptMethod_GSRoleGeneral, array(std::move(heroes)), boolean(false));
}

void CGameLogic::RecvUserHeroBasicInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList heroes;
  ReceiveGeneralInfo(heroes, r.recordBytes(HeroData, kHeroBasicFields), false);
  // The third argument sets this call apart from the other uses of GSRoleGeneral, which pass two.
  // It goes with the shortened record, whose table has just the basic fields.
  callLua(ScriptMethod_GSRoleGeneral, array(std::move(heroes)), boolean(false), boolean(true));
}

// ---- buildings

void CGameLogic::RecvStructureBaseHelp(LuaList& list, const uint8_t* building) {
  list.push_back(toDict(EdificeData, building, EdificeData.size));
}

void CGameLogic::PostMethod_QueryEdificeList(LogicVariant*) {
  post(CMD_C2W2C_QUERY_USER_EDIFICE_LIST);
}

void CGameLogic::PostMethod_QueryEdifice(LogicVariant* args) {
  Args a(args, __func__);
  if (a) post(CMD_C2W2C_QUERY_USER_EDIFICE_INFO, a.u32(0));
}

void CGameLogic::StructureBaseInfoList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t count = r.u8();
  LuaList buildings;
  r.each(EdificeData, count, [&](const uint8_t* b) { RecvStructureBaseHelp(buildings, b); });
  // True goes with the whole list; StructureBaseInfo passes false with its one building, so the
  // scripts can tell a full list from an update.
  callLua(ScriptMethod_GSStructureInfo, array(std::move(buildings)), boolean(true));
}

void CGameLogic::StructureBaseInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList buildings;
  RecvStructureBaseHelp(buildings, r.recordBytes(EdificeData));
  callLua(ScriptMethod_GSStructureInfo, array(std::move(buildings)), boolean(false));
}

// ---- items

void CGameLogic::RecvItemSanpInfoToLua(LuaList& list, const uint8_t* item) {
  list.push_back(toDict(ItemSnapData, item, ItemSnapData.size));
}

void CGameLogic::ReceiveItemDetialHelp(LuaList& list, const uint8_t* item) {
  list.push_back(toDict(ItemData, item, ItemData.size));
}

void CGameLogic::PostMethod_QueryItemSanpInfoList(LogicVariant*) {
  post(CMD_C2W2C_QUERY_ITEM_SANP_INFO_LIST, int32_t(-1));
}

void CGameLogic::PostMethod_QueryItemSanpInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_ITEM_SANP_INFO, a.u32(0));
}

void CGameLogic::PostMethod_QueryItemDetails(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_ITEM_INFO, a.u32(0));
}

void CGameLogic::PostMethod_QueryGeneralEquipDetails(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_HERO_EQUIP_INFO_LIST, a.u32(0));
}

void CGameLogic::PostMethod_MoveTempToUserBag(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_MOVE_TMPITEMTO_USERPACK, a.i32(0));
}

void CGameLogic::PostMethod_DeleteItemByID(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(2)) post(CMD_C2W2C_QUERY_ITEM_DEL_BY_ID, a.u32(0), a.u32(1));
}

void CGameLogic::PostMethod_DeleteItemByType(LogicVariant*) {}

void CGameLogic::RecvItemSanpInfoList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint16_t total = r.u16();
  Reader::Page page = r.page();
  LuaList items;
  r.each(ItemSnapData, page.count, [&](const uint8_t* item) { RecvItemSanpInfoToLua(items, item); });
  // The total and the last-page flag let the scripts gather a list spread over several packets.
  // RecvItemSanpInfo calls the same function with the items alone, and Lua then sees the further
  // parameters as nil.
  callLua(ScriptMethod_GSItemSanpInfo, array(std::move(items)), integer(total), boolean(page.last()),
          boolean(true));
}

void CGameLogic::RecvItemSanpInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList items;
  // An empty payload is accepted as an answer: no record is read and the scripts get an empty
  // list. RecvItemDetails does the same.
  if (r.remaining()) RecvItemSanpInfoToLua(items, r.recordBytes(ItemSnapData));
  callLua(ScriptMethod_GSItemSanpInfo, array(std::move(items)));
}

void CGameLogic::RecvItemDetails(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList items;
  if (r.remaining()) ReceiveItemDetialHelp(items, r.recordBytes(ItemData));
  callLua(ScriptMethod_GSItemDetails, array(std::move(items)));
}

void CGameLogic::RecvGeneralEquipList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint32_t hero = r.u32();
  uint8_t count = r.u8();
  LuaList items;
  r.each(ItemData, count, [&](const uint8_t* item) { ReceiveItemDetialHelp(items, item); });
  // The hero's id is passed as 64 bits, so 3000000000 stays positive; as a signed 32-bit number it
  // would arrive as -1294967296. RecvItemDetails calls the same function without this second
  // argument.
  callLua(ScriptMethod_GSItemDetails, array(std::move(items)), int64(hero));
}

void CGameLogic::RecvDeleteItemByID(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t flag = r.u8();
  uint32_t first = r.u32();
  uint32_t second = r.u32();
  // The leading number tells the scripts which message the deletion came from: 1 here, 2 for
  // RecvDeleteItemByType, 0 for RecvNoticeDeleteItem. The other three arguments keep their places
  // across these calls.
  callScriptMethod<int, uint8_t, uint32_t, uint32_t>(ScriptMethod_GSDeleteItem, 1, flag, first,
                                                     second);
}

void CGameLogic::RecvDeleteItemByType(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t flag = r.u8();
  uint32_t first = r.u32();
  uint32_t second = r.u32();
  callScriptMethod<int, uint8_t, uint32_t, uint32_t>(ScriptMethod_GSDeleteItem, 2, flag, first,
                                                     second);
}

void CGameLogic::RecvMoveTempToUserBag(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, ScriptMethod_GSMoveTempToUserBagRes);
}

void CGameLogic::RecvNoticeDeleteItem(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint32_t first = r.u32();
  uint32_t second = r.u32();
  // The notice has no kind byte of its own: an int 0 stands in its place.
  callScriptMethod<int, int, uint32_t, uint32_t>(ScriptMethod_GSDeleteItem, 0, 0, first, second);
}

// ---- chat, heartbeat, player attributes

void CGameLogic::PostMethod_ChatMsg(LogicVariant* args) {
  Args a(args, __func__);
  // Two arguments give a channel and a text; a third adds the name of the target.
  if (!a.guard(2, 3)) return;
  MSG_CHAT_STRUCT chat;
  chat.idChannel = a.u16(0);
  chat.text = a.text(1);
  if (a.size() == 3) {
    // The field holds 34 bytes but the server takes at most 31 characters; a longer name is
    // sent empty (after the bounded copy's box).
    const char* target = a.text(2);
    StringHelper::PelStrncpy(chat.szTargetName, 32, target,
                             static_cast<unsigned>(std::strlen(target)));
  }
  CNetPacket packet(CMD_C2W2C_CHAT_MSG, 200);
  chat.Get(packet);
  SendPacket(packet);
}

void CGameLogic::PostMethod_HeartbeatCheck(LogicVariant* args) {
  Args a(args, __func__);
  // Extra arguments are accepted here and just the first is sent. The presence test stands first
  // so that size is asked only of arguments that exist.
  if (!a.present() || a.size() < 1) return;
  post(CMD_C2W2C_HEARTBEAT, a.u32(0));
}

void CGameLogic::RecvHearBeatCheck(CNetPacket& packet) {
  result<uint32_t>(packet, ScriptMethod_GSHearBeatCheck);
}

void CGameLogic::RecvChatMsg(CNetPacket& packet) {
  MSG_CHAT_STRUCT chat;
  chat.Set(packet);
  LuaDict message;
  message["idChannel"] = integer(chat.idChannel);
  message["szTargetName"] = text(chat.szTargetName);
  // Both ids go to the scripts as signed 32-bit numbers: 4000000000 arrives as -294967296. Scripts
  // that compare them with an id from another handler need that one in the same form.
  message["idTarget"] = integer(static_cast<int32_t>(chat.idTarget));
  message["idOwner"] = integer(static_cast<int32_t>(chat.idOwner));
  message["ucSex"] = integer(chat.ucSex);
  message["ucCountry"] = integer(chat.ucCountry);
  message["szOwnerName"] = text(chat.szOwnerName);
  message["text"] = text(chat.text);
  callLua(ScriptMethod_GSReceiveChat, dict(message));
}

// ---- mail

void CGameLogic::RecvEmailHelp(LuaList& list, const uint8_t* mail, int level) {
  // The level says how much of EmailInfo is converted. Above 3 it counts as 3, and at 0 or below
  // no mail is added. The caller has to read the bytes for the same capped level, or the
  // conversion would go past them.
  if (level <= 0) return;
  list.push_back(toDict(EmailInfo, mail, EmailInfo.size, std::min(level, 3)));
}

void CGameLogic::PostMethod_EmailTitleList(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.guard(4, 5)) return;
  CNetPacket packet(CMD_C2W2C_QUERY_RNREAD_EMAIL_TITLE_LIST, 200);
  packet << a.u8(0);
  // The fifth argument switches the opcode after the packet is begun and is written second. The
  // wire order is then arguments 0, 4, 1, 2, 3; with four arguments it is 0, 1, 2, 3.
  if (a.size() == 5) {
    packet.SetOpcode(CMD_C2W2C_QUERY_EMAIL_TITLE_LIST);
    packet << a.u8(4);
  }
  packet << a.u8(1) << a.u16(2) << a.u8(3);
  SendPacket(packet);
}

void CGameLogic::PostMethod_EmailDetail(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(4)) post(CMD_C2W2C_QUERY_EMAIL_DATA_INFO, a.u32(0), a.u8(1), a.u8(2), a.u8(3));
}

void CGameLogic::PostMethod_GetEmailAttachments(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_EMAIL_ATTACHMENTS, a.u32(0));
}

void CGameLogic::PostMethod_SendEmail(LogicVariant* args) {
  Args a(args, __func__);
  // There is no fixed count to check: after three texts and the item count come three arguments
  // per item, the first item at 4, 5 and 6, the second at 7, 8 and 9.
  if (!a.present()) return;
  _SEND_EMAIL mail = mailRecord(a);
  // Set before the append, which copies the record as it stands; a later change would not reach
  // the packet.
  mail.itemCount = a.byte(3);
  CNetPacket packet(CMD_C2W2C_QUERY_SEND_EMAIL, 200);
  packet.append(reinterpret_cast<const uint8_t*>(&mail), sizeof mail);
  // The loop runs on the byte itself, so the count sent always matches the items that follow.
  for (int i = 0; i < mail.itemCount; ++i)
    packet << a.uint(4 + 3 * i) << a.uint(5 + 3 * i) << a.ushort(6 + 3 * i);
  SendPacket(packet);
}

void CGameLogic::PostMethod_SendGuildEmail(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  // The layout is that of a personal mail, but itemCount keeps the 0 from mailRecord and no items
  // follow the record.
  _SEND_EMAIL mail = mailRecord(a);
  CNetPacket packet(CMD_C2W2C_QUERY_SEND_GUILD_EMAIL, 200);
  packet.append(reinterpret_cast<const uint8_t*>(&mail), sizeof mail);
  SendPacket(packet);
}

void CGameLogic::PostMethod_DeleteEmail(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  uint8_t count;
  // The count travels as one byte. A plain cast would turn 256 into 0, so a count that countByte
  // refuses ends the call with nothing sent. The ids start at argument 3: a count of 2 sends
  // arguments 3 and 4.
  if (!a.countByte(a.integer(2), count)) return;
  CNetPacket packet(CMD_C2W2C_QUERY_DEL_EMAIL, 200);
  packet << a.u8(0) << a.u8(1) << count;
  for (int i = 0; i < count; ++i) packet << a.u32(3 + i);
  SendPacket(packet);
}

void CGameLogic::RecvUnReadEmailCount(CNetPacket& packet) {
  result<uint16_t, uint16_t>(packet, "GSUnReadEmailCount");
}

void CGameLogic::RecvEmailArrivalMsg(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList mails;
  // A new mail is read and converted at level 1. The number passed to the scripts names the
  // source: 1 for an arrival, 2 for the title list, 3 for a mail's details.
  RecvEmailHelp(mails, r.recordBytes(EmailInfo, 1), 1);
  callLua(ScriptMethod_GSRecvEmailInfo, array(std::move(mails)), integer(1));
}

void CGameLogic::RecvEmailTitleList(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint16_t a = r.u16();
  uint8_t b = r.u8();
  r.skip(2);  // two header bytes the scripts do not get
  uint8_t count = r.u8();
  LuaList mails;
  // The level appears twice and must agree: the trailing 1 sets how many bytes belong to one mail,
  // and so where the next begins, while the 1 in the lambda sets what is converted.
  r.each(EmailInfo, count, [&](const uint8_t* mail) { RecvEmailHelp(mails, mail, 1); }, 1);
  callLua(ScriptMethod_GSRecvEmailInfo, array(std::move(mails)), integer(2), integer(a), integer(b));
}

void CGameLogic::RecvEmailDetail(CNetPacket& packet) {
  Reader r(packet, __func__);
  int level = r.u8();
  LuaList mails;
  // The packet states its own level. At 0 no record is read and the scripts get an empty list; a
  // level of 5 reads and converts as 3, since RecvEmailHelp applies the same cap to the uncapped
  // value passed here.
  if (level > 0) RecvEmailHelp(mails, r.recordBytes(EmailInfo, std::min(level, 3)), level);
  callLua(ScriptMethod_GSRecvEmailInfo, array(std::move(mails)), integer(3));
}

void CGameLogic::RecvEmailAttachments(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSEmailAttachmentsResult");
}

void CGameLogic::RecvSendEmailResult(CNetPacket& packet) {
  result<uint8_t>(packet, "GSSendEmailResult");
}

void CGameLogic::RecvSendGuildEmailResult(CNetPacket& packet) {
  result<uint8_t>(packet, "GSSendGuildEmailResult");
}

void CGameLogic::RecvDeleteEmailResult(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t, uint32_t>(packet, "GSDeleteEmailResult");
}

// ---- daily tasks, activity awards, sign-in, card awards, temporary data

void CGameLogic::RecvTempDataHelp(LuaList& list, const uint8_t* data) {
  list.push_back(toDict(UserTmpData, data, UserTmpData.size));
}

void CGameLogic::PostMethod_GetActiveAward(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_ACTIVITY_AWARDS, a.u32(0));
}

void CGameLogic::PostMethod_FreshDailyTask(LogicVariant* args) {
  Args a(args, __func__);
  // One byte on the wire. The accept, cancel and quick-finish requests use u32 for theirs, so the
  // accessor cannot be swapped without changing the payload's length.
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_REFRESH_EVERYDAY_TASK_LIST, a.u8(0));
}

void CGameLogic::PostMethod_AcceptedDailyTask(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_RECEIVE_EVERYDAY_TASK, a.u32(0));
}

void CGameLogic::PostMethod_CancelDailyTask(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_CANCEL_EVERYDAY_TASK, a.u32(0));
}

void CGameLogic::PostMethod_QuickFinishDailyTask(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_REPID_COMPLETION_TASK, a.u32(0));
}

void CGameLogic::PostMethod_SyncDailyTask(LogicVariant*) {
  post(CMD_C2W2C_REQUEST_SYN_EVERYDAY_TASK_LIST);
}

void CGameLogic::PostMethod_SignIn(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_REGISTRATION, a.u8(0));
}

void CGameLogic::PostMethod_ClickCardAward(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_REQUEST_LOGIN_MEDALS_AWARD, a.u32(0));
}

void CGameLogic::RecvGetActiveAwardRes(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSGetActiveAwardResult");
}

void CGameLogic::RecvFreshDailyTask(CNetPacket& packet) {
  result<uint8_t, uint8_t>(packet, "GSFreshDailyTaskResult");
}

void CGameLogic::RecvAcceptedDailyTask(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSAcceptedDailyTaskResult");
}

void CGameLogic::RecvCancelDailyTask(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSCancelDailyTaskResult");
}

void CGameLogic::RecvQuickFinishDailyTask(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSQuickFinishDailyTaskResult");
}

void CGameLogic::RecvSignIn(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSSignInResult");
}

void CGameLogic::RecvClickedCardAward(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSClickedCardAwardResult");
}

void CGameLogic::RecvSynTempData(CNetPacket& packet) {
  Reader r(packet, __func__);
  LuaList data;
  RecvTempDataHelp(data, r.recordBytes(UserTmpData));
  // A packet holds one record, yet the scripts get it inside a list of one.
  callLua("GSSynTempData", array(std::move(data)));
}

// ---- arena, stage NPC scores, novice guide

void CGameLogic::PostMethod_StageNPCScoreList(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(2)) post(CMD_C2W2C_QUERY_INS_STAGE_NPC_SCORE_LIST, a.u32(0), a.u8(1));
}

void CGameLogic::PostMethod_Registration(LogicVariant*) {
  post(CMD_C2W2C_QUERY_ARENA_REGISTRATION);
}

void CGameLogic::PostMethod_ArenaRankList(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_SYN_ARENA_RANK_LIST, a.i32(0));
}

void CGameLogic::PostMethod_SynLogList(LogicVariant* args) {
  Args a(args, __func__);
  // The arguments go out in script order with different widths: 1 + 4 + 2 + 2, nine bytes in all.
  if (a.guard(4)) post(CMD_C2W2C_QUERY_SYN_SYSTEM_LOG_LIST, a.u8(0), a.u32(1), a.u16(2), a.u16(3));
}

void CGameLogic::PostMethod_ArenaRankAwards(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_ARENA_RANK_AWARDS, a.u16(0));
}

void CGameLogic::PostMethod_ArenaPlayerInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(2)) post(CMD_C2W2C_QUERY_ARENA_WARRIOR_INFO, a.u32(0), a.u16(1));
}

void CGameLogic::PostMethod_SetGuideMark(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_PASS_NOVICE_GUIDE_TO, a.u32(0));
}

void CGameLogic::RecvRegistration(CNetPacket& packet) {
  result<uint8_t>(packet, "GSRecvRegistration");
}

void CGameLogic::RecvArenaRankAward(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSArenaRankAward");
}

void CGameLogic::RecvArenaPlayerInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  // No step here needs the raw bytes, so the record is read and converted in one call. The scripts
  // get the table itself, not a list around it.
  callLua("GSArenaPlayerInfo", r.record(ArenaWarriorData));
}

void CGameLogic::RecvArenaPlayerInfoResult(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint16_t>(packet, "GSArenaPlayerInfoResult");
}

void CGameLogic::RecvSetGuideMarkResult(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSSetGuideMarkResult");
}

// ---- expand info, technology, formation level-up, selling, entering the main city

void CGameLogic::PostMethod_UserExpandInfo(LogicVariant*) { post(CMD_C2W2C_SYN_USER_EXPEND_INFO); }

void CGameLogic::PostMethod_RemoveUserExpandInfo(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_REMOVE_PACK_EXPEND_ITEM, a.u8(0));
}

void CGameLogic::PostMethod_NoticeEnterMainCity(LogicVariant*) {
  post(CMD_C2W_NOTIFY_SERVER_ENTER_MAINCITY);
}

void CGameLogic::PostMethod_SynScienceList(LogicVariant*) { post(CMD_C2W2C_QUERY_TECHN_LIST); }

void CGameLogic::PostMethod_ScienceLvUp(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_TECHN_UPLEVEL, a.i32(0));
}

void CGameLogic::PostMethod_FormationLvUp(LogicVariant* args) {
  Args a(args, __func__);
  if (a.guard(1)) post(CMD_C2W2C_QUERY_FORMATION_LEVEL_UP, a.i32(0));
}

void CGameLogic::PostMethod_SellItemToShop(LogicVariant* args) {
  Args a(args, __func__);
  if (!a.present()) return;
  // The arguments after the first two are pairs; an odd last one is not sent.
  uint8_t pairs;
  // Six arguments leave four after the first two, so two pairs; seven give two pairs as well. If
  // the number of pairs is refused as a byte count, nothing is sent.
  if (!a.countByte((a.size() - 2) / 2, pairs)) return;
  CNetPacket packet(CMD_C2W2C_QUERY_SELL_SHOP_GOODS, 200);
  // The byte is written before the pairs so that the receiver knows how many follow. A pair adds a
  // 32-bit and a 16-bit value: two of them make 9 + 12 = 21 bytes, taken from arguments 2 and 3,
  // then 4 and 5.
  packet << a.u32(0) << a.u32(1) << pairs;
  for (int i = 0; i < pairs; ++i) packet << a.u32(2 + 2 * i) << a.i16(3 + 2 * i);
  SendPacket(packet);
}

void CGameLogic::RecvUserExpandInfo(CNetPacket& packet) {
  Reader r(packet, __func__);
  callLua("GSUserExpandInfo", r.record(UserExpandInfo));
}

void CGameLogic::RecvRemoveUserExpandInfo(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSRemoveUserExpandInfo");
}

void CGameLogic::RecvScienceLvUp(CNetPacket& packet) {
  result<uint8_t, uint32_t>(packet, "GSScienceLvUp");
}

void CGameLogic::RecvFormationLvUp(CNetPacket& packet) {
  result<uint8_t, uint32_t, uint32_t>(packet, "GSFormationLvUp");
}

void CGameLogic::RecvSellItemToShop(CNetPacket& packet) {
  Reader r(packet, __func__);
  uint8_t a = r.u8();
  // The skipped bytes still have to be stepped over, or the reads after them would start too
  // early: c begins at offset 5 and f at 15.
  r.skip(4);  // b
  uint32_t c = r.u32();
  uint16_t d = r.u16();
  r.skip(4);  // e
  uint32_t f = r.u32();
  uint8_t g = r.u8();
  uint8_t h = r.u8();
  uint32_t k = r.u32();
  // The order differs from the wire: k, read last, goes before f. Of g and h the scripts learn
  // just whether they are equal.
  callScriptMethod<uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, bool>("GSSellItemToShop", a, c,
                                                                         d, k, f, g == h);
}
