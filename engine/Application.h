// The application object: the one place the game asks about the device it runs on. Here it
// answers the device language, taken from the client setting "DeviceLanguage" (a language code
// such as "zh" or "en", or a locale such as "zh_CN.UTF-8") and otherwise from the environment's
// locale (LC_ALL, LC_MESSAGES, LANG), English when none names a known language.
//
// The game derives its application from this class and answers the launch, background and
// foreground handlers. The host's renderer starts it through nativeInit once its surface
// exists (on Linux: the headless context) and then drives frames; the desktop host and the
// tests may instead let runLoop drive the director's main loop at the animation interval.
#pragma once
#include <string>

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

enum TargetPlatform {
  kTargetWindows = 0,
  kTargetLinux,
  kTargetMacOS,
  kTargetAndroid,
  kTargetIphone,
  kTargetIpad,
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

  // The host's language setting ("zh", "en" or a locale name), asked before the locale; the
  // library installs its setting when it loads. Null: the locale alone.
  using LanguageSource = bool (*)(std::string& code);
  static void setLanguageSource(LanguageSource source);

  // Read on every call: the setting and the locale do not change during a run.
  LanguageType getCurrentLanguage() const;

  // The language of a code or locale name; English for anything unknown or empty.
  static LanguageType languageOf(const char* code);

  // The game's handlers. Launching sets up the first scene; false means the game cannot start.
  virtual bool didFinishLaunching() { return true; }
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}

  // The platform the game is built for: Android (the library's target) unless the desktop
  // host or a test says otherwise.
  TargetPlatform getTargetPlatform() const { return m_platform; }
  void setTargetPlatform(TargetPlatform platform) { m_platform = platform; }
  // Seconds between frames; also the director's.
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const;

  // Runs the launch handler; frames are then the host's to drive. False when it refused.
  bool run();
  // run(), then the director's main loop at the animation interval until stop(), the
  // director's end, or (when not 0) maxFrames frames. The frames drawn.
  unsigned runLoop(unsigned maxFrames = 0);
  void stop() { m_stopRequested = true; }
  // The host's lifecycle calls.
  void enterBackground() { didEnterBackground(); }
  void enterForeground() { willEnterForeground(); }

private:
  TargetPlatform m_platform = kTargetAndroid;
  bool m_stopRequested = false;
};

// The host renderer's surface-created entry. The first call sizes the shared view to the
// surface (pixels), makes it the director's view, creates the application with `create` and
// runs its launch handler; it answers the application. A later call (the surface made again
// after the GL context was lost) starts nothing and answers null.
Application* nativeInit(int width, int height, Application* (*create)());

}  // namespace eng
