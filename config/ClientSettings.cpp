/*
 * Keeps settings as strings in one mutex-guarded map, filled at first use from the file that
 * ZOR_SETTINGS names. Reads go through find, which prefers a stored value to a built-in default;
 * the typed getters parse its result anew on each call. Static initialisation at the end hands the
 * engine its callbacks into this store.
 */
#include "config/ClientSettings.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include "engine/Application.h"
#include "engine/FileUtils.h"

namespace config {

namespace {
// Not recursive: get, getInt and secretBytes call find without holding it, since find locks it
// itself.
std::mutex g_mutex;
bool g_loaded = false;
// Built on the first call, so the map exists even if another file's static initialiser asks for a
// setting.
std::map<std::string, std::string>& values() {
  static std::map<std::string, std::string> v;
  return v;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string withSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::optional<std::string> builtInDefault(const std::string& key) {
  if (key == kWritablePath) {
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.zorgame/";
  }
  if (key == kExternalStoragePath) return std::string("/mnt/sdcard/");
  return std::nullopt;
}

// Splits at the first '=', so "a = b=c" stores "b=c" under "a". A repeated key keeps its last
// value, lines without '=' are skipped, and a '#' after the start belongs to the value.
bool parseInto(const std::string& path, std::map<std::string, std::string>& into) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    into[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
  }
  return true;
}

// Caller holds the mutex.
void ensureLoaded() {
  if (g_loaded) return;
  // Set before reading, so an unreadable file is not tried again until reset.
  g_loaded = true;
  if (const char* path = std::getenv("ZOR_SETTINGS")) {
    std::map<std::string, std::string> fromFile;
    if (parseInto(path, fromFile))
      for (auto& kv : fromFile) values().emplace(kv.first, kv.second);
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> ClientSettings::find(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ensureLoaded();
  auto it = values().find(key);
  if (it != values().end()) return it->second;
  return builtInDefault(key);
}

std::string ClientSettings::get(const std::string& key, const std::string& fallback) {
  auto v = find(key);
  return v ? *v : fallback;
}

int ClientSettings::getInt(const std::string& key, int fallback) {
  auto v = find(key);
  if (!v || v->empty()) return fallback;
  // Decimal, or hex with 0x: a leading zero is not octal ("010" is 10). Out of range falls back.
  const char* text = v->c_str();
  // Looks past the sign, so "-0x1F" is read as hex and gives -31.
  const char* digits = text + (*text == '-' || *text == '+' ? 1 : 0);
  int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(text, &end, base);
  // The whole text must be a number: "30s" and "abc" both give the fallback.
  if (errno == ERANGE || !end || end == text || *end != '\0' || n < INT_MIN || n > INT_MAX) return fallback;
  return static_cast<int>(n);
}

void ClientSettings::set(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ensureLoaded();
  values()[key] = value;
}

void ClientSettings::unset(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Loading first matters: a load after the erase would bring the key back from the file.
  ensureLoaded();
  values().erase(key);
}

bool ClientSettings::loadFile(const std::string& path) {
  std::map<std::string, std::string> fromFile;
  // Parsed into a separate map before locking, so a failed read changes nothing and file access
  // does not block other callers.
  if (!parseInto(path, fromFile)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  ensureLoaded();
  for (auto& kv : fromFile) values()[kv.first] = kv.second;
  return true;
}

void ClientSettings::reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  values().clear();
  g_loaded = false;
}

bool ClientSettings::isSecret(const std::string& key) {
  return key == kConnectionCipherKey || key == kConnectionCipherSeed || key == kPasswordSalt;
}

std::string ClientSettings::writablePath() { return withSlash(get(kWritablePath)); }

std::string ClientSettings::externalStoragePath() { return withSlash(get(kExternalStoragePath)); }

std::optional<std::string> ClientSettings::secretBytes(const std::string& key, size_t expectedLength) {
  auto hex = find(key);
  // Two digits make one byte: 16 expected bytes need exactly 32 characters.
  if (!hex || hex->size() != expectedLength * 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex->size(); i += 2) {
    int hi = hexDigit((*hex)[i]), lo = hexDigit((*hex)[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example "4A" gives 4 * 16 + 10 = 74.
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

namespace {
// The engine asks the host for its writable directory and language: here they are settings,
// handed to the engine from the moment the library is loaded.
bool deviceLanguage(std::string& code) {
  // Without a setting, code stays untouched and false is returned.
  auto setting = ClientSettings::find(kDeviceLanguage);
  if (setting) code = *setting;
  return setting.has_value();
}
// Exists for its initialiser: the comma operator runs both setters, then yields true.
const bool g_engineSettingsInstalled =
    (eng::FileUtils::setWritablePathSource(ClientSettings::writablePath), eng::Application::setLanguageSource(deviceLanguage), true);
}  // namespace

}  // namespace config
