// The two dispatch tables of the game session: every opcode from 3 to 155 with its receiver (or,
// for the list messages, the list's description), and the request names in the order
// PostMethod compares them.
#include <cstring>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include "GameSource/GameLogic/LogicVariant.h"

namespace {

using namespace GameRecords;
using Receiver = void (*)(CGameLogic&, CNetPacket&);

// Turns a member receiver into a plain function whose address fits Receiver, so rows for different
// methods can share one pointer type. F is a template argument and not a run-time value: each
// receiver gets its own instantiation, and its address is a constant that the constexpr table can
// hold.
template <void (CGameLogic::*F)(CNetPacket&)>
void on(CGameLogic& logic, CNetPacket& packet) {
  (logic.*F)(packet);
}

// The same adapter for a receiver that takes a second argument. The value is compiled into the
// instantiation, so one method can serve two opcodes: RecvCitysData gets true from the city list
// row and false from the city info row, with no test of the opcode in between. X stands first in
// the parameter list because the types of both F and extra are written in terms of it.
template <class X, void (CGameLogic::*F)(CNetPacket&, X), X extra>
void onWith(CGameLogic& logic, CNetPacket& packet) {
  (logic.*F)(packet, extra);
}

// A row takes one of three forms. A direct row has receive set; a list row has receive null and
// list.callback set; an ignored row has neither. OnNetworkRecv tests receive first and
// list.callback second, so a row with both set would run its receiver and its list description
// would go unused.
struct ReceiveRow {
  // Not consulted when a packet arrives, since the row is found by its index. It lets
  // rowsFollowOpcodes prove at compile time that index and opcode agree.
  uint16_t opcode;
  Receiver receive;      // null: a list message, or dropped without reading
  const char* receiver;  // null for ignored rows
  // Stays at its default for direct and ignored rows, which give no initialiser for it. For a list
  // row it holds all that RecvList needs to read the payload and call the script.
  CGameLogic::ListMessage list{};
};

using W = CGameLogic::Width;

// Fills the receive and receiver members of a row from one token, so the function and the text
// cannot drift apart. A name that is not a member of CGameLogic with the plain packet signature
// fails to compile. LIST gives no such check: there the name is turned into text and nothing else.
#define RECV(name) on<&CGameLogic::name>, #name
// The type has to match the receiver's second parameter exactly, because it becomes part of the
// member pointer type in onWith. For example, RECV_WITH(RecvVIPOpreate, int, 2) expands to a
// function that calls RecvVIPOpreate(packet, 2).
#define RECV_WITH(name, type, extra) onWith<type, &CGameLogic::name, extra>, #name
// callback, record (null: 32-bit integers), count width[, leading value width, skipped header
// bytes, no call for an empty list]
#define LIST(name, ...) nullptr, #name, CGameLogic::ListMessage{__VA_ARGS__}
// With both pointers null and the list left at its default, OnNetworkRecv does nothing for the
// packet. Such a row still has to be present, because removing it would move the following opcodes
// to the wrong index.
#define IGNORED nullptr, nullptr

// Both the range test and the index calculation in OnNetworkRecv use this bound, so it must stay
// equal to the opcode of the first row. rowsFollowOpcodes enforces that.
constexpr uint16_t kFirstOpcode = 3;
constexpr uint16_t kLastOpcode = 155;

// Indexed by opcode minus 3, so a row's place matters as much as its content. As an example of a
// list row, RecvTaskList has count width I16, no leading value and 2 skipped bytes: RecvList
// passes over 2 bytes, reads a signed 16-bit count and then converts that many TaskData records.
// RecvSynGeneralAttribute has U8 and U32: a 32-bit value comes first and goes to the script ahead
// of the list, then a one-byte count. Two opcodes may share a receiver, as the two email title
// lists do.
constexpr ReceiveRow kReceiveTable[] = {
    {CMD_W2C_SYSTEM_NOTIFY_MSG, RECV(RecvSystemNotifyMsg)},
    {CMD_W2A2W_REGISTER, IGNORED},
    {CMD_C2A2C_CREATE_GUEST_ACCOUNT, IGNORED},
    {CMD_C2A2C_CREATE_USER_ACCOUNT, IGNORED},
    {CMD_C2A2C_AUTH_LOGON_CHALLENGE, IGNORED},
    {CMD_C2A2C_AUTH_LOGON_PROOF, IGNORED},
    {CMD_A2C_SYN_ACCOUNT_INFO, IGNORED},
    {CMD_C2A2C_QUERY_SERVER_LIST, IGNORED},
    {CMD_C2A2W2A2C_QUERY_SERVER_USER_INFO, IGNORED},
    {CMD_C2A2W2A2C_QUERY_LOGIN_WORLDSERVER, IGNORED},
    {CMD_C2W2C_HEARTBEAT, RECV(RecvHearBeatCheck)},
    {CMD_C2W2C_LOGIN_PROOF, RECV(GameServerCheckResult)},
    {CMD_C2W2C_QUERY_USER_LIST, RECV(GameServerRoleListResult)},
    {CMD_C2W2C_QUERY_LOGIN, RECV(RoleLoginServer)},
    {CMD_C2W2C_QUERY_USER_INFO, RECV(RoleUserInfo)},
    {CMD_C2W2C_QUERY_CREATE_NEW_USER, RECV(CreateRoleResult)},
    {CMD_C2W2C_QUERY_USER_HERO_LIST, RECV(RoleHeroList)},
    {CMD_C2W2C_QUERY_CREATE_NEW_HERO, RECV(CreatRoleHeroResult)},
    {CMD_C2W2C_QUERY_USER_HERO_INFO, RECV(RoleHeroInfo)},
    {CMD_C2W2C_QUERY_USER_HERO_BASIC_INFO, RECV(RecvUserHeroBasicInfo)},
    {CMD_C2W2C_QUERY_USER_EDIFICE_LIST, RECV(StructureBaseInfoList)},
    {CMD_C2W2C_QUERY_USER_EDIFICE_FUN_LIST, IGNORED},
    {CMD_C2W2C_QUERY_USER_EDIFICE_INFO, RECV(StructureBaseInfo)},
    {CMD_C2W2C_QUERY_USER_EDIFICE_LEVEL_UP, RECV(RecvUserEdificeLevelUp)},
    {CMD_C2W2C_QUERY_USE_EDIFICE_FUN, RECV(RecvUseEdificeFunRes)},
    {CMD_C2W2C_QUERY_USE_ITEM, RECV(RecvUseItemResult)},
    {CMD_C2W2C_QUERY_UNEQUIP_ITEM, RECV(RecvUnEquipResult)},
    {CMD_C2W2C_QUERY_ITEM_SANP_INFO_LIST, RECV(RecvItemSanpInfoList)},
    {CMD_C2W2C_QUERY_ITEM_SANP_INFO, RECV(RecvItemSanpInfo)},
    {CMD_C2W2C_QUERY_ITEM_INFO, RECV(RecvItemDetails)},
    {CMD_C2W2C_QUERY_HERO_EQUIP_INFO_LIST, RECV(RecvGeneralEquipList)},
    {CMD_C2W2C_QUERY_ITEM_DEL_BY_ID, RECV(RecvDeleteItemByID)},
    {CMD_C2W2C_QUERY_ITEM_DEL_BY_TYPE, RECV(RecvDeleteItemByType)},
    {CMD_C2W2C_QUERY_MOVE_TMPITEMTO_USERPACK, RECV(RecvMoveTempToUserBag)},
    {CMD_W2C_NOTIFY_ITEM_DEL, RECV(RecvNoticeDeleteItem)},
    {CMD_C2W2C_CHAT_MSG, RECV(RecvChatMsg)},
    {CMD_W2C_SYNCHRO_USER_ATTRIB, LIST(RecvPlayerAttribute, "GSPlayerAttribute", &PlayerAttribute, W::U8)},
    {CMD_C2W2C_QUERY_FORMATION_LIST, RECV(RecvFormationInfoList)},
    {CMD_C2W2C_QUERY_FORMATION_DATA, RECV(RecvFormationInfo)},
    {CMD_C2W2C_QUERY_CHANGE_DEFAULT_FORMATION, RECV(RecvChangeDefaultFormation)},
    {CMD_C2W2C_QUERY_CHANGE_FORMATION_HERO, RECV(RecvChangeFormation)},
    {CMD_C2W2C_QUERY_FORMATION_LEVEL_UP, RECV(RecvFormationLvUp)},
    {CMD_C2W2C_QUERY_SHOP_GOODS_LIST, RECV(RecvGoodsList)},
    {CMD_C2W2C_QUERY_BUY_SHOP_GOODS, RECV(RecvBuyShopGoods)},
    {CMD_C2W2C_QUERY_SELL_SHOP_GOODS, RECV(RecvSellItemToShop)},
    {CMD_C2W2C_QUERY_SYN_INSTANCE_LIST, RECV(RecvInstanceList)},
    {CMD_C2W2C_QUERY_SYN_INSTANCE_INFO, RECV(RecvInstanceInfo)},
    {CMD_C2W2C_QUERY_ACTIVATION_INSTANCE, RECV(RecvActivationInstance)},
    {CMD_C2W2C_QUERY_SYN_TASK_DATA_LIST, LIST(RecvTaskList, "GSTaskList", &TaskData, W::I16, W::None, 2)},
    {CMD_W2C_TASK_DATA_UPDATA, RECV(RecvUpdateTask)},
    {CMD_C2W2C_QUERY_TASK_AWARD, RECV(RecvTaskAward)},
    {CMD_C2W2C_QUERY_AWARD, RECV(RecvQueryGetAwardResult)},
    {CMD_C2W2C_QUERY_NPC_AWARD, RECV(RecvQueryGetAwardResult)},
    {CMD_C2W2C_QUERY_UNDAIMED_AWARD_LIST, LIST(RecvUndaimedAwardList, "GSUndaimedAwardList", &UndaimedAwardData, W::U32, W::None, 0, true)},
    {CMD_C2W2C_QUERY_UNDAIMED_AWARD_INFO, IGNORED},
    {CMD_W2C_SYN_AWARD_LIST, RECV(RecvSynAwardList)},
    {CMD_C2W2C_QUERY_ATTACK_TARGET, RECV(RecvAttackTargetRes)},
    {CMD_C2W2C_QUERY_BATTLE_INFO, RECV(RecvBattleInfo)},
    {CMD_C2W2C_QUERY_BATTLEFIELD_LIST, LIST(RecvBattleListRes, "GSBattleListRes", &BattleListRecord, W::U8)},
    {CMD_C2W2C_QUERY_SYN_QUEUE_LIST_INFO, LIST(RecvSynQueueListInfo, "GSSynQueueListInfo", &QueueData, W::U8, W::U8)},
    {CMD_C2W2C_QUERY_CLEAR_QUEUE_TIME, RECV(RecvClearQueueTime)},
    {CMD_W2C_SYN_USER_HERO_ATTRIB, LIST(RecvSynGeneralAttribute, "GSGeneralAttribute", &HeroAttribute, W::U8, W::U32)},
    {CMD_C2W2C_QUERY_SYN_MASK_INFO, RECV(RecvMaskInfo)},
    {CMD_C2W2C_QUERY_SYN_ALL_MASK_INFO, RECV(RecvAllMaskInfo)},
    {CMD_C2W2C_QUERY_HERO_WASH_POINTS, RECV(RecvGeneralWashPointRet)},
    {CMD_C2W2C_QUERY_HERO_WASH_POINTS_SAVE, RECV(RecvGeneralWashPointSaveRet)},
    {CMD_W2C_SYN_HERO_WASH_POINTS_ATTRIB, RECV(RecvGeneralWashPointData)},
    {CMD_C2W2C_SYN_USER_EXPEND_INFO, RECV(RecvUserExpandInfo)},
    {CMD_C2W2C_QUERY_REMOVE_PACK_EXPEND_ITEM, RECV(RecvRemoveUserExpandInfo)},
    {CMD_W2C_SYN_UNREAD_EMAIL_INFO, RECV(RecvUnReadEmailCount)},
    {CMD_W2C_EMAIL_ARRIVAL_MSG, RECV(RecvEmailArrivalMsg)},
    {CMD_C2W2C_QUERY_EMAIL_TITLE_LIST, RECV(RecvEmailTitleList)},
    {CMD_C2W2C_QUERY_RNREAD_EMAIL_TITLE_LIST, RECV(RecvEmailTitleList)},
    {CMD_C2W2C_QUERY_EMAIL_DATA_INFO, RECV(RecvEmailDetail)},
    {CMD_C2W2C_QUERY_EMAIL_ATTACHMENTS, RECV(RecvEmailAttachments)},
    {CMD_C2W2C_QUERY_SEND_EMAIL, RECV(RecvSendEmailResult)},
    {CMD_C2W2C_QUERY_SEND_GUILD_EMAIL, RECV(RecvSendGuildEmailResult)},
    {CMD_C2W2C_QUERY_DEL_EMAIL, RECV(RecvDeleteEmailResult)},
    {CMD_C2W2C_QUERY_SYN_HERO_RECRUIT_LIST, RECV(RecvSynHeroRecruitList)},
    {CMD_C2W2C_QUERY_GET_RECRUIT_HERO, RECV(RecvRecruitHero)},
    {CMD_C2W2C_QUERY_UPDATE_HERO, RECV(RecvUpdateHero)},
    {CMD_C2W_NOTIFY_SERVER_ENTER_MAINCITY, IGNORED},
    {CMD_C2W2C_QUERY_TECHN_LIST, LIST(RecvSynScienceList, "GSScienceList", &ScienceData, W::U8)},
    {CMD_C2W2C_QUERY_TECHN_UPLEVEL, RECV(RecvScienceLvUp)},
    {CMD_C2W2C_QUERY_SET_DEFSOLDIER_IDX, RECV(RecvSetDefSoldierRes)},
    {CMD_C2W2C_QUERY_INS_STAGE_NPC_SCORE_LIST, LIST(RecvStageNPCScoreList, "GSStageNPCScoreList", &StageNpcScoreData, W::U8, W::None, 4)},
    {CMD_C2W2C_QUERY_ARENA_REGISTRATION, RECV(RecvRegistration)},
    {CMD_C2W2C_QUERY_SYN_ARENA_RANK_LIST, LIST(RecvArenaRankList, "GSArenaRankList", &ArenaRankData, W::U8)},
    {CMD_C2W2C_QUERY_SYN_SYSTEM_LOG_LIST, LIST(RecvSynLogList, "GSSynLogList", &SystemLogData, W::U16, W::U16)},
    {CMD_C2W2C_QUERY_ARENA_RANK_AWARDS, RECV(RecvArenaRankAward)},
    {CMD_C2W2C_QUERY_ARENA_WARRIOR_INFO, RECV(RecvArenaPlayerInfo)},
    {CMD_W2C_QUERY_ARENA_WARRIOR_INFO_RESULT, RECV(RecvArenaPlayerInfoResult)},
    {CMD_C2W2C_QUERY_PASS_NOVICE_GUIDE_TO, RECV(RecvSetGuideMarkResult)},
    {CMD_C2W2C_QUERY_SYN_EVENT_DATA, RECV(RecvSynEventData)},
    {CMD_C2W2C_QUERY_SYN_EVENT_DATA_LIST, RECV(RecvSynEventDataList)},
    {CMD_C2W2C_QUERY_SYN_FRIEND_RECLIST, LIST(RecvFriendReclist, "GSFriendReclist", &FriendRecommend, W::U8)},
    {CMD_C2W2C_QUERY_USER_RECOMMEND_INFO, RECV(RecvFindFriend)},
    {CMD_C2W2C_QUERY_SYN_RELATION_DATA, RECV(RecvRelationData)},
    {CMD_C2W2C_QUERY_SYN_RELATION_DATA_LIST, RECV(RecvRelationList)},
    {CMD_C2W2C_REQUEST_TO_BUILD_RELATIONSHIP, RECV(RecvBuildRelationShip)},
    {CMD_C2W2C_REQUEST_TO_REMOVE_RELATIONSHIP, RECV(RecvRemoveRelationShip)},
    {CMD_C2W2C_REQUEST_HANDLE_EVENT, RECV(RecvHandleEvent)},
    {CMD_W2C_GUILD_NOTIFY_MSG, RECV(RecvGuidNotifyMsg)},
    {CMD_C2W2C_USER_GUILD_MSG, RECV(RecvGuildMessage)},
    {CMD_C2W2C_REQUEST_JOIN_FACTION, RECV(RecvJoinFactionRes)},
    {CMD_C2W2C_REQUEST_RECEIVE_WAGES, RECV(RecvGetOfficialSalaryRes)},
    {CMD_C2W2C_REQUEST_SYN_CITY_LIST, RECV_WITH(RecvCitysData, bool, true)},
    {CMD_C2W2C_REQUEST_SYN_CITY_USER_LIST, RECV_WITH(RecvCitysPlayerData, bool, true)},
    {CMD_C2W2C_REQUEST_SYN_CITY_INFO, RECV_WITH(RecvCitysData, bool, false)},
    {CMD_C2W2C_REQUEST_SYN_CITY_USER_INFO, RECV_WITH(RecvCitysPlayerData, bool, false)},
    {CMD_C2W2C_REQUEST_MOVE_INTO_CITY, RECV(RecvCitysMoveRes)},
    {CMD_C2W2C_SUBMIT_APPLICATION_SIEGE, IGNORED},
    {CMD_C2W2C_REQUEST_SIEGE_REGISTRATION, IGNORED},
    {CMD_C2W2C_REQUEST_ATTACK_CITY, IGNORED},
    {CMD_C2W2C_REQUEST_SEARCH_CITY_USER_LIST, IGNORED},
    {CMD_C2W2C_REQUEST_SEARCH_USER_CITY_ID, IGNORED},
    {CMD_C2W2C_REQUEST_VISIT_USER, RECV(RecvVisitFriendMainCityRes)},
    {CMD_C2W2C_REQUEST_ACTIVITY_AWARDS, RECV(RecvGetActiveAwardRes)},
    {CMD_C2W2C_REQUEST_REFRESH_EVERYDAY_TASK_LIST, RECV(RecvFreshDailyTask)},
    {CMD_C2W2C_REQUEST_RECEIVE_EVERYDAY_TASK, RECV(RecvAcceptedDailyTask)},
    {CMD_C2W2C_REQUEST_CANCEL_EVERYDAY_TASK, RECV(RecvCancelDailyTask)},
    {CMD_C2W2C_REQUEST_REPID_COMPLETION_TASK, RECV(RecvQuickFinishDailyTask)},
    {CMD_C2W2C_REQUEST_SYN_EVERYDAY_TASK_LIST, LIST(RecvSyncDailyTask, "GSSyncDailyTask", nullptr, W::U8)},
    {CMD_C2W2C_REQUEST_REGISTRATION, RECV(RecvSignIn)},
    {CMD_C2W2C_REQUEST_LOGIN_MEDALS_AWARD, RECV(RecvClickedCardAward)},
    {CMD_W2C_SYN_MEDALS_AWARD_LIST, LIST(RecvSynCardAwardList, "GSSynCardAwardList", nullptr, W::U8, W::U8)},
    {CMD_W2C_SYN_USER_TMP_DATA, RECV(RecvSynTempData)},
    {CMD_C2W2C_REQUEST_BUY_TOKEN, RECV(RecvSynBuyToken)},
    {CMD_C2W2C_SYN_ONLINE_BONUS_POINT_TIME, RECV(RecvSynOnlineAwardTime)},
    {CMD_C2W2C_SYN_STAR_SKILL_LIST_INFO, LIST(RecvSynAstrologySkill, "GSSynAstrologySkill", &AstrologySkillData, W::U8)},
    {CMD_C2W2C_NOTIFY_SUCCESSFUL_RECHARGE, RECV(RecvRrechargeResult)},
    {CMD_C2W2C_REQUEST_DEL_HERO, RECV(RecvDeleteGeneralResult)},
    {CMD_W2C_SYN_TREA_CHEST_ITEM_LIST, LIST(RecvChestItemList, "GSRecvChestItemList", &ChestItemData, W::U8)},
    {CMD_W2W_SYSTEM_USER_CLOSE_SOCKET, IGNORED},
    {CMD_W2A_SHUTDOWN_SERVER, IGNORED},
    {CMD_C2W2C_REQUEST_IMPT_PERSON_AWARDS, RECV_WITH(RecvZorMemberOpreate, int, 1)},
    {CMD_C2W2C_REQUEST_IMPT_PERSON_RENEWALS, RECV_WITH(RecvZorMemberOpreate, int, 2)},
    {CMD_C2W2C_REQUEST_VIP_GIFT_GOLD_AWARDS, RECV_WITH(RecvVIPOpreate, int, 1)},
    {CMD_C2W2C_REQUEST_BUY_VIP_PACKS, RECV_WITH(RecvVIPOpreate, int, 2)},
    {CMD_C2W2C_REQUEST_STORE_GOODS_LIST_INFO, LIST(RecvShopGoodsInfo, "GSGoodsInfo", &ShopGoodsData, W::U8)},
    {CMD_C2W2C_REQUEST_SYN_APPOINT_INFO, LIST(RecvSynAppiontInfo, "GSRecvSynAppiontInfo", &UserTmpData, W::U8)},
    {CMD_C2W2C_REQUEST_SYN_APPOINT_REWARD_LIST, LIST(RecvAppiontAwardList, "GSRecvAppiontAwardList", &AppointAwardData, W::U8)},
    {CMD_C2W2C_REQUEST_RECEIVE_APPOINT_AWARD, RECV(RecvAppiontAward)},
    {CMD_C2W2C_REQUEST_BUSINESSMAN_APPOINT_ITEM, RECV(RecvGetAppiontItem)},
    {CMD_C2W2C_REQUEST_INVITE_BUSINESSMAN, RECV(RecvInviteBusinessMan)},
    {CMD_C2W2C_REQUEST_SYN_TOPLIST_DATA, RECV(RecvSynTopListData)},
    {CMD_C2W2C_REQUEST_SYN_TOPLIST_SNAP_DATA, RECV(RecvTopSnapListData)},
    {CMD_C2W2C_REQUEST_TOPLIST_SNAP_AWARD, RECV(RecvTopSnapListAward)},
    {CMD_C2W2C_REQUEST_PRACTICE_INSTANCE_AWARD, RECV(RecvGetPracticeInstanceAward)},
    {CMD_C2W2C_REQUEST_SET_PRACTICE_INSTANCE_INDEX, RECV(RecvSetPracticeInstancIndex)},
    {CMD_C2W2C_REQUEST_ADD_AREA_TIMES, RECV(RecvAddAreaTimes)},
    {CMD_C2W2C_TEAM_INSTANCE_MSG, RECV(RecvTeamBattleMsg)},
    {CMD_C2W2C_REQUEST_INSTANCE_DETAIL_BY_SID, RECV(RecvInstanceDetailRes)},
};

// Checks the two things the direct lookup depends on: that row i carries opcode 3 + i, and that
// the table ends exactly at the last opcode. Being constexpr, it runs in the static_assert below
// and costs nothing when packets arrive.
constexpr bool rowsFollowOpcodes() {
  // A swapped, doubled or left-out row shows up at the first index where the opcodes part. If the
  // row for opcode 10 were left out, index 7 would hold 11 and the check would fail there.
  for (size_t i = 0; i < sizeof kReceiveTable / sizeof kReceiveTable[0]; ++i)
    if (kReceiveTable[i].opcode != kFirstOpcode + i) return false;
  // The loop alone would accept a table cut off at its end, since the remaining rows still match.
  // The length must therefore be 155 - 3 + 1 = 153 rows; with fewer, a high opcode that passes the
  // range test would index past the array.
  return sizeof kReceiveTable / sizeof kReceiveTable[0] == kLastOpcode - kFirstOpcode + 1;
}
// Adding an opcode at the end means raising kLastOpcode and adding its row in the same change,
// otherwise the build stops here.
static_assert(rowsFollowOpcodes(), "one row per opcode from 3 to 155, in order");

// Pairs the text a caller passes to PostMethod with the sender that handles it. All senders have
// the same signature, so the argument list is passed on as it came and each sender interprets it
// for itself.
struct RequestRow {
  const char* name;
  void (CGameLogic::*send)(LogicVariant*);
};

// The method's own identifier becomes the request name. Renaming a sender therefore also changes
// the text callers must pass, and spellings such as PostMethod_ClearnQueueTime are part of that
// interface.
#define SEND(name) {#name, &CGameLogic::name}

// Searched from the top with the first match taken, so order affects the number of comparisons but
// not the result as long as names are unique. No index is tied to a row's position here, unlike in
// the receive table.
const RequestRow kRequestTable[] = {
    SEND(PostMethod_HeartbeatCheck),
    SEND(PostMethod_QueryItemDetails),
    SEND(PostMethod_ChatMsg),
    SEND(PostMethod_QueryUseEdificeFun),
    SEND(PostMethod_QueryUseItem),
    SEND(PostMethod_QueryGoodsList),
    SEND(PostMethod_Query_AttackTarget),
    SEND(PostMethod_Query_BattleDetial),
    SEND(PostMethod_Query_BattleList),
    SEND(PostMethod_QueryChangeFormation),
    SEND(PostMethod_QueryUnEquip),
    SEND(PostMethod_QueryChangeDefaultFormation),
    SEND(PostMethod_Query_InstanceList),
    SEND(PostMethod_Query_InstanceInfo),
    SEND(PostMethod_InstanceDetailBySID),
    SEND(PostMethod_QueryBuyShopGoods),
    SEND(PostMethod_VIPOpreate),
    SEND(PostMethod_QueryGetAward),
    SEND(PostMethod_QueryTaskAward),
    SEND(PostMethod_MoveTempToUserBag),
    SEND(PostMethod_SellItemToShop),
    SEND(PostMethod_QueryShopGoodsInfo),
    SEND(PostMethod_StageNPCScoreList),
    SEND(PostMethod_ArenaRankList),
    SEND(PostMethod_ArenaPlayerInfo),
    SEND(PostMethod_SynLogList),
    SEND(PostMethod_ArenaRankAwards),
    SEND(PostMethod_FriendReclist),
    SEND(PostMethod_RelationList),
    SEND(PostMethod_BuildRelationShip),
    SEND(PostMethod_RemoveRelationShip),
    SEND(PostMethod_HandleEvent),
    SEND(PostMethod_FindFriend),
    SEND(PostMethod_GetOfficialSalary),
    SEND(PostMethod_GetActiveAward),
    SEND(PostMethod_GuidMessage),
    SEND(PostMethod_GuidEventList),
    SEND(PostMethod_TeamInstance),
    SEND(PostMethod_CitysData),
    SEND(PostMethod_CitysPlayerData),
    SEND(PostMethod_CitysMoveInto),
    SEND(PostMethod_VisitFriendMainCity),
    SEND(PostMethod_SynOnlineAwardTime),
    SEND(PostMethod_FreshDailyTask),
    SEND(PostMethod_AcceptedDailyTask),
    SEND(PostMethod_CancelDailyTask),
    SEND(PostMethod_QuickFinishDailyTask),
    SEND(PostMethod_SyncDailyTask),
    SEND(PostMethod_SignIn),
    SEND(PostMethod_ClickCardAward),
    SEND(PostMethod_BuyToken),
    SEND(PostMethod_SynAstrologySkill),
    SEND(PostMethod_SynQueueListInfo),
    SEND(PostMethod_ClearnQueueTime),
    SEND(PostMethod_QueryItemSanpInfo),
    SEND(PostMethod_Query_ActivateInstance),
    SEND(PostMethod_GeneralWashPoint),
    SEND(PostMethod_GeneralWashPointSave),
    SEND(PostMethod_UserEdificeLevelUp),
    SEND(PostMethod_QueryUndaimedAwardList),
    SEND(PostMethod_SynHeroRecruitList),
    SEND(PostMethod_RecruitHero),
    SEND(PostMethod_UpdateHero),
    SEND(PostMethod_EmailTitleList),
    SEND(PostMethod_EmailDetail),
    SEND(PostMethod_GetEmailAttachments),
    SEND(PostMethod_SendEmail),
    SEND(PostMethod_SendGuildEmail),
    SEND(PostMethod_DeleteEmail),
    SEND(PostMethod_RechargeSuccess),
    SEND(PostMethod_SynAppiontInfo),
    SEND(PostMethod_AppiontAwardList),
    SEND(PostMethod_AppiontAward),
    SEND(PostMethod_GetAppiontItem),
    SEND(PostMethod_InviteBusinessMan),
    SEND(PostMethod_SynTopListData),
    SEND(PostMethod_TopSnapListAward),
    SEND(PostMethod_GetPracticeInstanceAward),
    SEND(PostMethod_SetPracticeInstancIndex),
    SEND(PostMethod_AddAreaTimes),
    SEND(PostMethod_SetGuideMark),
    SEND(PostMethod_FormationLvUp),
    SEND(PostMethod_ScienceLvUp),
    SEND(PostMethod_SetDefSoldier),
    SEND(PostMethod_MaskInfo),
    SEND(PostMethod_UserExpandInfo),
    SEND(PostMethod_RemoveUserExpandInfo),
    SEND(PostMethod_DeleteGeneral),
    SEND(PostMethod_ZorMemberOpreate),
    SEND(PostMethod_QueryItemSanpInfoList),
    SEND(PostMethod_QueryGeneralEquipDetails),
    SEND(PostMethod_QueryFormation),
    SEND(PostMethod_GameServerCheck),
    SEND(PostMethod_GameServerRoleList),
    SEND(PostMethod_RoleLoginServer),
    SEND(PostMethod_QueryEdificeList),
    SEND(PostMethod_QueryTaskList),
    SEND(PostMethod_NoticeEnterMainCity),
    SEND(PostMethod_SynScienceList),
    SEND(PostMethod_CreateRole),
    SEND(PostMethod_CreateHero),
    SEND(PostMethod_JoinFaction),
    SEND(PostMethod_Registration),
};
// Catches a row dropped or added by accident. It checks the number and not the names, so replacing
// one entry by another still passes, and the number has to be changed along with the table.
static_assert(sizeof kRequestTable / sizeof kRequestTable[0] == 103, "103 request names");

}  // namespace

// Entry point for a packet from the server. It finds the row by index and then hands the packet
// either to a receiver that reads it itself or to RecvList, which reads it from the row's
// description.
void CGameLogic::OnNetworkRecv(CNetPacket& packet) {
  uint16_t opcode = packet.GetOpcode();
  // Must come before the subtraction: opcode 2 would give index -1 and opcode 156 would give 153,
  // both outside the 153 rows. Opcodes beyond these bounds are dropped without a log entry.
  if (opcode < kFirstOpcode || opcode > kLastOpcode) return;
  const ReceiveRow& row = kReceiveTable[opcode - kFirstOpcode];
  // An ignored row fails both this test and the next one, so the function returns with the payload
  // unread.
  if (row.receive) row.receive(*this, packet);
  else if (row.list.callback) RecvList(packet, row.receiver, row.list);
}

namespace {

// Reads one integer of the given width and moves the reader past it. The int64_t result holds all
// four widths without loss: a U32 of 4294967295 stays positive, and an I16 with all bits set stays
// -1. RecvList uses it for the leading value as well as for the count.
int64_t readCount(GameRecord::Reader& r, CGameLogic::Width width) {
  switch (width) {
    case W::U8: return r.u8();
    case W::U16: return r.u16();
    case W::I16: return r.i16();  // signed: a negative count gives an empty list
    case W::U32: return r.u32();
    // Consumes no bytes and yields 0. RecvList tests for None before it reads a leading value, so
    // this matters for a count: a description with count width None would produce an empty list.
    case W::None: break;
  }
  return 0;
}

}  // namespace

// Generic receiver for the list rows. The payload is read strictly in the order skipped bytes,
// leading value, count, elements, and each part starts where the one before it ended. The script
// callback gets the leading value first, if there is one, and the array as its last argument.
void CGameLogic::RecvList(CNetPacket& packet, const char* receiver, const ListMessage& message) {
  // The receiver name serves as the label in the reader's log lines, which tells a maintainer
  // which message was too short.
  GameRecord::Reader r(packet, receiver);
  if (message.skip) r.skip(message.skip);
  std::vector<CPelLuaValue> values;
  if (message.lead != W::None) values.push_back(GameRecord::integer(readCount(r, message.lead)));
  // Taken before the array is built because the silent case depends on the announced number and
  // not on how many elements were converted.
  const int64_t count = readCount(r, message.count);
  // Applies to a count of exactly 0. It also drops a leading value that was already read, as the
  // callback does not run at all. Without the flag, an empty list still reaches the script as an
  // empty array, which lets it clear what it shows.
  if (count == 0 && message.silentWhenEmpty) return;
  // A null record means bare 32-bit integers: for RecvSyncDailyTask, a count byte of 3 is followed
  // by 12 bytes that become an array of three numbers. With a record, each element becomes a
  // dictionary keyed by the record's field names.
  values.push_back(GameRecord::array(message.record ? r.records(*message.record, count)
                                                    : r.numbers<uint32_t>(count)));
  callLuaScriptMethod(message.callback, values);
}

// Sends a request chosen by name. The base class sees the call first, then at most one sender from
// the table runs, and the argument list is handed to releasePostedList at the end.
void CGameLogic::PostMethod(const char* name, LogicVariant* args) {
  CNetworkLogic::PostMethod(name, args);
  for (const RequestRow& row : kRequestTable) {
    // The null test keeps strcmp from being called with a null pointer, which would be undefined.
    // A null name thus matches no row, and the loop runs to its end without sending. The
    // comparison is exact and respects case.
    if (!name || std::strcmp(name, row.name) != 0) continue;
    (this->*row.send)(args);
    // Leaves the loop and not the function, so that releasePostedList below is reached both after
    // a match and when no row fits. It has to stay last because the sender still reads args.
    break;
  }
  releasePostedList(name, args);
}
