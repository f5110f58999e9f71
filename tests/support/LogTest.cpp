/*
 * Checks the Dov::XLog functions, which send each line both to the platform log and to a file in
 * the external-storage directory. The tests read both sides back: dovLines gives the captured
 * platform lines, fileText the file. The log path and the open file are process-wide state, so the
 * fixture points the setting at a fresh directory and restarts the log around each test.
 */
#include "support/Log.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "fixtures/TempDir.h"

namespace {

// Each test starts a new "run": its own external-storage directory, the file not yet opened.
class LogTest : public ::testing::Test {
protected:
  // The directory is set before the log restarts, so the first line of the test opens its file
  // there. Clearing the captured lines keeps those of earlier tests out of the counts.
  void SetUp() override {
    previousDir = config::ClientSettings::get(config::kExternalStoragePath);
    config::ClientSettings::set(config::kExternalStoragePath, dir.path());
    Dov::XLogRestartForTests();
    androidhost::clearLogLines();
  }
  // The restart makes the log let go of this test's file, whose directory is about to go away with
  // the fixture.
  void TearDown() override {
    config::ClientSettings::set(config::kExternalStoragePath, previousDir);
    Dov::XLogRestartForTests();
  }
  std::string logPath() const { return dir.file("Log.ute"); }
  std::string fileText() const { return zortest::readFile(logPath()); }
  // Info and error lines also arrive with debug priority: the severity is carried by the text
  // prefix alone.
  static std::vector<std::string> dovLines() {
    std::vector<std::string> out;
    for (const auto& l : androidhost::recentLogLines()) {
      EXPECT_EQ(l.tag, "DOVLOG");
      EXPECT_EQ(l.priority, androidhost::LOG_DEBUG);
      out.push_back(l.text);
    }
    return out;
  }
  zortest::TempDir dir;
  std::string previousDir;
};

TEST_F(LogTest, PrefixesAndLiteralArguments) {
  Dov::XLog("plain %d", 5);
  Dov::XLogInfo("loaded %s", "a.png");
  Dov::XLogError("disk %s", "full");
  Dov::XLog("%s", "100%.png %d %s");  // format characters from an argument stay as they are
  const std::vector<std::string> lines = {"plain 5", "|INFO| loaded a.png", "|ERR| disk full", "100%.png %d %s"};
  std::vector<std::string> seen = dovLines();
  // The extra line is the path announcement. It goes to the platform log but not into the file, as
  // the file comparison below shows.
  ASSERT_EQ(seen.size(), lines.size() + 1);
  EXPECT_EQ(seen[0], logPath());  // the first line of a run announces the file
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()), lines);
  EXPECT_EQ(fileText(), "plain 5\n|INFO| loaded a.png\n|ERR| disk full\n100%.png %d %s\n");
}

TEST_F(LogTest, LongLinesAreCutTo2047Bytes) {
  const std::string big(5000, 'x');
  Dov::XLog("%s", big.c_str());
  Dov::XLogError("%s", big.c_str());
  std::vector<std::string> seen = dovLines();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], std::string(2047, 'x'));
  // The prefix counts towards the limit: "|ERR| " takes 6 bytes, which leaves 2041 for the
  // message. The newline in the file comes on top.
  EXPECT_EQ(seen[2], "|ERR| " + std::string(2047 - 6, 'x'));
  EXPECT_EQ(fileText(), seen[1] + "\n" + seen[2] + "\n");
}

TEST_F(LogTest, FirstLineOfARunTruncatesAnOwnerOnlyFile) {
  zortest::writeFile(logPath(), "left by the previous run\n");
  ::chmod(logPath().c_str(), 0644);
  Dov::XLog("new run");
  EXPECT_EQ(fileText(), "new run\n");
  struct stat st {};
  ASSERT_EQ(::stat(logPath().c_str(), &st), 0);
  // The file existed with mode 0644, so the mode has to be tightened on an existing file and not
  // just given at creation.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogTest, PlantedLinkIsNotFollowed) {
  std::string victim = dir.file("victim");
  zortest::writeFile(victim, "keep me");
  // The link sits where the log file belongs. Opening through it would truncate the victim file.
  ASSERT_EQ(::symlink(victim.c_str(), logPath().c_str()), 0);
  Dov::XLog("line");
  EXPECT_EQ(zortest::readFile(victim), "keep me");
  EXPECT_EQ(dovLines().back(), "line");  // the platform log still has it
}

TEST_F(LogTest, UnwritableDirectoryStillLogsToThePlatform) {
  // The parent directory doesn't exist, so the file can't be opened, and the line must still reach
  // the platform log.
  config::ClientSettings::set(config::kExternalStoragePath, dir.file("missing/dir"));
  Dov::XLogRestartForTests();
  Dov::XLogInfo("only here");
  EXPECT_EQ(dovLines().back(), "|INFO| only here");
}

TEST_F(LogTest, LinesOfTwoThreadsNeverInterleave) {
  constexpr int kLines = 2000;
  auto writer = [](char mark) {
    const std::string body(300, mark);
    for (int i = 0; i < kLines; ++i) Dov::XLog("%c%d %s", mark, i, body.c_str());
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  std::istringstream in(fileText());
  std::string line;
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    // An empty line gets a placeholder mark and then fails on the missing space below.
    char mark = line.empty() ? '?' : line[0];
    size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line.substr(0, 40);
    EXPECT_EQ(line.substr(space + 1), std::string(300, mark)) << line.substr(0, 40);
    // The part before the space, such as "a17", is different for each line written, so one lost
    // line leaves fewer than 4000 entries.
    seen.insert(line.substr(0, space));
  }
  EXPECT_EQ(seen.size(), 2u * kLines);
}

}  // namespace
