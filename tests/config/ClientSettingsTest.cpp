/*
 * Checks how client settings are loaded, stored and converted: file lines, integers, directories
 * with defaults, and secrets given as hex. The settings are one store for the whole process,
 * reached through static calls, so the fixture installs fresh ones after each test. Values come
 * from set(), from loadFile() or from the file named by ZOR_SETTINGS, and a later write replaces
 * an earlier one.
 */
#include "config/ClientSettings.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include "fixtures/TempDir.h"

namespace {

using config::ClientSettings;

class ClientSettingsTest : public ::testing::Test {
protected:
  void TearDown() override {
    ::unsetenv("ZOR_SETTINGS");
    // Comes after the variable is cleared, so the fresh settings cannot pick up a test's file.
    zortest::installFreshSettings();
  }
  zortest::TempDir dir;
};

// Only the first '=' splits a line, so the Url value keeps its own. Blanks around key and value
// and the carriage return are cut, and a '#' inside a value does not start a comment.
TEST_F(ClientSettingsTest, SettingsFileLines) {
  const std::string path = dir.file("client.cfg");
  zortest::writeFile(path,
                     "# comment line\n"
                     "\n"
                     "AccountServer = 10.0.0.1:9000\r\n"
                     "  Spaced   =   value with spaces  \n"
                     "Url = http://h/p?a=1&b=2\n"
                     "Password = pa#ss\n"
                     "no equals sign here\n"
                     "Twice = first\n"
                     "Twice = second\n"
                     "Empty =\n");
  ClientSettings::set("Twice", "set before loading");
  ASSERT_TRUE(ClientSettings::loadFile(path));
  const std::pair<const char*, const char*> rows[] = {
      {"AccountServer", "10.0.0.1:9000"}, {"Spaced", "value with spaces"}, {"Url", "http://h/p?a=1&b=2"},
      {"Password", "pa#ss"},              {"Twice", "second"},             {"Empty", ""},
  };
  // An empty value still counts as set: find gives an empty string for Empty, but nothing for the
  // line without '='.
  for (auto [key, value] : rows) EXPECT_EQ(ClientSettings::find(key), std::optional<std::string>(value)) << key;
  EXPECT_FALSE(ClientSettings::find("no equals sign here").has_value());
  EXPECT_FALSE(ClientSettings::loadFile(dir.file("missing.cfg")));
  EXPECT_EQ(ClientSettings::get("Twice"), "second");  // a failed load changes nothing
}

// The whole text must be a number that fits an int. 4294967297 is 2^32 + 1 and would turn into 1
// if merely cut to 32 bits; the fallback shows that the range is checked.
TEST_F(ClientSettingsTest, IntegerValues) {
  const struct {
    const char* text;
    int expected;
  } rows[] = {
      {"42", 42},       {"-7", -7},          {"0x1F", 31},          {"010", 10},  // decimal, not octal
      {"08", 8},        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"2147483648", -1}, {"4294967297", -1}, {"-2147483649", -1},  // out of range: the fallback
      {"12abc", -1},    {"", -1},            {"0x", -1},            {"abc", -1},
  };
  for (const auto& r : rows) {
    ClientSettings::set("Port", r.text);
    EXPECT_EQ(ClientSettings::getInt("Port", -1), r.expected) << '"' << r.text << '"';
  }
  EXPECT_EQ(ClientSettings::getInt("NeverSet", 99), 99);
}

TEST_F(ClientSettingsTest, DirectoriesEndWithASlashAndHaveDefaults) {
  ClientSettings::set(config::kWritablePath, "/data/app");
  EXPECT_EQ(ClientSettings::writablePath(), "/data/app/");
  ClientSettings::unset(config::kExternalStoragePath);
  EXPECT_EQ(ClientSettings::externalStoragePath(), "/mnt/sdcard/");
  ClientSettings::unset(config::kWritablePath);
  // No exact default is fixed here, only that there is one and that it ends with a slash.
  const std::string writable = ClientSettings::writablePath();
  EXPECT_FALSE(writable.empty());
  EXPECT_EQ(writable.back(), '/');
}

TEST_F(ClientSettingsTest, SecretsHaveNoDefaultAndMustBeWellFormed) {
  for (const char* key : {config::kConnectionCipherKey, config::kConnectionCipherSeed, config::kPasswordSalt}) {
    EXPECT_TRUE(ClientSettings::isSecret(key));
    EXPECT_FALSE(ClientSettings::find(key).has_value()) << key;
  }
  EXPECT_FALSE(ClientSettings::isSecret(config::kWritablePath));
  EXPECT_FALSE(ClientSettings::secretBytes(config::kConnectionCipherKey, 16).has_value());

  // 16 bytes need exactly 32 hex digits, in either case. The refused rows have 30 digits, 34
  // digits, and 32 characters ending in GG.
  const struct {
    const char* hex;
    bool ok;
  } rows[] = {
      {"000102030405060708090a0b0c0d0eFF", true},
      {"000102030405060708090a0b0c0d0e", false},    // too short
      {"000102030405060708090a0b0c0d0eff00", false},  // too long
      {"000102030405060708090a0b0c0d0eGG", false},  // not hex
  };
  for (const auto& r : rows) {
    ClientSettings::set(config::kConnectionCipherKey, r.hex);
    auto bytes = ClientSettings::secretBytes(config::kConnectionCipherKey, 16);
    EXPECT_EQ(bytes.has_value(), r.ok) << r.hex;
    if (bytes) {
      EXPECT_EQ(bytes->size(), 16u);
      EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 1);
      // Where char is signed, 0xFF reads as -1 and would not equal 255 without the cast.
      EXPECT_EQ(static_cast<unsigned char>((*bytes)[15]), 0xFF);
    }
  }
}

TEST_F(ClientSettingsTest, FileNamedByTheEnvironmentIsReadOnFirstUse) {
  const std::string path = dir.file("env.cfg");
  zortest::writeFile(path, "GameServer = 127.0.0.1:7000\nWritablePath = /from/file\n");
  ::setenv("ZOR_SETTINGS", path.c_str(), 1);
  // The variable is set before the reset, so the next read loads that file. The get must precede
  // the set below, as it triggers the loading that the set has to override.
  ClientSettings::reset();
  EXPECT_EQ(ClientSettings::get("GameServer"), "127.0.0.1:7000");
  ClientSettings::set(config::kWritablePath, "/set/later");  // set after loading wins
  EXPECT_EQ(ClientSettings::writablePath(), "/set/later/");
}

}  // namespace
