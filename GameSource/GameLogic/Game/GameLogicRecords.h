// The packed records the game server sends, each described once (GameRecord.h says how). The
// converters of CGameLogic and the receivers of every message family read them through these
// descriptions; a record that more than one source file needs is declared here.
#pragma once
#include <vector>
#include "GameSource/GameLogic/Game/GameRecord.h"

namespace GameRecords {

using GameRecord::Record;

extern const Record RoleUserInfoRecord;   // the role's own record, 310 bytes
extern const Record HeroData;             // _HERO_DATA, 154 bytes; the basic form is its first 33 fields
constexpr int kHeroBasicFields = 33;
extern const Record EdificeData;          // _EDIFICE_DATA, 36 bytes
extern const Record ItemSnapData;         // _ITEM_SNAP_DATA, 26 bytes
extern const Record ItemDetailsData;      // the 19 words after the snapshot inside _ITEM_DATA
extern const Record ItemData;             // _ITEM_DATA, 102 bytes
extern const Record PlayerAttribute;      // one entry of the attribute push
extern const Record EmailTitle;           // level 1 of _EMAIL_INFO
extern const Record EmailText;            // level 2 of _EMAIL_INFO
extern const Record EmailItem;            // _EMAIL_ITEM, 10 bytes
extern const Record EmailInfo;            // _EMAIL_INFO, 660 bytes; the level is the field limit
extern const Record UserTmpData;          // _USER_TMP_DATA, 84 bytes
extern const Record StageNpcScoreData;    // _STAGE_NPC_SCORE_DATA, 4 bytes
extern const Record ArenaRankData;        // _ARENA_RANK_DATA, 50 bytes
extern const Record SystemLogData;        // _SYSTEM_LOG_DATA, 100 bytes
extern const Record ArenaSkillBlock;      // one hero's skills inside _ARENA_WARRIOR_DATA
extern const Record ArenaWarriorData;     // _ARENA_WARRIOR_DATA, 276 bytes
extern const Record UserExpandInfo;       // _USER_EXPAND_INFO, 64 bytes
extern const Record ScienceData;          // _SCIENCE_DATA, 4 bytes

// Every record above, for the layout checks of the tests.
const std::vector<const Record*>& all();

// Records of list messages, named by the receive table; defined beside their own messages.
extern const Record ShopGoodsData;  // _SHOP_GOODS_DATA
extern const Record ChestItemData;  // _CHEST_ITEM_DATA
extern const Record TaskData;  // _TASK_DATA
extern const Record UndaimedAwardData;  // _UNDAIMED_AWARD_DATA
extern const Record QueueData;  // _QUEUE_DATA
extern const Record HeroAttribute;  // one entry of a hero attribute push
extern const Record AstrologySkillData;  // _ASTROLOGY_SKILL_DATA
extern const Record AppointAwardData;  // _APPOINT_AWARD_DATA
extern const Record BattleListRecord;  // one battle of the battle list
extern const Record FriendRecommend;  // _FRIEND_RECOMMEND

}  // namespace GameRecords
