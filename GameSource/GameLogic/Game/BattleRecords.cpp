/*
 * Describes the three packed battle structs as tables of key, kind, offset and element count, so
 * that generic code can walk a raw record without naming its members. The tables stay private to
 * the file; each is joined with its struct's size in a Record, which is what the rest of the
 * program sees. A reader such as BattleSnapshot finds a value by field offset and the next record
 * of a list by record size.
 */
#include "GameSource/GameLogic/Game/BattleRecords.h"
#include <cstddef>

namespace BattleRecords {

using namespace GameRecord;

namespace {

// Packing leaves no padding in the offsets: idStage follows four bytes and two, so it sits at 6.
// The largest record is 324 bytes, well within 16 bits.
#define AT(record, field) static_cast<uint16_t>(offsetof(record, field))
// The member's own spelling becomes the key, so renaming a struct member also renames what the
// snapshot file prints. The count is left out and stays 0, which the snapshot takes as a single
// value.
#define ONE(kind, field) {#field, kind, AT(_BATTLE_INFO, field)}
#define SIX(kind, field) {#field, kind, AT(_BATTLE_INFO, field), 6}

// The scalars come first in the record, then the sixteen hero arrays; the snapshot relies on
// that order.
const Field kBattleInfo[] = {
    ONE(U32, id),
    ONE(U16, usType),
    ONE(U32, idStage),
    ONE(U64, idInstanceAward),
    ONE(U32, idWinner),
    ONE(U32, idOwner),
    ONE(U32, idTarget),
    {"szOwnerName", Text, AT(_BATTLE_INFO, szOwnerName), 32},
    {"szTargetName", Text, AT(_BATTLE_INFO, szTargetName), 32},
    ONE(U32, idOwnerLookface),
    ONE(U32, idTargetLookface),
    ONE(U16, usOwnerLevel),
    ONE(U16, usTargetLevel),
    ONE(U8, ucOwnerTroopsLossRate),
    ONE(U8, ucTargetTroopsLossRate),
    SIX(U32, idHeroType),
    SIX(U16, usPasSkillTypeId),
    SIX(U8, ucPasSkillLevel),
    SIX(U8, ucHeroSoldierTypeId),
    SIX(U8, ucHeroPos),
    SIX(U8, ucHeroSoldierLevel),
    SIX(U32, uiHeroTroopsLoss),
    SIX(U32, uiHeroMaxTroops),
    SIX(U32, idTargetHeroType),
    SIX(U16, usTargetPasSkillTypeId),
    SIX(U8, ucTargetPasSkillLevel),
    SIX(U8, ucTargetdHeroSoldierTypeId),
    SIX(U8, ucTargetHeroPos),
    SIX(U8, ucTargetHeroSoldierLevel),
    SIX(U32, uiTargetHeroTroopsLoss),
    SIX(U32, uiTargetHeroMaxTroops),
};

#define ATK(kind, field) {#field, kind, AT(_ATTACK_INFO, field)}
const Field kAttackInfo[] = {
    ATK(U16, id),       ATK(U16, idSkillType), ATK(U8, uclSkillLevel), ATK(U8, ucRoundId),
    ATK(U8, ucSrcPos),  ATK(U8, ucDestPos),    ATK(U8, ucAtkCount),    ATK(U8, ucCount),
    ATK(U16, usActFlag), ATK(U16, usAtkAdd),   ATK(U16, usSkillLoss),  ATK(U16, usMorale),
    ATK(U16, usFury),   ATK(U32, uiTroops),    ATK(U32, uiAtkPower),
};

// The kind must match the member's width, not its prefix: usTroops is U32, and U16 would read half
// of it.
#define EFT(kind, field) {#field, kind, AT(_ATTACK_EFFECT_INFO, field)}
const Field kAttackEffectInfo[] = {
    EFT(U16, id),           EFT(U16, idAtk),        EFT(U8, ucAtkPos),   EFT(U8, ucEftType),
    EFT(U32, uiCterAtkVal), EFT(U32, uiTroopsLoss), EFT(U16, usDefEffect), EFT(U16, usStatusId),
    EFT(U16, usFury),       EFT(U16, usRandomStatusId), EFT(U32, usTroops),
};

}  // namespace

const Record BattleInfo{"_BATTLE_INFO", sizeof(_BATTLE_INFO), kBattleInfo};
const Record AttackInfo{"_ATTACK_INFO", sizeof(_ATTACK_INFO), kAttackInfo};
const Record AttackEffectInfo{"_ATTACK_EFFECT_INFO", sizeof(_ATTACK_EFFECT_INFO),
                              kAttackEffectInfo};

}  // namespace BattleRecords
