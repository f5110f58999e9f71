/*
 * Holds settings as attributes in an in-memory XML tree and mirrors the tree to disk. loadConfig
 * comes first: it fills the tree and sets m_path, and while m_path is empty saveConfig returns
 * false and settings live in memory only. Getters fetch the attribute through getText, and the
 * numeric ones fall back to the caller's default when the strict parse fails. Setters turn their
 * value into text and meet in setValue, which checks the names, changes the tree and saves.
 */
#include "GameSource/GameUserConfig.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "support/FileSystem.h"
#include "support/Log.h"

namespace {

void (*g_beforeReplace)(const char*) = nullptr;

// What TinyXML's reader takes as a name: a letter, '_' or a byte of a multi-byte character
// first, then also digits, '-', '.' and ':'.
bool nameStart(unsigned char c) { return c >= 127 || c == '_' || (c < 127 && std::isalpha(c)); }
bool nameChar(unsigned char c) { return nameStart(c) || std::isdigit(c) || c == '-' || c == '.' || c == ':'; }

// The whole text as a number, or false.
bool parseLong(const char* text, long* out) {
  // strtol skips leading blanks, so " 5" would pass without this test; an empty text would end
  // where it began and pass as 0.
  if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno == ERANGE || *end) return false;
  *out = value;
  return true;
}

bool parseDouble(const char* text, double* out) {
  if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // ERANGE can also mean underflow, where the tiny result is still usable; only an overflow to
  // infinity is refused. The text "inf" raises no error and passes.
  if (*end || (errno == ERANGE && std::isinf(value))) return false;
  *out = value;
  return true;
}

// The shortest text that reads back as the same value.
std::string shortestDouble(double value) {
  char text[40];
  // 0.25 prints as "0.2" with one digit, which reads back differently, and as "0.25" with two,
  // where the loop stops. 17 digits are enough for any finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// Compares as float, so 0.1f stops at "0.1" instead of the 0.10000000149011612 its double value
// would need.
std::string shortestFloat(float value) {
  char text[40];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

bool writeAll(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // The call stands left of ok in each line so that it runs after an earlier failure too; fclose
  // must, or the handle leaks.
  ok = std::fflush(file) == 0 && ok;
  // fflush only reaches the kernel; fsync puts the bytes on disk before saveConfig renames the
  // file.
  ok = ::fsync(fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

CGameUserConfig* CGameUserConfig::shared() {
  static CGameUserConfig* instance = new CGameUserConfig();
  return instance;
}

void CGameUserConfig::setBeforeReplaceHook(void (*hook)(const char*)) { g_beforeReplace = hook; }

bool CGameUserConfig::isXmlName(const char* name) {
  if (!name || !nameStart(static_cast<unsigned char>(*name))) return false;
  for (const char* p = name + 1; *p; ++p) {
    if (!nameChar(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

void CGameUserConfig::loadConfig(const char* fileName) {
  Clear();
  m_path = GetDocumentPath() + (fileName ? fileName : "");
  struct stat st;
  const bool exists = ::stat(m_path.c_str(), &st) == 0;
  if (!fileName || !*fileName || (exists && !S_ISREG(st.st_mode))) {
    // Never load, move aside or replace a directory or a device.
    Dov::XLogError("user config: %s is not a file name; settings are not saved", m_path.c_str());
    startEmpty();
    m_path.clear();
    return;
  }
  if (exists && LoadFile(m_path.c_str())) return;
  // A failed parse may leave part of the tree behind.
  Clear();
  if (exists) {
    const std::string aside = m_path + ".broken";
    if (std::rename(m_path.c_str(), aside.c_str()) != 0) {
      // Keep the file: a save would replace it, so this run keeps its settings in memory only.
      Dov::XLogError("user config: %s cannot be read or moved aside (%s); settings are not saved",
                     m_path.c_str(), std::strerror(errno));
      startEmpty();
      m_path.clear();
      return;
    }
    Dov::XLogError("user config: %s could not be read; moved aside to %s", m_path.c_str(), aside.c_str());
  }
  startEmpty();
  // fopen creates no directories, so the folder must exist before the first save.
  FileSystem::CreateDirectory(GetDocumentPath().c_str(), true);
  saveConfig();
}

void CGameUserConfig::startEmpty() {
  TiXmlDocument declaration;
  declaration.Parse("<?xml version='1.0' encoding='UTF-8'?>");
  // InsertEndChild stores a copy, so the local document may go out of scope.
  if (const TiXmlNode* node = declaration.FirstChild()) InsertEndChild(*node);
}

bool CGameUserConfig::saveConfig() {
  if (m_path.empty()) return false;
  TiXmlPrinter printer;
  Accept(&printer);
  const std::string temporary = m_path + ".tmp";
  bool ok = writeAll(temporary, std::string(printer.CStr(), printer.Size()));
  if (ok && g_beforeReplace) g_beforeReplace(temporary.c_str());
  // Same directory, hence same file system, so rename swaps the file in one step.
  ok = ok && std::rename(temporary.c_str(), m_path.c_str()) == 0;
  if (!ok) {
    Dov::XLogError("user config: saving %s failed (%s); the old file is kept", m_path.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
  }
  return ok;
}

TiXmlElement* CGameUserConfig::getSession(const char* section, bool create) {
  if (!section) return nullptr;
  if (TiXmlElement* element = FirstChildElement(section)) return element;
  if (!create) return nullptr;
  return static_cast<TiXmlElement*>(LinkEndChild(new TiXmlElement(section)));
}

const char* CGameUserConfig::getText(const char* section, const char* key) {
  TiXmlElement* element = getSession(section, false);
  return element && key ? element->Attribute(key) : nullptr;
}

bool CGameUserConfig::getBoolen(const char* section, const char* key) {
  const char* text = getText(section, key);
  if (!text) return false;
  for (const char* word : {"true", "yes", "1"}) {
    if (strcasecmp(text, word) == 0) return true;
  }
  return false;
}

int CGameUserConfig::getInt(const char* section, const char* key, int defaultValue) {
  long value = 0;
  // long may be wider than int: 3000000000 gives the default instead of a wrapped value.
  if (!parseLong(getText(section, key), &value) || value < INT_MIN || value > INT_MAX) return defaultValue;
  return static_cast<int>(value);
}

double CGameUserConfig::getDouble(const char* section, const char* key, double defaultValue) {
  double value = 0;
  return parseDouble(getText(section, key), &value) ? value : defaultValue;
}

float CGameUserConfig::getFloat(const char* section, const char* key, float defaultValue) {
  double value = 0;
  // A finite value beyond float, such as 1e39, gives the default; an infinity converts as it is
  // and passes.
  if (!parseDouble(getText(section, key), &value) || (std::isfinite(value) && std::fabs(value) > FLT_MAX))
    return defaultValue;
  return static_cast<float>(value);
}

void CGameUserConfig::setValue(const char* section, const char* key, const char* text) {
  // Checked before getSession, so a refused setting leaves no empty section behind.
  if (!isXmlName(section) || !isXmlName(key) || !text) {
    Dov::XLogError("user config: refused a setting whose section or key is not an XML name, or without a value");
    return;
  }
  getSession(section, true)->SetAttribute(key, text);
  // The result is not used: after a failed save the value stays in the tree and goes out with the
  // next one that succeeds.
  saveConfig();
}

void CGameUserConfig::setText(const char* section, const char* key, const char* text) { setValue(section, key, text); }

void CGameUserConfig::setBoolen(const char* section, const char* key, bool value) {
  setValue(section, key, value ? "1" : "0");
}

void CGameUserConfig::setInt(const char* section, const char* key, int value) {
  setValue(section, key, std::to_string(value).c_str());
}

void CGameUserConfig::setDouble(const char* section, const char* key, double value) {
  setValue(section, key, shortestDouble(value).c_str());
}

void CGameUserConfig::setFloat(const char* section, const char* key, float value) {
  setValue(section, key, shortestFloat(value).c_str());
}
