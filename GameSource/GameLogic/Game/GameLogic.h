// The game-server session: the object through which the scripts talk to the game server once
// the account login has handed them a server. It keeps no game state: every request of the
// scripts becomes one packet and every server message one script callback. The two dispatch
// tables (opcode -> receiver, request name -> sender) are in GameLogicTables.cpp; records and
// argument lists go through the readers of GameRecord.h.
//
// Receivers and senders are public so that the tables, the tests and the benchmarks reach them;
// the scripts reach them only through OnNetworkRecv and PostMethod.
//
// Adding a message: declare its receiver or sender below, in the section of its source file,
// describe its records in GameLogicRecords (or file-local when only that file reads them), write
// the body with the readers of GameRecord.h and the helpers at the end of this class (`post`,
// `result`, `callLua`), and give it its RECV/RECV_WITH/SEND row in GameLogicTables.cpp. A list
// message (a count, that many records, one call with their array) needs no body: its LIST row
// names the callback, the record (declared in GameLogicRecords.h) and the widths.
// A receiver always makes the call its scripts wait for, from zeros where the payload is short;
// a sender sends one packet or none.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include "GameSource/GameLogic/Game/GameOpcodes.h"
#include "GameSource/GameLogic/Game/GameRecord.h"
#include "GameSource/GameLogic/NetworkLogic.h"

class CGameLogic : public CNetworkLogic {
public:
  static CGameLogic* create();
  CGameLogic();
  ~CGameLogic() override;

  void PostMethod(const char* name, LogicVariant* args) override;
  void OnNetworkConnect(const char* host, int port) override;
  void OnNetworkConnectResult(emConnectRet ret) override;
  void OnNetworkRecv(CNetPacket& packet) override;
  void OnNetworkClose() override;

  // Callback names the receivers of this file use.
  static const char* const ScriptMethod_GSSystemNotifyMsg;
  static const char* const ScriptMethod_GSCheckResult;
  static const char* const ScriptMethod_GSCreatRole;
  static const char* const ScriptMethod_GSRoleResult;
  static const char* const ScriptMethod_GSRoleLoginServerReult;
  static const char* const ScriptMethod_GSCreatRoleReult;
  static const char* const ScriptMethod_GSRoleUserInfoReult;
  static const char* const ScriptMethod_GSCreatHero;
  static const char* const ScriptMethod_GSRoleGeneral;
  static const char* const ScriptMethod_GSCreatHeroReult;
  static const char* const ScriptMethod_GSStructureInfo;
  static const char* const ScriptMethod_GSItemSanpInfo;
  static const char* const ScriptMethod_GSItemDetails;
  static const char* const ScriptMethod_GSDeleteItem;
  static const char* const ScriptMethod_GSMoveTempToUserBagRes;
  static const char* const ScriptMethod_GSReceiveChat;
  static const char* const ScriptMethod_GSHearBeatCheck;
  static const char* const ScriptMethod_GSPlayerAttribute;
  static const char* const ScriptMethod_GSRecvEmailInfo;

  // A list message: `skip` header bytes the scripts do not get, an optional leading value
  // passed first, a count, then that many records (or 32-bit integers without a record), all
  // passed in one call as an array. Rows of the receive table describe them; RecvList reads them.
  enum class Width : uint8_t { None, U8, U16, I16, U32 };
  struct ListMessage {
    const char* callback = nullptr;
    const GameRecord::Record* record = nullptr;  // null: 32-bit integers
    Width count = Width::None;
    Width lead = Width::None;
    uint8_t skip = 0;
    bool silentWhenEmpty = false;  // a count of 0 makes no call at all
  };
  // `receiver` names the message in the logs.
  void RecvList(CNetPacket& packet, const char* receiver, const ListMessage& message);

  // ---- GameLogic.cpp
  // entry and roles
  void RecvSystemNotifyMsg(CNetPacket& packet);
  void GameServerCheckResult(CNetPacket& packet);
  void GameServerRoleListResult(CNetPacket& packet);
  void RoleLoginServer(CNetPacket& packet);
  void CreateRoleResult(CNetPacket& packet);
  void PostMethod_GameServerCheck(LogicVariant* args);
  void PostMethod_GameServerRoleList(LogicVariant* args);
  void PostMethod_RoleLoginServer(LogicVariant* args);
  void PostMethod_CreateRole(LogicVariant* args);
  // the role's own record
  void RoleUserInfo(CNetPacket& packet);
  // heroes
  void ReceiveGeneralInfo(GameRecord::LuaList& list, const uint8_t* hero, bool full);
  void RoleHeroList(CNetPacket& packet);
  void CreatRoleHeroResult(CNetPacket& packet);
  void RoleHeroInfo(CNetPacket& packet);
  void RecvUserHeroBasicInfo(CNetPacket& packet);
  void PostMethod_CreateHero(LogicVariant* args);
  // buildings
  void RecvStructureBaseHelp(GameRecord::LuaList& list, const uint8_t* building);
  void StructureBaseInfoList(CNetPacket& packet);
  void StructureBaseInfo(CNetPacket& packet);
  void PostMethod_QueryEdificeList(LogicVariant* args);
  void PostMethod_QueryEdifice(LogicVariant* args);
  // items
  void RecvItemSanpInfoToLua(GameRecord::LuaList& list, const uint8_t* item);
  void ReceiveItemDetialHelp(GameRecord::LuaList& list, const uint8_t* item);
  void RecvItemSanpInfoList(CNetPacket& packet);
  void RecvItemSanpInfo(CNetPacket& packet);
  void RecvItemDetails(CNetPacket& packet);
  void RecvGeneralEquipList(CNetPacket& packet);
  void RecvDeleteItemByID(CNetPacket& packet);
  void RecvDeleteItemByType(CNetPacket& packet);
  void RecvMoveTempToUserBag(CNetPacket& packet);
  void RecvNoticeDeleteItem(CNetPacket& packet);
  void PostMethod_QueryItemSanpInfoList(LogicVariant* args);
  void PostMethod_QueryItemSanpInfo(LogicVariant* args);
  void PostMethod_QueryItemDetails(LogicVariant* args);
  void PostMethod_QueryGeneralEquipDetails(LogicVariant* args);
  void PostMethod_MoveTempToUserBag(LogicVariant* args);
  void PostMethod_DeleteItemByID(LogicVariant* args);
  void PostMethod_DeleteItemByType(LogicVariant* args);
  // chat, heartbeat, player attributes
  void RecvHearBeatCheck(CNetPacket& packet);
  void RecvChatMsg(CNetPacket& packet);
  void PostMethod_HeartbeatCheck(LogicVariant* args);
  void PostMethod_ChatMsg(LogicVariant* args);
  // mail
  void RecvEmailHelp(GameRecord::LuaList& list, const uint8_t* mail, int level);
  void RecvUnReadEmailCount(CNetPacket& packet);
  void RecvEmailArrivalMsg(CNetPacket& packet);
  void RecvEmailTitleList(CNetPacket& packet);
  void RecvEmailDetail(CNetPacket& packet);
  void RecvEmailAttachments(CNetPacket& packet);
  void RecvSendEmailResult(CNetPacket& packet);
  void RecvSendGuildEmailResult(CNetPacket& packet);
  void RecvDeleteEmailResult(CNetPacket& packet);
  void PostMethod_EmailTitleList(LogicVariant* args);
  void PostMethod_EmailDetail(LogicVariant* args);
  void PostMethod_GetEmailAttachments(LogicVariant* args);
  void PostMethod_SendEmail(LogicVariant* args);
  void PostMethod_SendGuildEmail(LogicVariant* args);
  void PostMethod_DeleteEmail(LogicVariant* args);
  // daily tasks, activity awards, sign-in, card awards, temporary data
  void RecvTempDataHelp(GameRecord::LuaList& list, const uint8_t* data);
  void RecvGetActiveAwardRes(CNetPacket& packet);
  void RecvFreshDailyTask(CNetPacket& packet);
  void RecvAcceptedDailyTask(CNetPacket& packet);
  void RecvCancelDailyTask(CNetPacket& packet);
  void RecvQuickFinishDailyTask(CNetPacket& packet);
  void RecvSignIn(CNetPacket& packet);
  void RecvClickedCardAward(CNetPacket& packet);
  void RecvSynTempData(CNetPacket& packet);
  void PostMethod_GetActiveAward(LogicVariant* args);
  void PostMethod_FreshDailyTask(LogicVariant* args);
  void PostMethod_AcceptedDailyTask(LogicVariant* args);
  void PostMethod_CancelDailyTask(LogicVariant* args);
  void PostMethod_QuickFinishDailyTask(LogicVariant* args);
  void PostMethod_SyncDailyTask(LogicVariant* args);
  void PostMethod_SignIn(LogicVariant* args);
  void PostMethod_ClickCardAward(LogicVariant* args);
  // arena, stage NPC scores, novice guide
  void RecvRegistration(CNetPacket& packet);
  void RecvArenaRankAward(CNetPacket& packet);
  void RecvArenaPlayerInfo(CNetPacket& packet);
  void RecvArenaPlayerInfoResult(CNetPacket& packet);
  void RecvSetGuideMarkResult(CNetPacket& packet);
  void PostMethod_StageNPCScoreList(LogicVariant* args);
  void PostMethod_Registration(LogicVariant* args);
  void PostMethod_ArenaRankList(LogicVariant* args);
  void PostMethod_SynLogList(LogicVariant* args);
  void PostMethod_ArenaRankAwards(LogicVariant* args);
  void PostMethod_ArenaPlayerInfo(LogicVariant* args);
  void PostMethod_SetGuideMark(LogicVariant* args);
  // expand info, technology, formation level-up, selling, entering the main city
  void RecvUserExpandInfo(CNetPacket& packet);
  void RecvRemoveUserExpandInfo(CNetPacket& packet);
  void RecvScienceLvUp(CNetPacket& packet);
  void RecvFormationLvUp(CNetPacket& packet);
  void RecvSellItemToShop(CNetPacket& packet);
  void PostMethod_UserExpandInfo(LogicVariant* args);
  void PostMethod_RemoveUserExpandInfo(LogicVariant* args);
  void PostMethod_NoticeEnterMainCity(LogicVariant* args);
  void PostMethod_SynScienceList(LogicVariant* args);
  void PostMethod_ScienceLvUp(LogicVariant* args);
  void PostMethod_FormationLvUp(LogicVariant* args);
  void PostMethod_SellItemToShop(LogicVariant* args);

  // ---- GameLogicGeneral.cpp
  // building functions and level-up; each writer appends its building's fields for `code` and
  // says whether the packet is to be sent
  bool SendMainCityMessage(CNetPacket& packet, uint16_t code, const GameRecord::Args& args);
  bool SendBarracksMessage(CNetPacket& packet, uint16_t code, const GameRecord::Args& args);
  bool SendForgeMessage(CNetPacket& packet, uint16_t code, const GameRecord::Args& args);
  bool SendPracticMessage(CNetPacket& packet, uint16_t code, const GameRecord::Args& args);
  bool SendBronzeTripodMessage(CNetPacket& packet, uint16_t code, const GameRecord::Args& args);
  void RecvUserEdificeLevelUp(CNetPacket& packet);
  void RecvUseEdificeFunRes(CNetPacket& packet);
  void PostMethod_QueryUseEdificeFun(LogicVariant* args);
  void PostMethod_UserEdificeLevelUp(LogicVariant* args);
  // formations and item use
  void RecvUseItemResult(CNetPacket& packet);
  void RecvUnEquipResult(CNetPacket& packet);
  void RecvFormationInfoList(CNetPacket& packet);
  void RecvFormationInfo(CNetPacket& packet);
  void RecvFormationInfo(const uint8_t* formation);  // one record's array and its call
  void RecvChangeDefaultFormation(CNetPacket& packet);
  void RecvChangeFormation(CNetPacket& packet);
  void PostMethod_QueryUseItem(LogicVariant* args);
  void PostMethod_QueryChangeFormation(LogicVariant* args);
  void PostMethod_QueryUnEquip(LogicVariant* args);
  void PostMethod_QueryChangeDefaultFormation(LogicVariant* args);
  void PostMethod_QueryFormation(LogicVariant* args);
  // shop goods and chest items
  void RecvGoodsList(CNetPacket& packet);
  void RecvBuyShopGoods(CNetPacket& packet);
  void PostMethod_QueryGoodsList(LogicVariant* args);
  void PostMethod_QueryBuyShopGoods(LogicVariant* args);
  void PostMethod_QueryShopGoodsInfo(LogicVariant* args);
  // tasks and awards
  void AddTaskHelp(GameRecord::LuaList& list, const uint8_t* task);
  void RecvUpdateTask(CNetPacket& packet);
  void RecvTaskAward(CNetPacket& packet);
  void RecvQueryGetAwardResult(CNetPacket& packet);
  void RecvSynAwardList(CNetPacket& packet);
  void PostMethod_QueryGetAward(LogicVariant* args);
  void PostMethod_QueryTaskAward(LogicVariant* args);
  void PostMethod_QueryUndaimedAwardList(LogicVariant* args);
  void PostMethod_QueryTaskList(LogicVariant* args);
  // queues, hero attributes, wash points and masks
  // Appends the dictionary of one mask block and gives its size (0 for an unknown type).
  size_t RecvMaskInfoHelp(GameRecord::LuaList& list, int type, const uint8_t* block);
  void RecvClearQueueTime(CNetPacket& packet);
  void RecvMaskInfo(CNetPacket& packet);
  void RecvAllMaskInfo(CNetPacket& packet);
  void RecvGeneralWashPointRet(CNetPacket& packet);
  void RecvGeneralWashPointSaveRet(CNetPacket& packet);
  void RecvGeneralWashPointData(CNetPacket& packet);
  void PostMethod_SynQueueListInfo(LogicVariant* args);
  void PostMethod_ClearnQueueTime(LogicVariant* args);
  void PostMethod_GeneralWashPoint(LogicVariant* args);
  void PostMethod_GeneralWashPointSave(LogicVariant* args);
  void PostMethod_MaskInfo(LogicVariant* args);
  // recruitment, defence soldiers, faction, astrology, hero deletion
  void RecvSynHeroRecruitList(CNetPacket& packet);
  void RecvRecruitHero(CNetPacket& packet);
  void RecvUpdateHero(CNetPacket& packet);
  void RecvSetDefSoldierRes(CNetPacket& packet);
  void RecvJoinFactionRes(CNetPacket& packet);
  void RecvDeleteGeneralResult(CNetPacket& packet);
  void PostMethod_SynAstrologySkill(LogicVariant* args);
  void PostMethod_SynHeroRecruitList(LogicVariant* args);
  void PostMethod_RecruitHero(LogicVariant* args);
  void PostMethod_UpdateHero(LogicVariant* args);
  void PostMethod_SetDefSoldier(LogicVariant* args);
  void PostMethod_DeleteGeneral(LogicVariant* args);
  void PostMethod_JoinFaction(LogicVariant* args);
  // tokens, online award, recharge, membership, VIP, appointments
  void RecvSynBuyToken(CNetPacket& packet);
  void RecvSynOnlineAwardTime(CNetPacket& packet);
  void RecvRrechargeResult(CNetPacket& packet);
  void RecvZorMemberOpreate(CNetPacket& packet, int kind);
  void RecvVIPOpreate(CNetPacket& packet, int kind);
  void RecvAppiontAward(CNetPacket& packet);
  void RecvGetAppiontItem(CNetPacket& packet);
  void RecvInviteBusinessMan(CNetPacket& packet);
  void PostMethod_VIPOpreate(LogicVariant* args);
  void PostMethod_SynOnlineAwardTime(LogicVariant* args);
  void PostMethod_BuyToken(LogicVariant* args);
  void PostMethod_RechargeSuccess(LogicVariant* args);
  void PostMethod_SynAppiontInfo(LogicVariant* args);
  void PostMethod_AppiontAwardList(LogicVariant* args);
  void PostMethod_AppiontAward(LogicVariant* args);
  void PostMethod_GetAppiontItem(LogicVariant* args);
  void PostMethod_InviteBusinessMan(LogicVariant* args);
  void PostMethod_ZorMemberOpreate(LogicVariant* args);

  // ---- GameLogicShared.cpp
  // The award record (12 bytes, or 16 with the owner id) and its converter.
  static const GameRecord::Record& AwardRecord(unsigned short withOwner);
  void RecvAwardHelp(GameRecord::LuaList& list, const uint8_t* award, unsigned short withOwner);

  // ---- GameLogicInstance.cpp
  static const char* const ScriptMethod_GBattleInfo;
  static const char* const ScriptMethod_GSInstanceList;
  static const char* const ScriptMethod_GSInstanceInfo;  // declared for the scripts, unused
  static const char* const ScriptMethod_GSActivateInstance;
  static const char* const ScriptMethod_GSAttackTargetRes;
  // Appends a request's fields from argument `first` on, one character of `widths` per field:
  // '1', '2', '4' an integer of that many bytes, 't' a text without its zero byte.
  static void AppendFields(CNetPacket& packet, const GameRecord::Args& args, int first,
                           const char* widths);
  // battle report
  void RecvBattleInfo(CNetPacket& packet);
  void PostMethod_Query_BattleDetial(LogicVariant* args);
  // instances, attack target, battle list
  void RecvInstanceHelp(GameRecord::LuaList& list, const uint8_t* instance);
  void RecvInstanceList(CNetPacket& packet);
  void RecvInstanceInfo(CNetPacket& packet);
  void RecvActivationInstance(CNetPacket& packet);
  void RecvAttackTargetRes(CNetPacket& packet);
  void RecvInstanceDetailRes(CNetPacket& packet);
  void PostMethod_Query_AttackTarget(LogicVariant* args);
  void PostMethod_Query_BattleList(LogicVariant* args);
  void PostMethod_Query_InstanceList(LogicVariant* args);
  void PostMethod_Query_InstanceInfo(LogicVariant* args);
  void PostMethod_InstanceDetailBySID(LogicVariant* args);
  void PostMethod_Query_ActivateInstance(LogicVariant* args);
  // cities
  void RecvCitysDataHelp(GameRecord::LuaList& list, const uint8_t* city);
  void RecvCitysPlayerDataHelp(GameRecord::LuaList& list, const uint8_t* user);
  void RecvCitysData(CNetPacket& packet, bool isList);
  void RecvCitysPlayerData(CNetPacket& packet, bool isList);
  void RecvCitysMoveRes(CNetPacket& packet);
  void PostMethod_CitysData(LogicVariant* args);
  void PostMethod_CitysPlayerData(LogicVariant* args);
  void PostMethod_CitysMoveInto(LogicVariant* args);
  // top lists, practice instance, area attempts
  void RecvTopListListHelp(GameRecord::LuaList& list, const uint8_t* entry, bool withAwardCount);
  void RecvTopList(CNetPacket& packet, bool snapshot);  // both pages
  void RecvSynTopListData(CNetPacket& packet);
  void RecvTopSnapListData(CNetPacket& packet);
  void RecvTopSnapListAward(CNetPacket& packet);
  void RecvGetPracticeInstanceAward(CNetPacket& packet);
  void RecvSetPracticeInstancIndex(CNetPacket& packet);
  void RecvAddAreaTimes(CNetPacket& packet);
  void PostMethod_SynTopListData(LogicVariant* args);
  void PostMethod_TopSnapListAward(LogicVariant* args);
  void PostMethod_GetPracticeInstanceAward(LogicVariant* args);
  void PostMethod_SetPracticeInstancIndex(LogicVariant* args);
  void PostMethod_AddAreaTimes(LogicVariant* args);
  // team battles; a team's detail level 0 gives its first four keys, 1 seven, 2 all
  void RecvTeamInfoHelp(GameRecord::LuaList& list, const uint8_t* team, unsigned short level);
  void RecvTeamMemberInfoHelp(GameRecord::LuaList& list, const uint8_t* member, bool full);
  void RecvTeamBattleMemberInfoHelp(GameRecord::LuaList& list, const uint8_t* member);
  void RecvTeamBattleMsg(CNetPacket& packet);
  void PostMethod_TeamInstance(LogicVariant* args);

  // ---- GameLogicRelation.cpp
  // guild: the replies of opcode 106 by sub-command, read on from after the sub-command
  void RecvGuildListHelp(GameRecord::LuaList& list, const uint8_t* guild, bool detail,
                         size_t length = 0);  // length bounds the detail's bulletin text
  void RecvGuildMemberInfoHelp(GameRecord::LuaList& list, const uint8_t* member);
  void RecvGuildTitleList(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuildMemberList(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuildApplyList(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuildInfo(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuildDonate(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuildLogList(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuildMemberInfo(GameRecord::Reader& r, uint16_t subCommand);
  void RecvFindGuildInfo(GameRecord::Reader& r, uint16_t subCommand);
  void RecvGuidNotifyMsg(CNetPacket& packet);
  void RecvGuildMessage(CNetPacket& packet);
  void PostMethod_GuidMessage(LogicVariant* args);
  // friends and relations
  void RecvFriendRecHelp(GameRecord::LuaList& list, const uint8_t* friendRecord);
  void RecvRelationDataHelp(GameRecord::LuaList& list, const uint8_t* relation);
  void RecvFindFriend(CNetPacket& packet);
  void RecvRelationData(CNetPacket& packet);
  void RecvRelationList(CNetPacket& packet);
  void RecvBuildRelationShip(CNetPacket& packet);
  void RecvRemoveRelationShip(CNetPacket& packet);
  void PostMethod_FriendReclist(LogicVariant* args);
  void PostMethod_RelationList(LogicVariant* args);
  void PostMethod_BuildRelationShip(LogicVariant* args);
  void PostMethod_RemoveRelationShip(LogicVariant* args);
  void PostMethod_FindFriend(LogicVariant* args);
  // events, official salary, visiting a main city
  void RecvHandleEventHelp(GameRecord::LuaList& list, const uint8_t* event);
  void RecvSynEventData(CNetPacket& packet);
  void RecvSynEventDataList(CNetPacket& packet);
  void RecvHandleEvent(CNetPacket& packet);
  void RecvGetOfficialSalaryRes(CNetPacket& packet);
  void RecvVisitFriendMainCityRes(CNetPacket& packet);
  void PostMethod_HandleEvent(LogicVariant* args);
  void PostMethod_GetOfficialSalary(LogicVariant* args);
  void PostMethod_GuidEventList(LogicVariant* args);
  void PostMethod_VisitFriendMainCity(LogicVariant* args);

protected:
  // One request: a packet of `opcode` with 200 bytes reserved, the fields appended in order.
  template <class... T>
  void post(uint16_t opcode, const T&... fields) {
    CNetPacket packet(opcode, 200);
    (void)(packet << ... << fields);
    SendPacket(packet);
  }
  // Result style: the values of types T read in order and passed as they are.
  template <class... T>
  void result(CNetPacket& packet, const char* callback) {
    GameRecord::Reader r(packet, callback);
    std::tuple<T...> values{r.read<T>()...};  // braces keep the reads in order
    std::apply([&](const T&... v) { callScriptMethod<T...>(callback, v...); }, values);
  }
  // Data style: the values as script tables, in the order given.
  template <class... V>
  void callLua(const char* callback, V&&... values) {
    std::vector<CPelLuaValue> list;
    list.reserve(sizeof...(V));
    (list.push_back(std::forward<V>(values)), ...);
    callLuaScriptMethod(callback, list);
  }
};
