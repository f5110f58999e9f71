// Guilds, friends, relations, events, salary and visits: frames and the calls they make.
#include "GameSource/GameLogic/Game/GameFamilyCases.h"

namespace gametest {

namespace {

// 94 bytes and 11 values; guildDetailRecord continues its numbering from that 11.
Rec guildRecord(int first) {
  return layout({{"id", 4}, {"idOwner", 4}, {"usFaction", 2}, {"usBadgeId", 2}, {"usLevel", 2},
                 {"usStarLevel", 2}, {"usMemberSize", 2}, {"uiCreateTime", 4}, {"ullContrib", 8},
                 {"szGuildName", -32}, {"szLeaderName", -32}},
                first);
}

// The guild-info reply's record: _GUILD_INFO, its detail block and the bulletin bytes as given
// (with or without their zero byte).
Rec guildDetailRecord(int first, const std::string& bulletinBytes, const std::string& bulletin) {
  // The bulletin is passed twice, as wire bytes and as expected text, because the two differ when
  // a zero byte ends it. Everything before it takes 94 + 26 + 36 = 156 bytes.
  Rec r = guildRecord(first);
  Rec detail = layout({{"usLevelLimit", 2}, {"uiActivity", 4}, {"uiStarExp", 4}, {"ullMoney", 8},
                       {"ullGold", 8}},
                      first + 11);
  r.bytes.raw(detail.bytes);
  // These fields join the guild's own dictionary instead of forming a nested one, so their keys
  // must differ from those of guildRecord.
  r.entries.insert(r.entries.end(), detail.entries.begin(), detail.entries.end());
  std::vector<std::string> techs;
  for (int i = 0; i < 6; ++i) {
    // Two values per element: with first = 1 the six pairs run from 21, 22 up to 31, 32. The
    // detail block ends at 16, so nothing repeats.
    Rec tech = layout({{"usLevel", 2}, {"uiExp", 4}}, first + 20 + 2 * i);
    r.bytes.raw(tech.bytes);
    techs.push_back(tech.dict());
  }
  r.entries.emplace_back("TechyDatas", A(techs));
  r.bytes.raw(bulletinBytes);
  r.entries.emplace_back("szBulletin", S(bulletin));
  return r;
}

// 70 bytes. The same record serves the member list and the single member's info, where it follows
// the sub-command without a count.
Rec memberRecord(int first) {
  return layout({{"id", 4}, {"idGuild", 4}, {"idOwner", 4}, {"usLevel", 2}, {"usSex", 2},
                 {"uiContrib", 4}, {"uiMoney", 4}, {"uiGold", 4}, {"uiCreateTime", 4},
                 {"usPost", 2}, {"usDefTechy", 2}, {"ucOfficial", 1}, {"ucOnlineState", 1},
                 {"szName", -32}},
                first);
}

Rec guildLogRecord(int first) {
  return layout({{"id", 4}, {"ucOwnerType", 1}, {"ucType", 1}, {"usParam1", 2}, {"usParam2", 2},
                 {"usParam3", 2}, {"usParam4", 2}, {"uiParam1", 4}, {"uiParam2", 4},
                 {"uiCreateTime", 4}, {"szParam1", -32}, {"szParam2", -32}},
                first);
}

Rec friendRecord(int first) {
  return layout({{"idUser", 4}, {"usLevel", 2}, {"usLookface", 2}, {"ucSex", 1}, {"ucFac", 1},
                 {"szName", -32}},
                first);
}

// 70 bytes; the two "uiData" words share one key. It is used alone for a changed relation and in a
// row for the list.
Rec relationRecord(int first) {
  return layout({{"id", 4}, {"ucClassify", 1}, {"ucType", 1}, {"ucTargetSex", 1},
                 {"ucTargetFaction", 1}, {"idOwner", 4}, {"idTarget", 4}, {"usTargetLevel", 2},
                 {"usLookface", 2}, {"usOnlineStatus", 2}, {"uiValue", 4}, {"uiCreateTime", 4},
                 {"uiData", 4, 2}, {"szTargetName", -32}},
                first);
}

Rec eventRecord(int first) {
  return layout({{"id", 4}, {"ucOwnerType", 1}, {"ucType", 1}, {"usResult", 2}, {"idOwner", 4},
                 {"idTarget", 4}, {"uiParam", 4, 2}, {"uiCreateTime", 4}, {"uiValidTime", 4},
                 {"szTargetName", -32}},
                first);
}

// The visit reply: the 50-byte head with its building count, the buildings, and the one
// dictionary the scripts get.
Rec visitReply(int count, std::initializer_list<Rec> buildings) {
  // These fields take 48 bytes, which puts the building count at offset 48; the over-counted case
  // patches it there, so a change of widths here must be carried over to that offset.
  Rec r = layout({{"idUser", 4}, {"usLevel", 2}, {"usLookface", 2}, {"usCityId", 2}, {"ucSex", 1},
                  {"ucFaction", 1}, {"uiLastPlunderTime", 4}, {"szName", -32}},
                 1);
  // The count is written as given and not taken from the list, so the caller has to keep the two
  // in step. The same number is expected in "usDataCount".
  r.bytes.u16(count).raw(cat(buildings));
  r.entries.emplace_back("usDataCount", N(count));
  r.entries.emplace_back("edificeData", dicts(buildings));
  return r;
}

std::vector<RecvCase> guild() {
  // The second record starts at 30, well clear of the first one's 1 to 11, so records that are
  // swapped or read twice give a different text.
  Rec g1 = guildRecord(1), g2 = guildRecord(30);
  Rec m1 = memberRecord(1);
  Rec l1 = guildLogRecord(1), l2 = guildLogRecord(20);
  Rec info = guildDetailRecord(1, Bytes().text("Welcome").str(), "Welcome");
  Rec noZero = guildDetailRecord(1, "Open to all", "Open to all");
  // With opcode 106 the first 16 bits are a sub-command that selects the callback and the layout
  // of the rest. Not all header values reach the scripts: the guild list passes on the byte 9, the
  // member list the 32-bit word, which arrives as -1. In the over-counted row 255 guilds are
  // announced and one is present, so that one is delivered and the fault is logged.
  std::vector<RecvCase> rows = {
      {"GuildList", 106, Bytes().u16(1).u8(1).u8(2).u8(9).u32(4).u8(2).raw(cat({g1, g2})).str(),
       {Call("GSGuildTitleList", {N(1), dicts({g1, g2}), N(9)})}},
      {"GuildListEmpty", 106, Bytes().u16(1).u8(1).u8(2).u8(9).u32(4).u8(0).str(),
       {Call("GSGuildTitleList", {N(1), A({}), N(9)})}},
      {"GuildListOverCounted", 106, Bytes().u16(1).u8(1).u8(2).u8(9).u32(4).u8(255).raw(g1.bytes).str(),
       {Call("GSGuildTitleList", {N(1), dicts({g1}), N(9)})}, true},
      {"GuildMembers", 106, Bytes().u16(2).u8(1).u8(2).u8(3).u32(0xFFFFFFFF).u8(1).raw(m1.bytes).str(),
       {Call("GSGuildMemberList", {N(2), dicts({m1}), N(-1)})}},
      {"GuildApplications", 106, Bytes().u16(3).u8(1).raw(g1.bytes).str(),
       {Call("GuildApplyList", {N(3), dicts({g1})})}},
      {"GuildInfo", 106, Bytes().u16(5).raw(info.bytes).str(),
       {Call("GSGuildInfo", {N(5), dicts({info})})}},
      // The bulletin runs to the end of the body when it has no zero byte.
      {"GuildInfoBulletinToEnd", 106, Bytes().u16(5).raw(noZero.bytes).str(),
       {Call("GSGuildInfo", {N(5), dicts({noZero})})}},
      {"GuildDonation", 106, Bytes().u16(13).u16(7).u32(1).u32(2).u32(3).u32(4).u32(0xFFFFFFFF).str(),
       {Call("GSGuildDonate", {N(13), N(7), N(1), N(2), N(3), N(4), N(-1)})}},
      {"GuildLog", 106, Bytes().u16(14).u8(2).raw(cat({l1, l2})).str(),
       {Call("GSGuildLogList", {N(14), dicts({l1, l2})})}},
      // A member's info comes like a member list of one, without the third value.
      {"GuildMemberInfo", 106, Bytes().u16(15).raw(m1.bytes).str(),
       {Call("GSGuildMemberList", {N(15), dicts({m1})})}},
      {"FindGuild", 106, Bytes().u16(19).u8(1).raw(g1.bytes).str(),
       {Call("GSFindGuildInfo", {N(19), dicts({g1})})}},
      {"GuildNotice", 105, Bytes().u16(2).u32(1).u32(2).u32(3).u32(0xFFFFFFFF).text("Ann").text("Dragons").str(),
       {Call("GSGuildNotifyMsg", {N(2), N(1), N(2), N(3), N(-1), S("Ann"), S("Dragons")})}},
  };
  // These sub-commands share one callback, which gets the result first and the code second, the
  // reverse of their order on the wire. Code 6 carries the result 0 so that a zero result is
  // covered as well. The code in the name keeps the rows apart, as googletest needs unique
  // parameter names.
  for (int code : {4, 6, 7, 8, 9, 10, 11, 12, 16, 17})
    rows.push_back({"GuildResult" + std::to_string(code), 106, Bytes().u16(code).u16(code == 6 ? 0 : 2).str(),
                    {Call("GSGuildMessageResult", {N(code == 6 ? 0 : 2), N(code)})}});
  // Values next to the handled ones: 0 lies below them, 18 is the gap between 17 and 19, 20 and 21
  // follow the last, and 65535 is the largest the field holds. The empty call list means that no
  // script runs, and no fault is expected in the log either.
  for (int code : {0, 18, 20, 21, 65535})
    rows.push_back({"GuildSubCommand" + std::to_string(code) + "Dropped", 106,
                    Bytes().u16(code).u16(0).str(), {}});
  return rows;
}

std::vector<RecvCase> friendsAndRelations() {
  Rec f1 = friendRecord(1), f2 = friendRecord(20);
  Rec r1 = relationRecord(1), r2 = relationRecord(30);
  // When the found byte is 0, the friend record behind it is ignored and the callback gets the 0
  // alone. A changed relation and the relation list share a callback: the flag is true for the
  // single record and false for the list, which also passes its leading value 6. The over-counted
  // list announces 65535 records and delivers the one that is there.
  return {
      {"FriendRecommendationsEmpty", 98, Bytes().u8(0).str(), {Call("GSFriendReclist", {A({})})}},
      {"FriendRecommendations", 98, Bytes().u8(2).raw(cat({f1, f2})).str(),
       {Call("GSFriendReclist", {dicts({f1, f2})})}},
      {"FindFriendNotFound", 99, Bytes().u8(0).raw(f1.bytes).str(), {Call("GSFindFreindInfo", {N(0)})}},
      {"FindFriend", 99, Bytes().u8(1).raw(f1.bytes).str(),
       {Call("GSFindFreindInfo", {N(1), dicts({f1})})}},
      {"RelationChanged", 100, r1.bytes.str(), {Call("GSRelationList", {dicts({r1}), B(true)})}},
      {"RelationList", 101, Bytes().u16(6).u16(2).raw(cat({r1, r2})).str(),
       {Call("GSRelationList", {dicts({r1, r2}), B(false), N(6)})}},
      {"RelationListOverCounted", 101, Bytes().u16(6).u16(65535).raw(r1.bytes).str(),
       {Call("GSRelationList", {dicts({r1}), B(false), N(6)})}, true},
      {"BuildRelationship", 102, Bytes().u8(1).u32(2).u32(3).u32(0xFFFFFFFF).str(),
       {Call("GSBuildRelationShip", {N(1), N(2), N(3), N(-1)})}},
      {"RemoveRelationship", 103, Bytes().u8(1).u32(2).u32(3).str(),
       {Call("GSRemoveRelationShip", {N(1), N(2), N(3)})}},
  };
}

std::vector<RecvCase> eventsSalaryVisits() {
  Rec e1 = eventRecord(1), e2 = eventRecord(30);
  // Even without buildings the dictionary has its "edificeData" key, holding an empty array.
  Rec none = visitReply(0, {});
  Rec two = visitReply(2, {edificeRecord(1), edificeRecord(20)});
  // The count says 65535; one building follows.
  Rec over = patched(visitReply(1, {edificeRecord(1)}), 48, Bytes().u16(65535), "usDataCount", N(65535));
  // Events follow the pattern of the relations: one callback, true for a single changed record,
  // false plus the leading value 3 for a list. In the over-counted visit the scripts still get
  // 65535 as "usDataCount" next to an array of one building, so the announced count is passed on
  // unchanged and may exceed the array's length.
  return {
      {"EventChanged", 96, e1.bytes.str(), {Call("GSSynEventDataList", {dicts({e1}), B(true)})}},
      {"EventList", 97, Bytes().u16(3).u16(2).raw(cat({e1, e2})).str(),
       {Call("GSSynEventDataList", {dicts({e1, e2}), B(false), N(3)})}},
      {"HandleEvent", 104, Bytes().u8(1).u32(2).u32(3).str(),
       {Call("GSHandleEvent", {N(1), N(2), N(3)})}},
      {"OfficialSalary", 108, Bytes().u8(1).u32(500).str(),
       {Call("GSGetOfficialSalaryRes", {N(1), N(500)})}},
      {"VisitNoBuildings", 119, none.bytes.str(), {Call("GSVisitFriendMainCityRes", {none.dict()})}},
      {"VisitTwoBuildings", 119, two.bytes.str(), {Call("GSVisitFriendMainCityRes", {two.dict()})}},
      // The count is trusted only as far as the payload goes.
      {"VisitOverCounted", 119, over.bytes.str(), {Call("GSVisitFriendMainCityRes", {over.dict()})}, true},
  };
}

}  // namespace

std::vector<RecvCase> relationCases() {
  std::vector<RecvCase> all;
  // The braces hold plain function pointers of one type, so a further family needs the same
  // signature: no parameters, returning a vector of rows.
  for (auto family : {guild, friendsAndRelations, eventsSalaryVisits}) {
    // Kept in a local because both iterators below must come from the same vector; calling
    // family() once for each would give iterators into two different ones.
    std::vector<RecvCase> rows = family();
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}

}  // namespace gametest
