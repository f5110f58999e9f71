// The server's records as the tests write them: each record's fields in wire order with their
// widths, so a payload and the dictionary the scripts should see come from one list.
#pragma once
#include "GameSource/GameLogic/Game/GameTestSupport.h"

namespace gametest {

struct Rec {
  Bytes bytes;
  std::vector<Entry> entries;
  std::string dict() const { return D(entries); }
};

Rec layout(std::initializer_list<Layout::F> fields, int firstValue);

// The dictionaries of records as one array, and their bytes back to back.
std::string dicts(std::initializer_list<Rec> list);
Bytes cat(std::initializer_list<Rec> list);
// A record with bytes from `offset` on replaced by `bytes`; with a key, that entry's expected
// value becomes `value`.
Rec patched(Rec r, size_t offset, const Bytes& bytes, const std::string& key = "",
            const std::string& value = "");

// Values start at `first` and count up field by field (keep them below 256 where a record has
// byte fields).
Rec heroRecord(int first, bool full);
Rec edificeRecord(int first);
Rec itemSnapRecord(int first);
Rec itemRecord(int first);  // "ItemDetails" as a nested dictionary
Rec emailTitle(int first);
Rec emailText(int first);
Rec emailItem(int first);
Rec tmpDataRecord(int first);
Rec stageScoreRecord(int first);
Rec arenaRankRecord(int first);
Rec systemLogRecord(int first);
Rec arenaWarriorRecord(int first);
Rec expandInfoRecord(int first);
Rec scienceRecord(int first);
// The 310-byte role record; CreateTime is written as `createTime` and left out of the entries.
Rec roleRecord(int first, uint64_t createTime);

}  // namespace gametest
