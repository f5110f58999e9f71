// Script requests of the fight, place and player families and the frames each must put on the
// wire (posted by the request test over the loopback peer).
#include "GameSource/GameLogic/Game/GameFamilyCases.h"

namespace gametest {

namespace {

// Expected bodies are written as hex text, so a name has to be converted too: "abcde" becomes
// 6162636465.
std::string hexOf(const std::string& s) { return Bytes().raw(s).hex(); }

// Sub-command 12: the sub-command and the 260-byte set-up record.
std::string setup(int first, int second, const std::string& text) {
  // Numbers go low byte first, so setup(1, 2, "hi") starts 0c00 0100 0200, then 6869 and the rest
  // of the 256-byte text field. The body is 262 bytes whatever the length of the text.
  return Bytes().u16(12).u16(first).u16(second).field(text, 256).hex();
}

// Its two numbers are taken by the 16-bit conversion, which wants 16-bit values.
std::string setupArgs(const std::string& text) {
  // The text is pasted between single quotes in the script, so it must not hold a quote, a
  // backslash or a line break. The numbers are fixed at 1 and 2, which is why the expected frames
  // are built with setup(1, 2, ...).
  return "args(int(12), u16(1), u16(2), str('" + text + "'))";
}

// A row holds a test name, the script method, its arguments as script source and the expected
// frames, each an opcode with its body in hex. An empty frame list means nothing may be sent.
// Guild requests share opcode 106 and begin with the sub-command in 16 bits; it decides how wide
// the remaining arguments are. GuildList sends 2, 3 and 260 as single bytes, so 260 (0x104) goes
// out as 04, while GuildMembers sends its 5 in four bytes.
std::vector<RequestCase> guild() {
  // These lengths surround the limit of 254 text bytes: 254 goes out whole, while 255 and 300 are
  // both cut to 254.
  std::string a254(254, 'a'), a255(255, 'a'), a300(300, 'a');
  // 253 ASCII bytes and a three-byte character: the character does not fit and is left out
  // whole.
  std::string wide = std::string(253, 'a') + "\xe4\xb8\xad";
  // Two-byte characters up to 256 bytes: the cut falls on a character start.
  std::string twoByte;
  // 128 characters of two bytes make 256 bytes; the cut at 254 leaves 127 whole characters.
  for (int i = 0; i < 128; ++i) twoByte += "\xc3\xa9";
  // Negative numbers show the width of a field: -1 is ff in GuildDonate's one-byte field and
  // ffffffff in GuildTransferLeader's four-byte one. Sub-commands 0, 18 and 20 send nothing.
  // Neither does 65537, although its low 16 bits are 1: the number has to be checked before it is
  // shortened, or it would go out as a GuildList request.
  return {
      {"GuildList", "PostMethod_GuidMessage", "args(int(1), int(2), int(3), int(260))",
       {{106, "0100 02 03 04"}}},
      {"GuildMembers", "PostMethod_GuidMessage", "args(int(2), int(5), int(1), int(2), int(3))",
       {{106, "0200 05000000 01 02 03"}}},
      {"GuildApplications", "PostMethod_GuidMessage", "args(int(3))", {{106, "0300"}}},
      {"GuildCancelApply", "PostMethod_GuidMessage", "args(int(4), int(9))", {{106, "0400 09000000"}}},
      {"GuildInfo", "PostMethod_GuidMessage", "args(int(5), int(9))", {{106, "0500 09000000"}}},
      {"GuildCreate", "PostMethod_GuidMessage", "args(int(6), int(5), str('ab'))",
       {{106, "0600 05000000 6162"}}},
      // A text runs to the end of the body: no zero byte, no length.
      {"GuildJoin", "PostMethod_GuidMessage", "args(int(7), str('abc'))", {{106, "0700 616263"}}},
      {"GuildInvite", "PostMethod_GuidMessage", "args(int(8), str('Bob'))", {{106, "0800 426f62"}}},
      {"GuildLeave", "PostMethod_GuidMessage", "args(int(9))", {{106, "0900"}}},
      {"GuildTransferLeader", "PostMethod_GuidMessage", "args(int(10), int(-1))", {{106, "0a00 ffffffff"}}},
      {"GuildKick", "PostMethod_GuidMessage", "args(int(11), int(3))", {{106, "0b00 03000000"}}},
      {"GuildSetup", "PostMethod_GuidMessage", setupArgs("hi"), {{106, setup(1, 2, "hi")}}},
      {"GuildSetup254", "PostMethod_GuidMessage", setupArgs(a254), {{106, setup(1, 2, a254)}}},
      // A text that does not fit is cut to what fits instead of being sent empty.
      {"GuildSetup255Cut", "PostMethod_GuidMessage", setupArgs(a255), {{106, setup(1, 2, a254)}}},
      {"GuildSetup300Cut", "PostMethod_GuidMessage", setupArgs(a300), {{106, setup(1, 2, a254)}}},
      {"GuildSetupCutBeforeCharacter", "PostMethod_GuidMessage", setupArgs(wide),
       {{106, setup(1, 2, std::string(253, 'a'))}}},
      {"GuildSetupCutOnCharacterStart", "PostMethod_GuidMessage", setupArgs(twoByte),
       {{106, setup(1, 2, twoByte.substr(0, 254))}}},
      {"GuildDonate", "PostMethod_GuidMessage", "args(int(13), int(-1), int(-2), int(7))",
       {{106, "0d00 ff fe 07000000"}}},
      {"GuildLog", "PostMethod_GuidMessage", "args(int(14))", {{106, "0e00"}}},
      {"GuildMemberInfo", "PostMethod_GuidMessage", "args(int(15), int(2))", {{106, "0f00 02000000"}}},
      {"GuildDissolve", "PostMethod_GuidMessage", "args(int(16))", {{106, "1000"}}},
      {"GuildDefaultTech", "PostMethod_GuidMessage", "args(int(17), int(-3))", {{106, "1100 fd"}}},
      {"GuildFind", "PostMethod_GuidMessage", "args(int(19), str('x'))", {{106, "1300 78"}}},
      {"GuildTitleInfoNotSent", "PostMethod_GuidMessage", "args(int(18))", {}},
      {"GuildZeroNotSent", "PostMethod_GuidMessage", "args(int(0))", {}},
      {"Guild20NotSent", "PostMethod_GuidMessage", "args(int(20))", {}},
      {"Guild65537NotSent", "PostMethod_GuidMessage", "args(int(65537))", {}},
      {"GuildNull", "PostMethod_GuidMessage", "nil", {}, true},
  };
}

// Some methods here pick the opcode from their arguments. PostMethod_CitysData sends 111 with the
// id for exactly one argument, but 109 with an empty body for none or two.
// PostMethod_CitysPlayerData goes by its boolean: false gives 112 with 300 in four bytes
// (2c010000), true gives 110 with only its low byte (2c). The fourth argument of
// PostMethod_SynTopListData selects 149 or 148 and is not sent itself.
std::vector<RequestCase> fightsAndPlaces() {
  // An attack's first argument selects the layout and is sent as one byte; 257 has the low byte 1
  // but must not pass as kind 1, so nothing goes out. Team requests start with a 16-bit code, low
  // byte first: 3003 is 0x0bbb and becomes bb0b, 2001 is 0x07d1 and becomes d107. An instance list
  // sends its first argument and then 03 0000, which a second argument does not change. The
  // trailing true is no sign that nothing is sent, since InstanceListTwoArguments has it together
  // with a frame.
  return {
      {"BattleDetail", "PostMethod_Query_BattleDetial", "args(int(7))", {{60, "07000000"}}},
      {"BattleDetailNull", "PostMethod_Query_BattleDetial", "nil", {}, true},
      {"InstanceList", "PostMethod_Query_InstanceList", "args(int(9))", {{48, "09 03 0000"}}},
      {"InstanceListTwoArguments", "PostMethod_Query_InstanceList", "args(int(9), int(1))",
       {{48, "09 03 0000"}}, true},
      {"InstanceListNull", "PostMethod_Query_InstanceList", "nil", {}, true},
      {"InstanceInfo", "PostMethod_Query_InstanceInfo", "args(int(1), int(2))", {{49, "01 02000000"}}},
      {"ActivateInstance", "PostMethod_Query_ActivateInstance", "args(int(5))", {{50, "05000000"}}},
      {"InstanceDetail", "PostMethod_InstanceDetailBySID", "args(int(6))", {{155, "06000000"}}},
      {"AttackKind1", "PostMethod_Query_AttackTarget", "args(int(1), int(2), int(3), int(4))",
       {{59, "01 0200 0300 04000000"}}},
      {"AttackKind2", "PostMethod_Query_AttackTarget", "args(int(2), int(3), int(4), int(5), int(6))",
       {{59, "02 03 04000000 05 06"}}},
      {"AttackKind3", "PostMethod_Query_AttackTarget", "args(int(3), int(4), int(5))",
       {{59, "03 04000000 05"}}},
      {"Attack257NotSent", "PostMethod_Query_AttackTarget", "args(int(257), int(2), int(3), int(4))", {}},
      {"AttackKind4NotSent", "PostMethod_Query_AttackTarget", "args(int(4))", {}},
      {"AttackNull", "PostMethod_Query_AttackTarget", "nil", {}, true},
      {"BattleList", "PostMethod_Query_BattleList", "args(int(1), int(2), int(3), int(4))",
       {{61, "01 02000000 03000000 04000000"}}},
      {"CityList", "PostMethod_CitysData", "args(int(5), int(6))", {{109, ""}}},
      {"CityListEmptyArguments", "PostMethod_CitysData", "args()", {{109, ""}}},
      {"OneCity", "PostMethod_CitysData", "args(int(5))", {{111, "05000000"}}},
      {"CityNull", "PostMethod_CitysData", "nil", {}, true},
      {"OneCityUser", "PostMethod_CitysPlayerData", "args(int(7), bool(false), int(300))",
       {{112, "07000000 2c010000"}}},
      {"CityUserList", "PostMethod_CitysPlayerData", "args(int(7), bool(true), int(300))",
       {{110, "07000000 2c"}}},
      {"MoveIntoCity", "PostMethod_CitysMoveInto", "args(int(1), bool(true))", {{113, "01000000 01"}}},
      {"MoveIntoCityFalse", "PostMethod_CitysMoveInto", "args(int(1), bool(false))",
       {{113, "01000000 00"}}},
      {"TopListSnapshot", "PostMethod_SynTopListData", "args(int(1), int(2), int(3), int(1))",
       {{149, "01000000 0200 0300"}}},
      {"TopListPage", "PostMethod_SynTopListData", "args(int(1), int(2), int(3), int(2))",
       {{148, "01000000 0200 0300"}}},
      {"TopSnapAward", "PostMethod_TopSnapListAward", "args(int(1), int(2))", {{150, "01000000 0200"}}},
      {"PracticeAward", "PostMethod_GetPracticeInstanceAward", "args(int(1))", {{151, "01000000"}}},
      {"PracticeIndex", "PostMethod_SetPracticeInstancIndex", "args(int(1), int(2), int(3))",
       {{152, "01000000 0200 0300"}}},
      {"AreaTimes", "PostMethod_AddAreaTimes", "args(int(260))", {{153, "04"}}},
      // team instance and team battles
      {"TeamAwards", "PostMethod_TeamInstance", "args(int(3003))", {{154, "bb0b"}}},
      {"TeamCreate", "PostMethod_TeamInstance", "args(int(1), int(2), int(3), int(4), int(5), int(6))",
       {{154, "0100 02 03000000 04000000 05000000 06000000"}}},
      {"TeamPage", "PostMethod_TeamInstance", "args(int(2), int(3), int(4), int(5))",
       {{154, "0200 03000000 0400 0500"}}},
      {"TeamJoin", "PostMethod_TeamInstance", "args(int(4), int(3), int(4))", {{154, "0400 03000000 04"}}},
      {"TeamFive", "PostMethod_TeamInstance", "args(int(5), int(3), int(4))", {{154, "0500 03 04"}}},
      {"TeamEight", "PostMethod_TeamInstance", "args(int(8), int(1), int(2), int(3))",
       {{154, "0800 01 02000000 03000000"}}},
      {"TeamTwelve", "PostMethod_TeamInstance", "args(int(12), int(1), int(2))",
       {{154, "0c00 01000000 02000000"}}},
      {"TeamThirteen", "PostMethod_TeamInstance", "args(int(13), int(1), int(2), int(3), int(4))",
       {{154, "0d00 01000000 02000000 0300 0400"}}},
      {"Team2001", "PostMethod_TeamInstance", "args(int(2001), int(1), int(2), int(3), int(4))",
       {{154, "d107 01000000 02 0300 0400"}}},
      {"Team2003", "PostMethod_TeamInstance", "args(int(2003), int(1), int(2), int(3))",
       {{154, "d307 01000000 0200 0300"}}},
      {"Team2005", "PostMethod_TeamInstance", "args(int(2005), int(1), int(2), int(3))",
       {{154, "d507 01 02 03"}}},
      {"Team65537NotSent", "PostMethod_TeamInstance", "args(int(65537), int(1))", {}},
      {"TeamReplyCodeNotSent", "PostMethod_TeamInstance", "args(int(1000))", {}},
      {"TeamEmptyList", "PostMethod_TeamInstance", "args()", {}, true},
      {"TeamNull", "PostMethod_TeamInstance", "nil", {}, true},
  };
}

// Names end in two ways here: PostMethod_FindFriend lets the name run to the end of the body,
// while PostMethod_BuildRelationShip adds a zero byte, which is sent alone when the name argument
// is missing.
std::vector<RequestCase> betweenPlayers() {
  // A nil list usually sends nothing, but PostMethod_GetOfficialSalary still sends 108 with an
  // empty body. The values 259 and 300 show the field widths: 259 is cut to the byte 03, 300 is
  // kept as 2c01.
  return {
      {"FriendRecommendations", "PostMethod_FriendReclist", "args(int(1), int(2), int(259))",
       {{98, "01 02 03"}}},
      {"FindFriend", "PostMethod_FindFriend", "args(str('abcde'))", {{99, hexOf("abcde")}}},
      // The packet buffer refuses an empty append with its box; the request still goes out.
      {"FindFriendEmptyName", "PostMethod_FindFriend", "args(str(''))", {{99, ""}}, true},
      {"FindFriendNull", "PostMethod_FindFriend", "nil", {}, true},
      {"RelationList", "PostMethod_RelationList", "args(int(1), int(2), int(300), int(4))",
       {{101, "01 02 2c01 0400"}}},
      {"BuildRelationship", "PostMethod_BuildRelationShip", "args(int(1), int(2), str('abcde'))",
       {{102, "01 02 " + hexOf("abcde") + "00"}}},
      {"BuildRelationshipTwoArguments", "PostMethod_BuildRelationShip", "args(int(1), int(2))",
       {{102, "01 02 00"}}, true},
      {"RemoveRelationship", "PostMethod_RemoveRelationShip", "args(int(1), int(2))",
       {{103, "01 02000000"}}},
      {"EventList", "PostMethod_GuidEventList", "args(int(1), int(2), int(3), int(4))",
       {{97, "01 02 0300 0400"}}},
      {"HandleEvent", "PostMethod_HandleEvent", "args(int(1), int(2), int(3), int(4))",
       {{104, "01 02 03 04000000"}}},
      {"HandleEventNull", "PostMethod_HandleEvent", "nil", {}, true},
      {"OfficialSalaryNull", "PostMethod_GetOfficialSalary", "nil", {{108, ""}}},
      {"Visit", "PostMethod_VisitFriendMainCity", "args(int(1), int(2))", {{119, "01000000 02000000"}}},
  };
}

}  // namespace

std::vector<RequestCase> familyRequestCases() {
  std::vector<RequestCase> all;
  // The braces form a list of function pointers, so each family function needs this same
  // signature. A new family has to be added here, or its rows are not part of the result.
  for (auto family : {guild, fightsAndPlaces, betweenPlayers}) {
    // Kept in a variable so that begin() and end() belong to the same vector; each call of
    // family() builds a new one.
    std::vector<RequestCase> rows = family();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}

}  // namespace gametest
