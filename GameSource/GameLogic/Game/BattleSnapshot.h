// Keeps the records of one battle and writes them as Lua source to "1.lua" (in the current
// directory): a table BattleInfo with the header and the lists AttactInfos and
// AttactEffectInfos. The source expects its runner to provide `list.append(list, item)`.
//
// Names come from the server and the file gets run, so they are written as Lua string literals
// with quotes, backslashes and control bytes escaped; any other byte (UTF-8 text included) is
// written as it is.
#pragma once
#include <string>
#include <vector>
#include "GameSource/GameLogic/Game/BattleRecords.h"

class BattleSnapshot {
public:
  BattleSnapshot();

  // Starts a new battle: the header is zeroed and both lists are emptied, so that nothing of
  // the previous battle reaches the new battle's file. The two integers are kept, unread.
  void enableSnapshot(int first, int second);
  void setBattleInfo(const _BATTLE_INFO* info);
  // Replace the list with `count` records (none for 0 or less, or a null array).
  void setAttackInfo(const _ATTACK_INFO* attacks, int count);
  // The last step of a battle: replaces the effects and writes the file.
  void setAttackEffectInfo(const _ATTACK_EFFECT_INFO* effects, int count);

  // Rewrites "1.lua" in full; a file that cannot be written is logged.
  void save();

  std::string makeBattleInfo() const;
  std::string makeAttactInfos() const;
  std::string makeAttactEffectInfos() const;

private:
  int m_first = 0;
  int m_second = 0;
  _BATTLE_INFO m_battle;
  std::vector<_ATTACK_INFO> m_attacks;
  std::vector<_ATTACK_EFFECT_INFO> m_effects;
};
