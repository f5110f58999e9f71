// The three records of a battle report, as the server packs them: the header with both sides'
// heroes, one attack, one effect of an attack. The receiver of the report turns them into script
// tables and the battle snapshot keeps and prints them; both go through the one description
// below (the field tables are built from these structs' offsets).
#pragma once
#include <cstdint>
#include "GameSource/GameLogic/Game/GameRecord.h"

#pragma pack(push, 1)
struct _BATTLE_INFO {
  uint32_t id;
  uint16_t usType;
  uint32_t idStage;
  uint64_t idInstanceAward;
  uint32_t idWinner;
  uint32_t idOwner;
  uint32_t idTarget;
  char szOwnerName[32];
  char szTargetName[32];
  uint32_t idOwnerLookface;
  uint32_t idTargetLookface;
  uint16_t usOwnerLevel;
  uint16_t usTargetLevel;
  uint8_t ucOwnerTroopsLossRate;
  uint8_t ucTargetTroopsLossRate;
  uint32_t idHeroType[6];
  uint16_t usPasSkillTypeId[6];
  uint8_t ucPasSkillLevel[6];
  uint8_t ucHeroSoldierTypeId[6];
  uint8_t ucHeroPos[6];
  uint8_t ucHeroSoldierLevel[6];
  uint32_t uiHeroTroopsLoss[6];
  uint32_t uiHeroMaxTroops[6];
  uint32_t idTargetHeroType[6];
  uint16_t usTargetPasSkillTypeId[6];
  uint8_t ucTargetPasSkillLevel[6];
  uint8_t ucTargetdHeroSoldierTypeId[6];
  uint8_t ucTargetHeroPos[6];
  uint8_t ucTargetHeroSoldierLevel[6];
  uint32_t uiTargetHeroTroopsLoss[6];
  uint32_t uiTargetHeroMaxTroops[6];
};

struct _ATTACK_INFO {
  uint16_t id;
  uint16_t idSkillType;
  uint8_t uclSkillLevel;
  uint8_t ucRoundId;
  uint8_t ucSrcPos;
  uint8_t ucDestPos;
  uint8_t ucAtkCount;
  uint8_t ucCount;
  uint16_t usActFlag;
  uint16_t usAtkAdd;
  uint16_t usSkillLoss;
  uint16_t usMorale;
  uint16_t usFury;
  uint32_t uiTroops;
  uint32_t uiAtkPower;
};

struct _ATTACK_EFFECT_INFO {
  uint16_t id;
  uint16_t idAtk;
  uint8_t ucAtkPos;
  uint8_t ucEftType;
  uint32_t uiCterAtkVal;
  uint32_t uiTroopsLoss;
  uint16_t usDefEffect;
  uint16_t usStatusId;
  uint16_t usFury;
  uint16_t usRandomStatusId;
  uint32_t usTroops;  // 32 bits despite its name
};
#pragma pack(pop)

static_assert(sizeof(_BATTLE_INFO) == 324, "wire size");
static_assert(sizeof(_ATTACK_INFO) == 28, "wire size");
static_assert(sizeof(_ATTACK_EFFECT_INFO) == 26, "wire size");

// The kinds of report message, the first word of each body.
enum BattleMessageType : uint16_t {
  EM_BATTLE_MSG_TYPE_HAND = 1,
  EM_BATTLE_MSG_TYPE_ATK_DATA = 2,
  EM_BATTLE_MSG_TYPE_ATK_EFT_DATA = 3,
};

namespace BattleRecords {

// Fields in record order, keys as the scripts (and the snapshot) spell them.
extern const GameRecord::Record BattleInfo;
extern const GameRecord::Record AttackInfo;
extern const GameRecord::Record AttackEffectInfo;

}  // namespace BattleRecords
