/*
 * Keeps track of the shared application, answers the device language, and starts the game or
 * drives its frames. The first application constructed is the shared one until it is destroyed,
 * and a built-in one stands in while there is none. There are two ways to start: nativeInit gives
 * the director its view, creates the application and launches it, leaving the frames to the host,
 * whereas runLoop launches and then calls the director's main loop itself.
 */
#include "engine/Application.h"
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"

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

std::atomic<Application::LanguageSource> g_languageSource{nullptr};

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
  // The constructor claims g_shared, so the lambda clears it again; otherwise a host application
  // constructed later could not become the shared one. This object is made once and never deleted.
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

void Application::setLanguageSource(LanguageSource source) { g_languageSource = source; }

LanguageType Application::getCurrentLanguage() const {
  std::string code;
  // A source that answers false hands over to the locale. One that answers true with an empty code
  // settles on English without asking the locale.
  if (LanguageSource source = g_languageSource.load(); source && source(code)) return languageOf(code.c_str());
  return languageOf(environmentLocale());
}

LanguageType Application::languageOf(const char* code) {
  if (!code) return kLanguageEnglish;
  std::string language;
  // Takes the leading letters in lower case, so "pt-BR" becomes "pt". The whole run must equal a
  // table code: "C" becomes "c", matches nothing and ends as English. The casts matter because the
  // character functions are undefined for negative values.
  for (const char* p = code; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  for (const LanguageCode& entry : kLanguageCodes) {
    if (language == entry.code) return entry.language;
  }
  return kLanguageEnglish;
}

void Application::setAnimationInterval(double seconds) {
  // A zero, negative or NaN interval would make the loop spin.
  if (!(seconds > 0)) return;
  Director::shared()->setAnimationInterval(seconds);
}

double Application::getAnimationInterval() const { return Director::shared()->getAnimationInterval(); }

bool Application::run() { return didFinishLaunching(); }

unsigned Application::runLoop(unsigned maxFrames) {
  // Cleared before the launch, so a stop() called by the launch handler still counts and no frame
  // is run.
  m_stopRequested = false;
  if (!run()) return 0;
  Director* director = Director::shared();
  using Clock = std::chrono::steady_clock;
  Clock::time_point next = Clock::now();
  unsigned frames = 0;
  while (!m_stopRequested && (maxFrames == 0 || frames < maxFrames)) {
    director->mainLoop();
    ++frames;
    // The director's end releases every scene: nothing is left to run.
    if (director->getSceneCount() == 0 && !director->getRunningScene()) break;
    // Counts on from the last due time, not from now, so small oversleeps do not add up. At 16 ms,
    // a frame that took 5 ms sleeps about 11. The interval is read each time, so a change applies
    // from the next wait.
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(getAnimationInterval()));
    Clock::time_point now = Clock::now();
    if (next < now) next = now;  // a slow frame does not make the next ones rush
    std::this_thread::sleep_until(next);
  }
  return frames;
}

Application* nativeInit(int width, int height, Application* (*create)()) {
  Director* director = Director::shared();
  // The director's view marks that a start has happened. A null create returns before the view is
  // set, so a later call can still start the game.
  if (director->getOpenGLView() || !create) return nullptr;
  GLView* view = GLView::shared();
  view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
  director->setOpenGLView(view);
  eng::logDebug("native init: surface %d x %d", width, height);
  Application* app = create();
  if (app) app->run();
  return app;
}

}  // namespace eng
