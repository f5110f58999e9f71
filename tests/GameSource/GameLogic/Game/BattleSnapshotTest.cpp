// The battle snapshot file: compared byte for byte, then run by the standard Lua 5.1
// interpreter (with the `list` helper its runner provides) and its tables read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include "GameSource/GameLogic/Game/BattleSnapshot.h"
#include "GameSource/GameLogic/Game/GameFamilyCases.h"
#include "androidhost/AndroidLog.h"
#include "fixtures/TempDir.h"

using namespace gametest;

namespace {

// Turns a record built field by field into the struct the snapshot takes, by copying its bytes.
// The size check reports a record whose fields no longer add up to the struct's size.
template <class T>
T recordOf(const Rec& r) {
  T value;
  EXPECT_EQ(r.bytes.size(), sizeof value);
  std::memcpy(&value, r.bytes.str().data(), sizeof value);
  return value;
}

// Runs 1.lua in a fresh interpreter and writes its three tables the way the game tests write
// script values.
const char kReader[] = R"(
list = { append = function(l, item) l[#l + 1] = item end }
local f = assert(io.open('1.lua', 'rb'))
local source = f:read('*a')
f:close()
local chunk = assert(loadstring(source .. '\nreturn BattleInfo, AttactInfos, AttactEffectInfos', '1.lua'))
local battle, attacks, effects = chunk()
io.write(ser(battle), '\n', ser(attacks), '\n', ser(effects), '\n')
)";

// Makes a fresh temporary directory the working directory for each test, because the snapshot
// writes "1.lua" without being given a path. Tests then read that file back or let Lua run it.
class SnapshotTest : public ::testing::Test {
protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The old directory has to be noted before chdir, since TearDown returns to it while m_dir
    // still exists.
    m_saved = cwd;
    ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    // The value writer goes first because the reader calls its ser function, which has to be
    // defined by the time the reader's last line runs.
    zortest::writeFile(m_dir.file("reader.lua"), std::string(kLuaValueWriter) + kReader);
  }
  void TearDown() override { EXPECT_EQ(chdir(m_saved.c_str()), 0); }

  std::string file() const { return zortest::readFile(m_dir.file("1.lua")); }

  // The interpreter's output lines; `status` gets its exit status.
  std::vector<std::string> runLua(int& status) {
    // Error output is merged into the normal output, so when Lua fails its message comes back
    // among the returned lines. The cd lets the script open "1.lua" by its bare name.
    std::string command = "cd '" + m_dir.path() + "' && lua5.1 reader.lua 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // This is the wait status from pclose, 0 only when the interpreter exits with 0; -1 stands for
    // a pipe that could not be opened.
    status = pipe ? pclose(pipe) : -1;
    std::vector<std::string> lines;
    size_t start = 0;
    // Cuts at each line break, so "x\ny\n" gives "x" and "y" with no empty line after them.
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(out.substr(start, end - start));
    // Keeps a last line that has no line break, such as "y" in "x\ny".
    if (start < out.size()) lines.push_back(out.substr(start));
    return lines;
  }

  zortest::TempDir m_dir;
  std::string m_saved;
};

// The header of an all-zero record, from the record's keys in order.
std::string zeroHeader() {
  // Only the keys and the kind of each value are taken from the record; the numbers counting up
  // from 1 are thrown away.
  std::string out = "local BattleInfo = {} \n";
  for (const Entry& e : battleInfoRecord(1).entries) {
    // The first character of the expected text tells the kind: a quote means a string and becomes
    // "", a bracket means an array and becomes six zeros, anything else is a number and becomes 0.
    std::string value = e.second[0] == '"' ? "\"\"" : e.second[0] == '[' ? "{0,0,0,0,0,0,}" : "0";
    out += "BattleInfo." + e.first + " = " + value + " \n";
  }
  return out;
}

// What follows the header when a battle has no attacks and no effects; both tables are still
// declared, so a script can use them without a nil check.
const char kEmptyLists[] = "local AttactInfos = {} \nlocal AttactEffectInfos = {} \n";

TEST_F(SnapshotTest, WritesTheFileByteForByte) {
  // Values count up from 1; "idInstanceAward" holds 2^63 and "uiAtkPower" 2^32 - 1, which the
  // file prints signed.
  _BATTLE_INFO battle = recordOf<_BATTLE_INFO>(patched(battleInfoRecord(1), 10, Bytes().u64(1ULL << 63)));
  // The first record counts 1 to 14 and ends in -1 where uiAtkPower would be 15. The second starts
  // at 100, so swapped or repeated rows would show in the text.
  _ATTACK_INFO attacks[2] = {recordOf<_ATTACK_INFO>(patched(attackRecord(1), 24, Bytes().u32(0xFFFFFFFF))),
                             recordOf<_ATTACK_INFO>(attackRecord(100))};
  _ATTACK_EFFECT_INFO effect = recordOf<_ATTACK_EFFECT_INFO>(attackEffectRecord(1));
  BattleSnapshot snapshot;
  // Comes before the setters because it drops whatever battle data is already held. Its two
  // numbers do not appear in the file.
  snapshot.enableSnapshot(1, 2);
  snapshot.setBattleInfo(&battle);
  snapshot.setAttackInfo(attacks, 2);
  // This setter also writes the file, which is read next without a save() call, so it has to come
  // after the header and the attacks.
  snapshot.setAttackEffectInfo(&effect, 1);
  EXPECT_EQ(file(),
            "local BattleInfo = {} \n"
            "BattleInfo.id = 1 \n"
            "BattleInfo.usType = 2 \n"
            "BattleInfo.idStage = 3 \n"
            "BattleInfo.idInstanceAward = -9223372036854775808 \n"
            "BattleInfo.idWinner = 5 \n"
            "BattleInfo.idOwner = 6 \n"
            "BattleInfo.idTarget = 7 \n"
            "BattleInfo.szOwnerName = \"t8\" \n"
            "BattleInfo.szTargetName = \"t9\" \n"
            "BattleInfo.idOwnerLookface = 10 \n"
            "BattleInfo.idTargetLookface = 11 \n"
            "BattleInfo.usOwnerLevel = 12 \n"
            "BattleInfo.usTargetLevel = 13 \n"
            "BattleInfo.ucOwnerTroopsLossRate = 14 \n"
            "BattleInfo.ucTargetTroopsLossRate = 15 \n"
            "BattleInfo.idHeroType = {16,17,18,19,20,21,} \n"
            "BattleInfo.usPasSkillTypeId = {22,23,24,25,26,27,} \n"
            "BattleInfo.ucPasSkillLevel = {28,29,30,31,32,33,} \n"
            "BattleInfo.ucHeroSoldierTypeId = {34,35,36,37,38,39,} \n"
            "BattleInfo.ucHeroPos = {40,41,42,43,44,45,} \n"
            "BattleInfo.ucHeroSoldierLevel = {46,47,48,49,50,51,} \n"
            "BattleInfo.uiHeroTroopsLoss = {52,53,54,55,56,57,} \n"
            "BattleInfo.uiHeroMaxTroops = {58,59,60,61,62,63,} \n"
            "BattleInfo.idTargetHeroType = {64,65,66,67,68,69,} \n"
            "BattleInfo.usTargetPasSkillTypeId = {70,71,72,73,74,75,} \n"
            "BattleInfo.ucTargetPasSkillLevel = {76,77,78,79,80,81,} \n"
            "BattleInfo.ucTargetdHeroSoldierTypeId = {82,83,84,85,86,87,} \n"
            "BattleInfo.ucTargetHeroPos = {88,89,90,91,92,93,} \n"
            "BattleInfo.ucTargetHeroSoldierLevel = {94,95,96,97,98,99,} \n"
            "BattleInfo.uiTargetHeroTroopsLoss = {100,101,102,103,104,105,} \n"
            "BattleInfo.uiTargetHeroMaxTroops = {106,107,108,109,110,111,} \n"
            "local AttactInfos = {} \n"
            "do \n"
            "   local info = {} \n"
            "  info.id = 1\n"
            "  info.idSkillType = 2\n"
            "  info.uclSkillLevel = 3\n"
            "  info.ucRoundId = 4\n"
            "  info.ucSrcPos = 5\n"
            "  info.ucDestPos = 6\n"
            "  info.ucAtkCount = 7\n"
            "  info.ucCount = 8\n"
            "  info.usActFlag = 9\n"
            "  info.usAtkAdd = 10\n"
            "  info.usSkillLoss = 11\n"
            "  info.usMorale = 12\n"
            "  info.usFury = 13\n"
            "  info.uiTroops = 14\n"
            "  info.uiAtkPower = -1\n"
            "   list.append(AttactInfos,info) \n"
            "end \n"
            "do \n"
            "   local info = {} \n"
            "  info.id = 100\n"
            "  info.idSkillType = 101\n"
            "  info.uclSkillLevel = 102\n"
            "  info.ucRoundId = 103\n"
            "  info.ucSrcPos = 104\n"
            "  info.ucDestPos = 105\n"
            "  info.ucAtkCount = 106\n"
            "  info.ucCount = 107\n"
            "  info.usActFlag = 108\n"
            "  info.usAtkAdd = 109\n"
            "  info.usSkillLoss = 110\n"
            "  info.usMorale = 111\n"
            "  info.usFury = 112\n"
            "  info.uiTroops = 113\n"
            "  info.uiAtkPower = 114\n"
            "   list.append(AttactInfos,info) \n"
            "end \n"
            "local AttactEffectInfos = {} \n"
            "do \n"
            "   local info = {} \n"
            "  info.id = 1\n"
            "  info.idAtk = 2\n"
            "  info.ucAtkPos = 3\n"
            "  info.ucEftType = 4\n"
            "  info.uiCterAtkVal = 5\n"
            "  info.uiTroopsLoss = 6\n"
            "  info.usDefEffect = 7\n"
            "  info.usStatusId = 8\n"
            "  info.usFury = 9\n"
            "  info.usRandomStatusId = 10\n"
            "  info.usTroops = 11\n"
            "   list.append(AttactEffectInfos,info) \n"
            "end \n");
}

TEST_F(SnapshotTest, RunsAndRebuildsTheBattle) {
  // 2^40 + 4 needs more than 32 bits: cut to 32 bits it would read back as 4, the value this field
  // has unpatched. It is also below 2^53, so a Lua 5.1 number holds it exactly.
  Rec header = patched(battleInfoRecord(1), 10, Bytes().u64((1ULL << 40) + 4));
  // The patch above is given bytes only, so the expected value of the same field is set here to
  // match.
  for (Entry& e : header.entries)
    if (e.first == "idInstanceAward") e.second = N((1LL << 40) + 4);
  // The effects start at 50 and then at 1, so the comparison also fails if the list comes back in
  // another order.
  Rec attack = attackRecord(1), effect = attackEffectRecord(50);
  _BATTLE_INFO battle = recordOf<_BATTLE_INFO>(header);
  _ATTACK_INFO attacks[1] = {recordOf<_ATTACK_INFO>(attack)};
  _ATTACK_EFFECT_INFO effects[2] = {recordOf<_ATTACK_EFFECT_INFO>(effect),
                                    recordOf<_ATTACK_EFFECT_INFO>(attackEffectRecord(1))};
  BattleSnapshot snapshot;
  snapshot.setBattleInfo(&battle);
  snapshot.setAttackInfo(attacks, 1);
  snapshot.setAttackEffectInfo(effects, 2);
  int status = -1;
  std::vector<std::string> tables = runLua(status);
  EXPECT_EQ(status, 0);
  // The reader prints one line per table, in the order header, attacks, effects, and each has to
  // equal the text built from the source records.
  EXPECT_EQ(tables, (std::vector<std::string>{header.dict(), A({attack.dict()}),
                                              A({effect.dict(), attackEffectRecord(1).dict()})}));
}

// Names from the server are Lua string literals in the file: a quote, a backslash or a line
// break must not end the string or run as code; ordinary names are written as they are.
struct NameCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string text;  // at most 32 bytes
  // True when the text must stand in the file exactly as given, false when it has to be escaped.
  bool ordinary;
};

// Lets a failing test print the case's name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }

class SnapshotNameTest : public SnapshotTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SnapshotNameTest, ReadsBackAsTheSameBytes) {
  const NameCase& c = GetParam();
  // Byte 30 is where szOwnerName starts: idInstanceAward takes bytes 10 to 17 and three four-byte
  // ids follow. A text of 32 bytes fills the field and leaves no room for a closing zero, so the
  // length limit alone has to end it.
  Rec header = patched(battleInfoRecord(1), 30, Bytes().field(c.text, 32));
  for (Entry& e : header.entries)
    if (e.first == "szOwnerName") e.second = S(c.text);
  _BATTLE_INFO battle = recordOf<_BATTLE_INFO>(header);
  BattleSnapshot snapshot;
  snapshot.setBattleInfo(&battle);
  snapshot.setAttackEffectInfo(nullptr, 0);
  std::string line = "BattleInfo.szOwnerName = \"" + c.text + "\" \n";
  // Checks both directions: an ordinary name has to appear unescaped, and any other must not. For
  // x" -- the raw line would close the string after x and turn the rest into a comment.
  EXPECT_EQ(file().find(line) != std::string::npos, c.ordinary);
  int status = -1;
  std::vector<std::string> tables = runLua(status);
  // A name that ran as code shows up here, for example os.exit(3) as a non-zero status. The first
  // output line is added because it holds Lua's message after a failure.
  EXPECT_EQ(status, 0) << (tables.empty() ? "" : tables[0]);
  // Stops the test here on a short output, since the next line reads the first element.
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0], header.dict());
}

// In ControlBytesBeforeDigits, byte 1 comes before the digits 23. Lua reads up to three decimal
// digits after a backslash, so \1 followed by 23 would be read as \123, one different character;
// the escape needs all three digits, \001. The literal is split in two because a C++ hex escape
// would otherwise take in the digits as well.
INSTANTIATE_TEST_SUITE_P(
    Names, SnapshotNameTest,
    ::testing::Values(
        NameCase{"Plain", "Ann", true},
        NameCase{"Utf8", "\xe5\xbc\xa0\xe4\xb8\x89", true},  // two Chinese characters
        NameCase{"FullField", std::string(32, 'A'), true},
        NameCase{"Empty", "", true},
        NameCase{"QuoteThenCode", "\"..os.exit(3)..\"", false},
        NameCase{"CommentsOutTheRest", "x\" --", false},
        NameCase{"TrailingBackslash", "abc\\", false},
        NameCase{"LineBreaks", "a\nb\rc", false},
        NameCase{"ControlBytesBeforeDigits", "\x01" "23\x1f\x7f", false},
        NameCase{"AllQuotes", std::string(32, '"'), false},
        NameCase{"AllBackslashes", std::string(32, '\\'), false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(SnapshotTest, WithoutAttacksOrEffectsOnlyTheEmptyLists) {
  BattleSnapshot snapshot;
  // A null pointer is accepted with a count of 0, and the call still writes the file, with a
  // header of zeros because none was set.
  snapshot.setAttackEffectInfo(nullptr, 0);
  EXPECT_EQ(file(), zeroHeader() + kEmptyLists);
}

// A new battle starts from nothing: the previous battle's effects (and its header and attacks)
// do not reach the new battle's file.
TEST_F(SnapshotTest, ANewBattleDropsThePreviousOne) {
  _BATTLE_INFO battle = recordOf<_BATTLE_INFO>(battleInfoRecord(1));
  _ATTACK_INFO attack = recordOf<_ATTACK_INFO>(attackRecord(1));
  _ATTACK_EFFECT_INFO effect = recordOf<_ATTACK_EFFECT_INFO>(attackEffectRecord(1));
  BattleSnapshot snapshot;
  snapshot.setBattleInfo(&battle);
  snapshot.setAttackInfo(&attack, 1);
  snapshot.setAttackEffectInfo(&effect, 1);
  // Starts the next battle on the same object, which is still holding one header, one attack and
  // one effect.
  snapshot.enableSnapshot(3, 4);
  // No setter follows the new start, so the file has to be written explicitly; otherwise the
  // previous battle's file would be read.
  snapshot.save();
  EXPECT_EQ(file(), zeroHeader() + kEmptyLists);
}

TEST_F(SnapshotTest, SettersReplaceTheirLists) {
  _ATTACK_INFO attack = recordOf<_ATTACK_INFO>(attackRecord(1));
  _ATTACK_EFFECT_INFO effect = recordOf<_ATTACK_EFFECT_INFO>(attackEffectRecord(1));
  BattleSnapshot snapshot;
  snapshot.setAttackInfo(&attack, 1);
  // A count of 0 empties the list even though the pointer is valid, so the attack added just
  // before is gone.
  snapshot.setAttackInfo(&attack, 0);
  snapshot.setAttackEffectInfo(&effect, 1);
  // A negative count acts like 0: the effect is dropped and none is read from the pointer.
  snapshot.setAttackEffectInfo(&effect, -1);
  EXPECT_EQ(file(), zeroHeader() + kEmptyLists);
  EXPECT_EQ(snapshot.makeAttactInfos(), "local AttactInfos = {} \n");
}

TEST_F(SnapshotTest, AFileThatCannotBeWrittenIsLogged) {
  // A directory with the file's name makes opening it for writing fail even for root, whom
  // permission bits would not stop.
  ASSERT_EQ(mkdir(m_dir.file("1.lua").c_str(), 0700), 0);
  // Removes earlier log lines, so an error from another test cannot satisfy the check.
  androidhost::clearLogLines();
  BattleSnapshot snapshot;
  snapshot.save();
  bool logged = false;
  // The error mark and the file name have to be in the same line; two separate lines do not count.
  for (const androidhost::LogLine& line : androidhost::recentLogLines())
    logged |= line.text.find("|ERR|") != std::string::npos && line.text.find("1.lua") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
