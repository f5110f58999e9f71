// The application object: the one place the game asks about the device it runs on. Here it
// answers the device language, taken from the client setting "DeviceLanguage" (a language code
// such as "zh" or "en", or a locale such as "zh_CN.UTF-8") and otherwise from the environment's
// locale (LC_ALL, LC_MESSAGES, LANG), English when none names a known language.
#pragma once

namespace eng {

enum LanguageType {
  kLanguageEnglish = 0,
  kLanguageChinese,
  kLanguageFrench,
  kLanguageItalian,
  kLanguageGerman,
  kLanguageSpanish,
  kLanguageRussian,
  kLanguageKorean,
  kLanguageJapanese,
  kLanguagePortuguese,
};

class Application {
public:
  // The application the host created, or a built-in one while there is none.
  static Application* sharedApplication();

  // An application made by the host becomes the shared one while it lives.
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Read on every call: the setting and the locale do not change during a run.
  LanguageType getCurrentLanguage() const;

  // The language of a code or locale name; English for anything unknown or empty.
  static LanguageType languageOf(const char* code);
};

}  // namespace eng
