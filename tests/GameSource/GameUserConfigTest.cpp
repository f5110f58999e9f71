// The user configuration file: its XML shape, values across a reload, the first start, a save
// killed before it replaced the old file, broken files, strict numbers and names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <string>
#include "GameSource/GameUserConfig.h"
#include "androidhost/AndroidLog.h"
#include "fixtures/TempDir.h"
#include "support/FileSystem.h"

namespace {

// Runs CGameUserConfig against a real file and judges it from two sides: the exact text on disk
// and the values a second object reads back. Tests either call setters or plant raw file text
// first, then compare. Setters save at once, so the file is examined right after them with no
// separate save step. Loading comes first wherever the file matters, because loadConfig ties an
// object to its path. The later tests break the save half way, by a kill or by a blocked temporary
// file, and check that the old file survives.
class UserConfig : public ::testing::Test {
protected:
  static constexpr const char* kName = "UserConfig.xml";
  // Fixture members are constructed before SetUp runs, so the writable directory is in place when
  // the document path is created. The directory has to exist before loadConfig writes its first
  // file into it.
  void SetUp() override { FileSystem::CreateDirectory(GetDocumentPath().c_str(), true); }
  // The two parts are joined without a separator, so this relies on GetDocumentPath() ending in a
  // slash.
  static std::string path() { return GetDocumentPath() + kName; }
  static std::string file() { return zortest::readFile(path()); }
  // A fresh object reading the file, as the next run would.
  static void reload(CGameUserConfig& config) { config.loadConfig(kName); }

  // googletest builds a new fixture object for each test, so each test gets its own instance of
  // this guard.
  zortest::ScopedWritableDir writable;
};

TEST_F(UserConfig, TheFirstStartWritesAFileHoldingOnlyTheDeclaration) {
  CGameUserConfig config;
  config.loadConfig(kName);
  EXPECT_EQ(config.path(), path());
  EXPECT_EQ(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
}

TEST_F(UserConfig, SectionsAreTopLevelElementsAndSettingsTheirAttributes) {
  CGameUserConfig config;
  config.loadConfig(kName);
  config.setText("Account", "name", "hero & <co>");
  config.setInt("Sound", "volume", 80);
  config.setBoolen("Sound", "muted", true);
  config.setText("Account", "server", "2");  // an existing section is not repeated
  // Sections and attributes keep the order in which they were first set: server joins the Account
  // element although Sound was created in between. The result has two top-level elements and no
  // common root, so a strict XML reader that demands a single root would not accept it. A true
  // boolean is stored as 1.
  EXPECT_EQ(file(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<Account name=\"hero &amp; &lt;co&gt;\" server=\"2\" />\n"
            "<Sound volume=\"80\" muted=\"1\" />\n");
}

TEST_F(UserConfig, ValuesReadBackEqualAfterAReload) {
  {
    // The inner scope destroys the writing object before the reading one is created, so the values
    // below can only come from the file.
    CGameUserConfig config;
    config.loadConfig(kName);
    // A conforming XML parser turns a raw line feed inside an attribute into a space, so this text
    // survives only if the line feed is written in escaped form.
    config.setText("A", "text", "\xe5\x85\xb3\xe5\x8d\xa1 line\nnext");
    config.setInt("A", "min", INT_MIN);
    config.setBoolen("A", "off", false);
    // Six significant digits would store this as 1.23457e+06 and read back 1234570, and would cut
    // the next value to 0.333333. The exact comparisons after the reload rule out such short
    // output.
    config.setDouble("A", "big", 1234567.0);
    config.setDouble("A", "third", 1.0 / 3);
    config.setDouble("A", "ratio", 0.75);
    config.setFloat("A", "scale", 0.1f);
  }
  CGameUserConfig config;
  reload(config);
  EXPECT_STREQ(config.getText("A", "text"), "\xe5\x85\xb3\xe5\x8d\xa1 line\nnext");
  EXPECT_EQ(config.getInt("A", "min", 0), INT_MIN);
  EXPECT_FALSE(config.getBoolen("A", "off"));
  EXPECT_EQ(config.getDouble("A", "big", 0), 1234567.0);
  EXPECT_EQ(config.getDouble("A", "third", 0), 1.0 / 3);
  EXPECT_EQ(config.getDouble("A", "ratio", 1.0), 0.75);
  EXPECT_STREQ(config.getText("A", "ratio"), "0.75");
  EXPECT_EQ(config.getFloat("A", "scale", 0), 0.1f);
  // A float is written with the digits a float needs. Widened to double first, 0.1f would appear
  // as 0.10000000149011612.
  EXPECT_STREQ(config.getText("A", "scale"), "0.1");
}

TEST_F(UserConfig, GettersFallBackOnMissingOrMalformedValues) {
  zortest::writeFile(path(),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                     "<S n=\"12abc\" big=\"99999999999\" sp=\" 5\" e=\"\" x=\"1e999\" f=\"1e39\" yes=\"yes\" "
                     "T=\"TRUE\" no=\"No\" two=\"2\" neg=\"-7\" d=\"2.5e-3\" />\n");
  CGameUserConfig config;
  reload(config);
  // The whole attribute has to be a number in range: 12abc has trailing text, 99999999999 exceeds
  // the int maximum of 2147483647, sp starts with a space and e is empty. Each gives the default
  // 80, just as a missing key or section does.
  struct IntCase {
    const char* section;
    const char* key;
    int expected;
  } ints[] = {{"S", "n", 80},  {"S", "big", 80}, {"S", "sp", 80}, {"S", "e", 80},
              {"S", "none", 80}, {"None", "n", 80}, {"S", "neg", -7}};
  for (const IntCase& c : ints) EXPECT_EQ(config.getInt(c.section, c.key, 80), c.expected) << c.section << "." << c.key;
  // 1e999 is beyond the largest double, about 1.8e308, so the default is returned and not
  // infinity.
  EXPECT_EQ(config.getDouble("S", "x", 1.5), 1.5);
  EXPECT_EQ(config.getDouble("S", "n", 1.5), 1.5);
  EXPECT_EQ(config.getDouble("S", "d", 1.5), 2.5e-3);
  EXPECT_EQ(config.getFloat("S", "f", 1.5f), 1.5f);  // a double, but no float
  EXPECT_EQ(config.getFloat("S", "neg", 1.5f), -7.0f);
  struct BoolCase {
    const char* key;
    bool expected;
  } bools[] = {{"yes", true}, {"T", true}, {"no", false}, {"two", false}, {"none", false}};
  // Letter case is ignored, as TRUE and No show. The number 2 does not count as true, and a
  // missing key reads as false.
  for (const BoolCase& c : bools) EXPECT_EQ(config.getBoolen("S", c.key), c.expected) << c.key;
  EXPECT_EQ(config.getText("S", "none"), nullptr);
  EXPECT_EQ(config.getText("None", "n"), nullptr);
  EXPECT_EQ(config.getSession("None", false), nullptr);  // getters create nothing
}

TEST_F(UserConfig, NamesThatAreNotXmlNamesAreRefused) {
  CGameUserConfig config;
  config.loadConfig(kName);
  config.setInt("Good", "k", 1);
  const std::string before = file();
  // Each entry breaks the name rule in its own way: a space, a leading digit, no characters, a
  // markup character, a leading hyphen, a quote, and a null pointer. The loop tries each as a
  // section and as a key, since both end up as names in the file.
  const char* bad[] = {"has space", "1st", "", "a<b", "-x", "q\"", nullptr};
  for (const char* name : bad) {
    config.setInt(name, "k", 2);
    config.setInt("Good", name, 2);
  }
  // A null text is ignored; it neither removes the key nor empties it, so k is still 1 below.
  config.setText("Good", "k", nullptr);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(config.getInt("Good", "k", 0), 1);
  // Dots, hyphens and colons are allowed after the first character, an underscore may come first,
  // and non-ASCII UTF-8 letters count as name characters.
  for (const char* good : {"_a", "a.b-c:d", "\xe8\xae\xbe\xe7\xbd\xae"}) EXPECT_TRUE(CGameUserConfig::isXmlName(good)) << good;
}

TEST_F(UserConfig, ABrokenFileIsMovedAsideNotEmptied) {
  const std::string broken = "<?xml version=\"1.0\" ?>\n<Account name=\"hero\"";  // cut short
  zortest::writeFile(path(), broken);
  CGameUserConfig config;
  reload(config);
  EXPECT_EQ(zortest::readFile(path() + ".broken"), broken);
  // Once the damaged text has been moved to the .broken name, loading goes on as on a first start
  // and writes a new file with only the declaration.
  EXPECT_EQ(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
  EXPECT_EQ(config.getText("Account", "name"), nullptr);
}

TEST_F(UserConfig, ANameThatIsNoFileKeepsSettingsInMemoryOnly) {
  ::mkdir((GetDocumentPath() + "Saves").c_str(), 0700);
  // The cast gives all three list entries the type const char*; a bare nullptr would have its own
  // type and the list would not compile. An empty path() is how the object shows that it has no
  // file to save to.
  for (const char* name : {"Saves", "", static_cast<const char*>(nullptr)}) {
    CGameUserConfig config;
    config.loadConfig(name);
    config.setInt("A", "k", 3);
    EXPECT_EQ(config.getInt("A", "k", 0), 3);
    EXPECT_TRUE(config.path().empty());
  }
  EXPECT_TRUE(FileInfo((GetDocumentPath() + "Saves").c_str()).IsDir());  // not moved aside
  EXPECT_FALSE(FileInfo((GetDocumentPath() + "Saves.broken").c_str()).IsExists());
}

TEST_F(UserConfig, BeforeLoadingNothingIsSavedAnywhere) {
  CGameUserConfig config;
  config.setInt("A", "k", 3);
  EXPECT_EQ(config.getInt("A", "k", 0), 3);
  EXPECT_FALSE(FileInfo(path().c_str()).IsExists());
}

// SIGKILL cannot be caught, so no destructor, exit handler or buffer flush runs afterwards, much
// like a process killed by the system.
void killSelf(const char*) { ::kill(::getpid(), SIGKILL); }

TEST_F(UserConfig, ASaveKilledBeforeItReplacedTheFileKeepsTheOldValues) {
  {
    CGameUserConfig config;
    config.loadConfig(kName);
    config.setInt("Game", "level", 7);
    config.setText("Game", "name", "old");
  }
  const std::string before = file();
  // Flushing first keeps pending output out of the child's copy of the stdio buffers, where it
  // could be printed a second time.
  fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CGameUserConfig config;
    config.loadConfig(kName);
    // The hook is set after loading, so only the save made by the next setInt can trigger it. It
    // is static state, but it is set in the child's copy of the process and the parent never sees
    // it.
    CGameUserConfig::setBeforeReplaceHook(killSelf);
    config.setInt("Game", "level", 8);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Death by signal proves that the hook ran. Had the save finished, the child would have exited
  // normally with 0 and this check would fail.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(file(), before);
  EXPECT_NE(zortest::readFile(path() + ".tmp").find("level=\"8\""), std::string::npos);  // it got that far
  // The leftover .tmp file is still there during this load, and its level 8 must not be picked up.
  CGameUserConfig config;
  reload(config);
  EXPECT_EQ(config.getInt("Game", "level", 0), 7);
  EXPECT_STREQ(config.getText("Game", "name"), "old");
}

TEST_F(UserConfig, AFailedSaveKeepsTheOldFileAndTheValueInMemory) {
  CGameUserConfig config;
  config.loadConfig(kName);
  config.setInt("Game", "level", 7);
  const std::string before = file();
  ::mkdir((path() + ".tmp").c_str(), 0700);  // the temporary file cannot be written
  // Older lines are dropped so that a match can only come from the save that follows.
  androidhost::clearLogLines();
  config.setInt("Game", "level", 9);
  bool logged = false;
  for (const androidhost::LogLine& line : androidhost::recentLogLines())
    logged = logged || line.text.find("saving " + path() + " failed") != std::string::npos;
  EXPECT_TRUE(logged);
  ::rmdir((path() + ".tmp").c_str());
  EXPECT_EQ(file(), before);
  // Memory and disk now differ on purpose: the object answers 9 while the file still holds 7.
  EXPECT_EQ(config.getInt("Game", "level", 0), 9);
}

TEST(UserConfigShared, OneInstanceForTheProcess) {
  EXPECT_EQ(CGameUserConfig::shared(), CGameUserConfig::shared());
}

}  // namespace
