#include "engine/Application.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include "config/ClientSettings.h"

namespace eng {

namespace {

Application* g_shared = nullptr;

struct LanguageCode {
  const char* code;
  LanguageType language;
};

const LanguageCode kLanguageCodes[] = {
    {"en", kLanguageEnglish}, {"zh", kLanguageChinese},  {"fr", kLanguageFrench},
    {"it", kLanguageItalian}, {"de", kLanguageGerman},   {"es", kLanguageSpanish},
    {"ru", kLanguageRussian}, {"ko", kLanguageKorean},   {"ja", kLanguageJapanese},
    {"pt", kLanguagePortuguese},
};

// The first locale variable that is set, as the C library looks them up.
const char* environmentLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

}  // namespace

Application* Application::sharedApplication() {
  if (g_shared) return g_shared;
  static Application* builtIn = [] {
    Application* app = new Application();
    g_shared = nullptr;  // the built-in one gives way to a host's application
    return app;
  }();
  return builtIn;
}

Application::Application() {
  if (!g_shared) g_shared = this;
}

Application::~Application() {
  if (g_shared == this) g_shared = nullptr;
}

LanguageType Application::getCurrentLanguage() const {
  if (auto setting = config::ClientSettings::find(config::kDeviceLanguage)) return languageOf(setting->c_str());
  return languageOf(environmentLocale());
}

LanguageType Application::languageOf(const char* code) {
  if (!code) return kLanguageEnglish;
  std::string language;
  for (const char* p = code; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  for (const LanguageCode& entry : kLanguageCodes) {
    if (language == entry.code) return entry.language;
  }
  return kLanguageEnglish;
}

}  // namespace eng
