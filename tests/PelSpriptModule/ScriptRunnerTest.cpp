// The script runner (tools/zor_lua) as a developer runs it: a script file, or a module of a
// packed bundle in the writable directory, then frames with a fixed dt.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "ResourcesManager/Bundle/BundlePack.h"
#include "fixtures/Command.h"
#include "fixtures/TempDir.h"

namespace {

using RunResult = zortest::CommandResult;

// Standard error is thrown away, so the output compared in the tests is only what scripts write to
// standard output.
RunResult runner(const std::string& args) {
  return zortest::runCommand(std::string(ZOR_BINARY_ROOT) + "/zor_lua " + args + " 2>/dev/null");
}

bundle::PackEntry entry(const std::string& path, const std::string& text) {
  return bundle::PackEntry{path, std::vector<uint8_t>(text.begin(), text.end())};
}

class ScriptRunner : public ::testing::Test {
protected:
  // Begins with a space so that it can be joined to other arguments. Each test has its own
  // directory, so no bundle carries over from another one.
  std::string writable() const { return " --writable " + dir.path(); }
  zortest::TempDir dir;
};

TEST_F(ScriptRunner, RunsAFileThenFramesUntilTheScriptEndsTheProcess) {
  zortest::writeFile(dir.file("main.lua"), R"(
    print('print stays silent')
    io.write('types ', LogicVariant.Array, ' ', Logic_Login, '\n')
    local frames = 0
    eng.Director:shared():getScheduler():scheduleScriptFunc(function(dt)
      frames = frames + 1
      io.write(string.format('frame %d %.3f\n', frames, dt))
      if frames == 3 then io.flush() os.exit(5) end
    end, 0, false)
  )");
  // Ten frames are allowed, but the script exits with 5 in the third, and that must become the
  // status of the process. Every frame receives the fixed 0.25, and the text given to print does
  // not appear in the output.
  const RunResult r = runner(writable() + " --frames 10 --dt 0.25 " + dir.file("main.lua"));
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, "types 15 1\nframe 1 0.250\nframe 2 0.250\nframe 3 0.250\n");
}

TEST_F(ScriptRunner, RunsAModuleOfThePackedBundle) {
  // The main module is named by its path inside the pack, while require('ui.main') looks for
  // "ui.main.lua" with the dot kept.
  const std::vector<bundle::PackEntry> entries = {
      entry("script/main.lua", "local ui = require('ui.main') io.write(ui.greeting, '\\n')"),
      entry("ui.main.lua", "return { greeting = 'from the bundle' }"),
  };
  std::string error;
  // The runner finds the pack under "files" in the writable directory, which must exist before the
  // archive is written.
  std::filesystem::create_directories(dir.file("files"));
  ASSERT_TRUE(bundle::packArchive(entries, dir.file("files/GameResource.rpq"), bundle::PackOptions(), &error))
      << error;
  const RunResult r = runner(writable() + " --module script/main.lua");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "from the bundle\n");

  // The bundle is present but lacks this module, which counts as a failed run.
  EXPECT_EQ(runner(writable() + " --module script/absent.lua").status, 1);
}

// Status 1 means that a script could not be found or ended in an error. Status 2 means that the
// command line itself was unusable: an option without its value, or no script at all.
TEST_F(ScriptRunner, FailuresAndUsageErrorsHaveTheirOwnStatus) {
  zortest::writeFile(dir.file("broken.lua"), "error('on purpose')");
  EXPECT_EQ(runner(writable() + " " + dir.file("broken.lua")).status, 1);
  EXPECT_EQ(runner(writable() + " " + dir.file("missing.lua")).status, 1);
  EXPECT_EQ(runner(writable() + " --module script/main.lua").status, 1);  // no bundle here
  EXPECT_EQ(runner("--frames").status, 2);
  EXPECT_EQ(runner("").status, 2);
}

}  // namespace
