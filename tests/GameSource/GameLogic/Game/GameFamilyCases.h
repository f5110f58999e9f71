// The server messages of the fight and place families (battle reports, instances, cities, top
// lists, team battles) and of the families between players (guilds, friends, relations, events,
// salary, visits), with the script calls each must make, the records they are built from, and
// the requests of those families with their frames.
#pragma once
#include <string>
#include <vector>
#include "GameSource/GameLogic/Game/GameReceiveCases.h"
#include "GameSource/GameLogic/Game/GameRecordsFixtures.h"
#include "GameSource/GameLogic/Game/GameSessionPeer.h"

namespace gametest {

std::vector<RecvCase> instanceCases();
std::vector<RecvCase> relationCases();
std::vector<RequestCase> familyRequestCases();

// The callbacks these messages call; registerFamilyCallbacks gives each a recorder.
const std::vector<std::string>& familyCallbackNames();
void registerFamilyCallbacks(LuaSession& session);

// Records in wire order, values counting up from `first` (see Layout).
Rec battleInfoRecord(int first);
Rec attackRecord(int first);
Rec attackEffectRecord(int first);

}  // namespace gametest
