// Converters that message families of more than one source file share: the award record is
// read by the task and award messages (GameLogicGeneral.cpp) and by the team-battle messages
// (GameLogicInstance.cpp). One description, one converter.
#include "GameSource/GameLogic/Game/GameLogic.h"

using namespace GameRecord;

namespace {

const Field kAward[] = {{"emType", U32, 0}, {"uiVal", U32, 4}, {"uiNum", U32, 8}};
// _BATTLEGROUND_AWARD, short form.
const Record BattlegroundAward{"_BATTLEGROUND_AWARD", 12, kAward};

const Field kAwardWithOwner[] = {
    {"", Merge, 0, 0, &BattlegroundAward},
    {"idOwner", U32, 12},
};
// _BATTLEGROUND_AWARD with the owner id behind the short form.
const Record BattlegroundAwardWithOwner{"_BATTLEGROUND_AWARD", 16, kAwardWithOwner};

}  // namespace

const Record& CGameLogic::AwardRecord(unsigned short withOwner) {
  return withOwner ? BattlegroundAwardWithOwner : BattlegroundAward;
}

void CGameLogic::RecvAwardHelp(LuaList& list, const uint8_t* award, unsigned short withOwner) {
  const Record& record = AwardRecord(withOwner);
  list.push_back(toDict(record, award, record.size));
}
