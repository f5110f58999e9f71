/*
 * Holds the registry of fuzz targets, packs wire frames for seeds and prepares a fuzz program
 * before its first input.
 */
#include "fuzz/FuzzTarget.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "fixtures/TempDir.h"

namespace zorfuzz {

// A local static is built on first use, so targets can register from other files' static
// initialisers in whatever order those run.
std::vector<Target>& targets() {
  static std::vector<Target> all;
  return all;
}

bool add(const Target& target) {
  targets().push_back(target);
  return true;
}

// Low byte first: opcode 0x0102 goes out as 02 01. The length field has 16 bits, so a payload may
// hold at most 65535 bytes.
std::string frame(uint16_t opcode, const std::string& payload) {
  std::string out;
  out += static_cast<char>(opcode & 0xFF);
  out += static_cast<char>(opcode >> 8);
  out += static_cast<char>(payload.size() & 0xFF);
  out += static_cast<char>((payload.size() >> 8) & 0xFF);
  return out + payload;
}

int initialize(SeedRecipe seeds) {
  androidhost::setLogEcho(false);
  zortest::installFreshSettings();
  // Millions of inputs would grow the log file without end: it goes to a folder that is not there.
  config::ClientSettings::set(config::kExternalStoragePath, zortest::programDir() + "no-log/");
  const char* dir = std::getenv("ZOR_FUZZ_SEED_DIR");
  if (!dir) return 0;
  std::filesystem::create_directories(dir);
  Seeds all = seeds();
  for (size_t i = 0; i < all.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%03zu", i);
    zortest::writeFile(dir + std::string(name), all[i]);
  }
  std::printf("%zu seeds written to %s\n", all.size(), dir);
  // Ends the program before fuzzing starts.
  std::exit(0);
}

}  // namespace zorfuzz
