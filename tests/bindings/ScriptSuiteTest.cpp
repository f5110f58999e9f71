// The script package as a game script meets it: each script of tests/bindings/scripts runs
// through the script runner (tools/zor_lua) with a few assertion helpers and reports what failed.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>
#include "ResourcesManager/Bundle/BundlePack.h"
#include "fixtures/Command.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/PelfFiles.h"
#include "fixtures/TempDir.h"

namespace {

// Failed checks are collected, not raised, so one run reports them all. An error outside raises()
// ends the script before finish(), so PASS is never printed and the test fails as well. raises()
// searches with plain matching, so dots and brackets in the text stand for themselves.
const char kPrelude[] = R"(
local failures = {}
function fail(what) failures[#failures + 1] = what end
function check(ok, what) if not ok then fail(what) end end
function eq(got, want, what)
  if got ~= want then fail(string.format('%s: got %s, want %s', what, tostring(got), tostring(want))) end
end
-- The call fails and its message holds the text.
function raises(f, text, what)
  local ok, err = pcall(f)
  if ok then fail(what .. ': no error')
  elseif not string.find(tostring(err), text, 1, true) then fail(what .. ': ' .. tostring(err)) end
end
function finish()
  for _, f in ipairs(failures) do io.write('FAIL ', f, '\n') end
  if #failures == 0 then io.write('PASS\n') end
  io.flush()
  os.exit(#failures == 0 and 0 or 1)
end
)";

// A file that cannot be opened gives an empty string, not an error; runFile turns that into a
// message.
std::string readSource(const std::string& name) {
  std::ifstream in(std::string(ZOR_TEST_SOURCE_DIR) + "/bindings/scripts/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A test that needs resources calls bundle() first and then run() or runFile(). Both write into
// the same temporary directory, which the runner also gets as its writable directory.
class ScriptSuite : public ::testing::Test {
protected:
  // Resources of the bundle the script runs with.
  void bundle(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<bundle::PackEntry> entries;
    for (const auto& f : files) entries.push_back({f.first, std::vector<uint8_t>(f.second.begin(), f.second.end())});
    // The runner is told only the writable directory, so it has to find the archive by this place
    // and name below it.
    std::filesystem::create_directories(dir.file("files"));
    std::string error;
    // A failed ASSERT leaves only this helper. The test body goes on, so the script's own failures
    // may follow this one.
    ASSERT_TRUE(bundle::packArchive(entries, dir.file("files/GameResource.rpq"), bundle::PackOptions(), &error))
        << error;
  }
  // Runs the script's text after the helpers (DIR is the writable directory); its output,
  // "PASS" when every check held.
  std::string run(const std::string& body) {
    // Helpers, DIR and script form one chunk, so line numbers in Lua errors count from the start
    // of the prelude. The line break before finish() keeps a comment at the script's end from
    // swallowing the call, and a script must not end in a top-level return.
    zortest::writeFile(dir.file("main.lua"),
                       std::string(kPrelude) + "DIR = '" + dir.path() + "'\n" + body + "\nfinish()\n");
    // Error output is merged in, so a Lua error shows up in the comparison with PASS, and a stray
    // message fails the test too.
    const auto r = zortest::runCommand(std::string(ZOR_BINARY_ROOT) + "/zor_lua --writable " + dir.path() + " " +
                                       dir.file("main.lua") + " 2>&1");
    // The status is appended so that a runner that prints PASS and then exits with an error does
    // not compare equal.
    return r.status == 0 ? r.out : r.out + "(exit " + std::to_string(r.status) + ")";
  }
  std::string runFile(const std::string& name) {
    const std::string body = readSource(name);
    // An empty body would run straight to finish() with no check made and count as PASS.
    if (body.empty()) return "cannot read " + name;
    return run(body);
  }
  zortest::TempDir dir;
};

TEST_F(ScriptSuite, ClassTables) { EXPECT_EQ(runFile("ClassTables.lua"), "PASS\n"); }
TEST_F(ScriptSuite, Values) { EXPECT_EQ(runFile("Values.lua"), "PASS\n"); }
TEST_F(ScriptSuite, ArgumentsAndOverloads) { EXPECT_EQ(runFile("Arguments.lua"), "PASS\n"); }
TEST_F(ScriptSuite, ScreenAnchorsAndTextChecks) { EXPECT_EQ(runFile("ScreenAnchors.lua"), "PASS\n"); }
TEST_F(ScriptSuite, Database) { EXPECT_EQ(runFile("Database.lua"), "PASS\n"); }
TEST_F(ScriptSuite, ConstantsTheScriptsRelyOn) { EXPECT_EQ(runFile("Constants.lua"), "PASS\n"); }
TEST_F(ScriptSuite, OperationPlatform) { EXPECT_EQ(runFile("OperationPlatform.lua"), "PASS\n"); }

// tree.xml and numbers.xml have two top-level elements each, with no single root around them.
// broken.xml stops inside a tag.
TEST_F(ScriptSuite, ConfigurationTrees) {
  bundle({
      {"config/tree.xml", R"(<Node Type="Session" Value="Li Bai" Key="hero">
                               <Node Type="Int" Value="12" Key="level"/></Node>
                             <Node Type="String" Value="leaf" Key="top"/>)"},
      {"config/numbers.xml", R"(<ProjectInfo Type="Number"/><Node Type="String" Value="three" Key="3"/>)"},
      {"config/broken.xml", "<Node Type="},
  });
  EXPECT_EQ(runFile("TreeNodes.lua"), "PASS\n");
}

// The sword has all four attributes and the shield only a name, which gives the script both
// present and missing ones. 2.25 has an exact binary form, so it is the same number as a float or
// a double.
TEST_F(ScriptSuite, XmlDocuments) {
  bundle({{"config/items.xml", R"(<items>
  <item name="sword" price="120" weight="2.25" rare="true"/>
  <item name="shield"/>
  <note>text</note>
</items>)"}});
  EXPECT_EQ(runFile("Xml.lua"), "PASS\n");
}

// The page image is 8 by 4 pixels of four bytes, 128 bytes of 255, so opaque white with room for
// both glyphs side by side.
TEST_F(ScriptSuite, BitmapFonts) {
  zortest::PelfFont font;
  font.lineHeight = 10;
  font.glyphs = {{'A', 0, 0, 0, 4, 4, 0, 0, 0, 4, 5}, {'B', 0, 4, 0, 4, 4, 0, 0, 0, 4, 5}};
  bundle({{"font/bmp.pelf", zortest::writePelf(font)},
          {"font/bmp_0.png", zortest::pngFromRgba(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255))}});
  EXPECT_EQ(runFile("BitmapFonts.lua"), "PASS\n");
}

// The font is read from the system, so the machine needs DejaVu Sans at this path. One filter word
// is Chinese, so text of several bytes per character is covered.
TEST_F(ScriptSuite, FontsAndTextDelegates) {
  bundle({{"font/dejavu.ttf", zortest::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")},
          {"config/filter.xml", R"(<Filter Value="bad"/><Filter Value="坏蛋"/>)"}});
  EXPECT_EQ(runFile("Text.lua"), "PASS\n");
}

TEST_F(ScriptSuite, Screens) {
  bundle({{"ui/main.json", R"({"ProjectInfo":{"Name":"Main","Width":480,"Height":320},
            "Elements":[{"Name":"title","Type":"Node","BaseProperty":{"Position":{"Orientate":8,"x":-10,"y":10},
            "ContentSize":{"Width":5,"Height":5},"AnchorPoint":{"x":0,"y":0},"Tag":7,"Visible":true}}]})"},
          {"ui/broken.json", R"({"ProjectInfo":{"Width":1}})"}});
  EXPECT_EQ(runFile("Screens.lua"), "PASS\n");
}

// Every constant in its table with its value, from the list of registrations (table, name,
// value, the class it follows); each table holds no other numbers.
TEST_F(ScriptSuite, EveryConstantInItsTable) {
  std::ifstream list(std::string(ZOR_TEST_SOURCE_DIR) + "/bindings/ScriptConstants.txt");
  std::string line, rows;
  int registrations = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string table, name, value;
    fields >> table >> name >> value;
    // The table goes in without quotes, so Lua evaluates it to the table itself, while the name
    // becomes a string: a line "T A 3" gives {T, 'A', 3}. The fourth column is not read.
    rows += "{" + table + ", '" + name + "', " + value + "},\n";
    ++registrations;
  }
  // With a missing or shortened list the Lua loops would have little or nothing to compare and
  // still pass. Whoever adds or removes a registration must change this number.
  ASSERT_EQ(registrations, 839);
  // rawget makes sure the constant sits in the table itself and is not inherited. The first loop
  // also gathers the expected names by table, and the second uses them to find numbers that no row
  // lists.
  EXPECT_EQ(run("local rows = {\n" + rows + R"(}
    local names = {}
    for _, r in ipairs(rows) do
      local t, name, value = r[1], r[2], r[3]
      eq(rawget(t, name), value, name)
      names[t] = names[t] or {}
      names[t][name] = true
    end
    for t, expected in pairs(names) do
      for k, v in pairs(t) do
        if type(v) == 'number' then check(expected[k], 'unexpected number ' .. tostring(k)) end
      end
    end
  )"),
            "PASS\n");
}

}  // namespace
