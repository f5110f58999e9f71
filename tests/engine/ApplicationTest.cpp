// The device language: the client setting first, then the environment's locale.
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>
#include "config/ClientSettings.h"
#include "engine/Application.h"

namespace {

// Sets one environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1); else unsetenv(m_name);
  }

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(Application, LanguageCodesAndLocaleNames) {
  struct Case {
    const char* text;
    eng::LanguageType language;
  } cases[] = {
      {"zh", eng::kLanguageChinese},     {"zh_CN.UTF-8", eng::kLanguageChinese},
      {"ZH-Hans", eng::kLanguageChinese}, {"en_US", eng::kLanguageEnglish},
      {"ja_JP", eng::kLanguageJapanese}, {"C.UTF-8", eng::kLanguageEnglish},
      {"POSIX", eng::kLanguageEnglish},  {"", eng::kLanguageEnglish},
      {"xx", eng::kLanguageEnglish},     {nullptr, eng::kLanguageEnglish},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::Application::languageOf(c.text), c.language) << (c.text ? c.text : "null");
}

TEST(Application, SettingWinsOverTheEnvironmentsLocale) {
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "zh_TW.UTF-8");
  config::ClientSettings::unset(config::kDeviceLanguage);
  eng::Application* app = eng::Application::sharedApplication();
  EXPECT_EQ(app->getCurrentLanguage(), eng::kLanguageChinese);
  {
    ScopedEnv first("LC_ALL", "de_DE");  // LC_ALL comes before LANG
    EXPECT_EQ(app->getCurrentLanguage(), eng::kLanguageGerman);
  }
  config::ClientSettings::set(config::kDeviceLanguage, "en");
  EXPECT_EQ(app->getCurrentLanguage(), eng::kLanguageEnglish);
  config::ClientSettings::unset(config::kDeviceLanguage);
}

TEST(Application, TheHostsApplicationIsTheSharedOneWhileItLives) {
  eng::Application* builtIn = eng::Application::sharedApplication();
  {
    eng::Application hosts;
    EXPECT_EQ(eng::Application::sharedApplication(), &hosts);
  }
  EXPECT_EQ(eng::Application::sharedApplication(), builtIn);
}

}  // namespace
