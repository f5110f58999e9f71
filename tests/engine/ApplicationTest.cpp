// The device language (the client setting first, then the environment's locale), the
// lifecycle handlers, the run loop and the host's surface-created path.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include "config/ClientSettings.h"
#include "fixtures/EngineFixture.h"
#include "engine/Application.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/RenderContext.h"
#include "engine/Scene.h"

namespace {

// Sets one environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    // Copied into a string at once, since the pointer from getenv may no longer be valid after
    // setenv or unsetenv.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1); else unsetenv(m_name);
  }

private:
  // Only the pointer is kept, so the name has to outlive this object; the tests pass literals.
  const char* m_name;
  // Empty when the variable did not exist, which differs from one set to an empty text: the first
  // is unset again, the second is written back.
  std::optional<std::string> m_old;
};

TEST(Application, LanguageCodesAndLocaleNames) {
  // The language part counts, in either case and with "_" or "-" after it. Unknown codes, the C
  // and POSIX locales and null fall back to English.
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
  // LC_ALL and LC_MESSAGES are taken away because they would win over LANG, whatever the machine
  // running the test has set.
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "zh_TW.UTF-8");
  config::ClientSettings::unset(config::kDeviceLanguage);
  eng::Application* app = eng::Application::sharedApplication();
  EXPECT_EQ(app->getCurrentLanguage(), eng::kLanguageChinese);
  {
    ScopedEnv first("LC_ALL", "de_DE");  // LC_ALL comes before LANG
    EXPECT_EQ(app->getCurrentLanguage(), eng::kLanguageGerman);
  }
  // LANG still says Chinese here, so English can come only from the setting.
  config::ClientSettings::set(config::kDeviceLanguage, "en");
  EXPECT_EQ(app->getCurrentLanguage(), eng::kLanguageEnglish);
  // Settings are not tied to this test's scope, so the value is removed for the tests that follow.
  config::ClientSettings::unset(config::kDeviceLanguage);
}

TEST(Application, TheHostsApplicationIsTheSharedOneWhileItLives) {
  eng::Application* builtIn = eng::Application::sharedApplication();
  {
    // Constructing an Application makes it the shared one; its destructor gives the place back to
    // the built-in one.
    eng::Application hosts;
    EXPECT_EQ(eng::Application::sharedApplication(), &hosts);
  }
  EXPECT_EQ(eng::Application::sharedApplication(), builtIn);
}

}  // namespace

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

struct GameLike : Application {
  Lines* journal;
  // False makes didFinishLaunching refuse the start: no scene is run, and runLoop returns without
  // a frame.
  bool launchOk = true;
  explicit GameLike(Lines* j) : journal(j) {}
  bool didFinishLaunching() override {
    journal->push_back("launch " + std::to_string(static_cast<int>(GLView::shared()->getFrameSize().width)));
    if (launchOk) Director::shared()->runWithScene(Scene::create());
    return launchOk;
  }
  void didEnterBackground() override { journal->push_back("background"); }
  void willEnterForeground() override { journal->push_back("foreground"); }
};

// nativeInit takes a plain function that cannot carry the journal, so makeGame finds it here. It
// is set only between SetUp and TearDown.
Lines* g_journal = nullptr;
Application* makeGame() { return new GameLike(g_journal); }

class AppLoopTest : public enginetest::EngineTest {
protected:
  Lines journal;
  void SetUp() override {
    EngineTest::SetUp();
    g_journal = &journal;
  }
  void TearDown() override {
    // The director and the view outlast each test, so the interval and view that a test changed
    // are put back before the base class tears down the stage.
    director()->setAnimationInterval(1.0 / 60);
    director()->setOpenGLView(GLView::shared());
    EngineTest::TearDown();
    g_journal = nullptr;
  }
};

TEST_F(AppLoopTest, TheLoopDrivesFramesAtTheInterval) {
  GameLike app(&journal);
  app.setAnimationInterval(0.01);
  app.setAnimationInterval(0);  // refused: the loop would spin
  app.setAnimationInterval(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(app.getAnimationInterval(), 0.01);
  // The director's frame count runs on from earlier tests, so only the difference is compared.
  unsigned before = director()->getTotalFrames();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(app.runLoop(10), 10u);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(director()->getTotalFrames(), before + 10);
  // Nine waits make 0.09 s; the lower bound leaves a little room for timer inaccuracy.
  EXPECT_GE(seconds, 0.085);  // nine waits of 10 ms between ten frames
  EXPECT_EQ(journal, (Lines{"launch 480"}));
}

TEST_F(AppLoopTest, TheLoopEndsWithTheDirectorOrARefusedLaunch) {
  GameLike app(&journal);
  app.setAnimationInterval(0.001);
  // A schedule that ends the director after a few frames.
  struct Ender : Object {
    int frames = 0;
    void update(float) override {
      if (++frames == 3) Director::shared()->end();
    }
  } ender;
  director()->getScheduler()->scheduleUpdateForTarget(&ender, 0, false);
  // The third update asks for the end and the fourth frame carries it out, so four frames are
  // counted.
  EXPECT_EQ(app.runLoop(), 4u);  // the end takes effect at the next frame
  // The target lives on this function's stack and must be out of the scheduler before it goes.
  director()->getScheduler()->unscheduleUpdateForTarget(&ender);
  app.launchOk = false;
  EXPECT_EQ(app.runLoop(5), 0u);
}

TEST_F(AppLoopTest, NativeInitStartsTheApplicationOnceAndLifecycleCallsReachIt) {
  // Without a view the director counts as not started, so nativeInit creates the application; with
  // the view in place the second call returns null.
  director()->setOpenGLView(nullptr);
  Application* app = nativeInit(800, 600, makeGame);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(director()->getOpenGLView(), GLView::shared());
  EXPECT_EQ(GLView::shared()->getFrameSize(), Size(800, 600));
  EXPECT_EQ(Application::sharedApplication(), app);
  // The surface made again after the context was lost: nothing starts twice.
  EXPECT_EQ(nativeInit(800, 600, makeGame), nullptr);
  app->enterBackground();
  app->enterForeground();
  // "launch 800" shows that the frame size was set before the application was launched, and the
  // single launch line that the second nativeInit started nothing.
  EXPECT_EQ(journal, (Lines{"launch 800", "background", "foreground"}));
  EXPECT_EQ(app->getTargetPlatform(), kTargetAndroid);
  // nativeInit leaves the application to the caller, so the test deletes it.
  delete app;
  GLView::shared()->setFrameSize(480, 320);
}

// A game whose first scene is one colour.
struct Painter : Application {
  bool didFinishLaunching() override {
    // The surface is only 32 x 24; ExactFit stretches the 480 x 320 design over all of it, so the
    // layer covers every pixel.
    GLView::shared()->setDesignResolutionSize(480, 320, ResolutionPolicy::ExactFit);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 200, 100, 255)));
    Director::shared()->runWithScene(scene);
    return true;
  }
};
Application* makePainter() { return new Painter; }

TEST_F(AppLoopTest, OnLinuxTheLoopRendersIntoTheHeadlessContext) {
  // The offscreen context has to exist before the loop draws, and stay alive until its pixels are
  // read.
  auto context = RenderContext::createOffscreen(32, 24);
  ASSERT_NE(context, nullptr);
  director()->setOpenGLView(nullptr);
  Application* app = nativeInit(32, 24, makePainter);
  ASSERT_NE(app, nullptr);
  app->setAnimationInterval(0.001);
  EXPECT_EQ(app->runLoop(2), 2u);
  std::vector<uint8_t> pixels = context->readPixels();
  // Four bytes per pixel: row 12, column 16 is pixel 400, so byte 1600. The middle is the same
  // colour whichever way up the rows are stored.
  size_t centre = (12 * 32 + 16) * 4;
  EXPECT_EQ(pixels[centre], 0);
  EXPECT_EQ(pixels[centre + 1], 200);
  EXPECT_EQ(pixels[centre + 2], 100);
  delete app;
  GLView::shared()->setFrameSize(480, 320);
}

}  // namespace
