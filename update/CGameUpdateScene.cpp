/*
 * Builds the update screen, starts the updater and turns its callbacks into status text, bar
 * length and light position. create() runs init(), which installs a bundle without the download
 * overlay, loads the artwork and leaves the bar and status line hidden. Startup() then makes the
 * updater and shows both; from there the callbacks work through setStatus() and
 * updateProgressBar(). OnFinish() only raises a flag in the owner, which opens the game bundle
 * later, outside the updater's callback. The destructor cuts the links to the updater and the
 * owner.
 */
#include "update/CGameUpdateScene.h"
#include <cstdio>
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/LabelSystemFont.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"
#include "update/GameUpdate.h"
#if __has_include("GameUI/ProgressBar.h")
#include "GameUI/ProgressBar.h"
// Without this header CProgressBar is only a declared name, so the code that uses its methods is
// left out and m_bar stays null.
#define ZOR_HAS_PROGRESS_BAR 1
#endif

namespace {
// Written and read on the main thread only.
char s_speedText[1024];
char s_progressText[1024];
char s_resultText[1024];

const char* const kSheet = "SpriteFrame/Update.sp";
const char* const kLogo = "Texture/LoadingResouce.png";
const char* const kLightSet = "animation/guianim/progresslight.anik";

// Where the light rides in the bar's own coordinates: the bar is 526 points wide.
float lightX(float percent) { return percent / 100 * 526 - 263 + 10; }
}  // namespace

// The B and KB forms cut the fraction off, the M form keeps one decimal: 2047 gives "1 KB/S",
// 1572864 gives "1.5 M/S".
const char* GetSpeedText(double v) {
  if (v < 1024) std::snprintf(s_speedText, sizeof s_speedText, "%d B/S", static_cast<int>(v));
  else if (v < 1048576) std::snprintf(s_speedText, sizeof s_speedText, "%d KB/S", static_cast<int>(v / 1024));
  else std::snprintf(s_speedText, sizeof s_speedText, "%0.1f M/S", static_cast<float>(v / 1048576));
  return s_speedText;
}

// A scene whose init() fails is deleted here, which also runs the destructor, so that one must
// cope with a half-built scene. On success the caller gets an autoreleased pointer, not a
// reference of its own.
CGameUpdateScene* CGameUpdateScene::create(GameUpdate* owner) {
  CGameUpdateScene* scene = new CGameUpdateScene(owner);
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

CGameUpdateScene::~CGameUpdateScene() {
  if (m_updater) {
    // Cleared before the release: if something else still holds the updater, it must not report to
    // a deleted scene.
    m_updater->setDelegate(nullptr);
    m_updater->release();
  }
  if (m_owner) m_owner->sceneGone(this);
  eng::Director::shared()->purgeCachedData();
}

bool CGameUpdateScene::init() {
  if (!eng::Scene::init()) return false;
  ResourcesManagerBundle* bundle = ResourcesManagerBundle::create(false);
  if (!bundle) {
    Dov::XLogError("update screen: the resource bundle cannot be opened");
    return false;
  }
  // Comes before the artwork is loaded, because the sheet, logo and bar frames are looked up
  // through the installed manager.
  ResourcesManager::SetResourcesManager(bundle);
  eng::SpriteFrameCache::shared()->addSpriteFramesWithPel(kSheet, false);

  // The logo is optional: without its texture m_logo stays null and the screen still opens.
  if (eng::Texture2D* logo = eng::TextureCache::shared()->addImage(kLogo, false)) {
    m_logo = eng::Sprite::createWithTexture(logo);
    m_logo->setPosition(ScreenHelper::GetPoint(ScreenHelper::OrientateCenter, eng::Point(0, 50)));
    addChild(m_logo);
  }

  m_status = eng::LabelSystemFont::create("校验文件", "Arial", 20);
  m_status->setPosition(ScreenHelper::GetPoint(ScreenHelper::OrientateCenter, eng::Point(0, -100)));
  addChild(m_status);

  // Made before the bar because it becomes the bar's child, and because updateProgressBar() uses
  // it without a null check.
  m_light = eng::Sprite::create();
#ifdef ZOR_HAS_PROGRESS_BAR
  m_bar = CProgressBar::create("Update/Progress_Line.png", "Update/Progress_Bar.png", true);
  if (m_bar) {
    m_bar->setMidpoint(eng::Point(0, 0));
    m_bar->setBarChangeRate(eng::Point(1, 0));
    m_bar->setPosition(ScreenHelper::GetPoint(ScreenHelper::OrientateCenter, eng::Point(0, -150)));
    addChild(m_bar);
    // As a child of the bar the light moves in the bar's coordinates and is hidden and shown with
    // it.
    m_bar->addChild(m_light);
    m_bar->setType(1);
  }
#endif
  if (!m_bar) addChild(m_light);  // the bar's frames are not in the bundle: the light alone
  eng::AnimationCache::shared()->addAnimationsWithPel(kLightSet);
  if (eng::Animate* light = eng::Animate::create(eng::AnimationCache::shared()->animationByName("ProgressLight")))
    m_light->runAction(light);
  updateProgressBar(0);
  // Nothing is being updated yet; Startup() shows the bar and the status line again.
  if (eng::Node* bar = getProgressBar()) bar->setVisible(false);
  m_status->setVisible(false);
  return true;
}

void CGameUpdateScene::onExit() {
  eng::Scene::onExit();
  // Loading happens in init(), not on entering, so a scene that has left the stage does not get
  // these back by entering again.
  eng::SpriteFrameCache::shared()->removeSpriteFramesFromXml(kSheet);
  eng::AnimationCache::shared()->removeAnimationsFromXml(kLightSet);
}

eng::Node* CGameUpdateScene::getProgressBar() const {
#ifdef ZOR_HAS_PROGRESS_BAR
  return m_bar;
#else
  // A pointer to a type that is only declared cannot be converted to eng::Node*, so this build
  // returns null and callers test for it.
  return nullptr;
#endif
}

void CGameUpdateScene::Startup() {
  if (m_updater) return;  // a repeated SDK-ready answer starts nothing twice
  m_updater = new BundleUpdate(GameUpdate::GetUpdateUrl().c_str());
  // Set before the updater starts, so that reports made during its Startup() already reach this
  // scene.
  m_updater->setDelegate(this);
  m_updater->Startup();
  if (eng::Node* bar = getProgressBar()) bar->setVisible(true);
  m_status->setVisible(true);
}

void CGameUpdateScene::updateProgressBar(float percent) {
#ifdef ZOR_HAS_PROGRESS_BAR
  if (m_bar) m_bar->setPercentage(percent);
#endif
  // The light follows the filled end of the bar: 0 percent gives x = -253, 50 gives 10 and 100
  // gives 273.
  m_light->setPosition(eng::Point(lightX(percent), 0));
}

// Needs the label, so it may be called only after init() has created it.
void CGameUpdateScene::setStatus(const char* text) {
  Dov::XLog("update screen: %s", text);
  m_status->setString(text);
}

void CGameUpdateScene::OnCheckIndexBegin() { setStatus("开始检查游戏资源索引"); }

void CGameUpdateScene::OnCheckIndexResult(unsigned char result) {
  // Only the three failures have a text; other results leave the status line as it is.
  switch (result) {
    case UpdateResult_NetworkError:
      setStatus("下载文件索引失败！网络错误！");
      break;
    case UpdateResult_CreateFileError:
      setStatus("下载文件索引失败！创建IO错误！");
      break;
    case UpdateResult_BadIndex:
      setStatus("解析网络索引失败！文件格式错误！");
      break;
    default:
      break;
  }
}

void CGameUpdateScene::OnUpdateBegin() { setStatus("游戏更新中..."); }

void CGameUpdateScene::OnUpdateResult(unsigned long long key, unsigned char result) {
  const char* format = result == UpdateResult_NetworkError      ? "下载文件[%llu]失败！网络错误！"
                       : result == UpdateResult_CreateFileError ? "下载文件[%llu]失败！创建IO错误！"
                                                                : nullptr;
  // Results other than these two failures leave the current text, usually the progress line, in
  // place.
  if (!format) return;
  std::snprintf(s_resultText, sizeof s_resultText, format, key);
  setStatus(s_resultText);
}

void CGameUpdateScene::onProgress(unsigned int percent, int speed) {
  // GetSpeedText() writes to a buffer of its own, so source and target do not overlap here. With
  // percent 42 and speed 2048 the line shows "2 KB/S" and "42 %".
  std::snprintf(s_progressText, sizeof s_progressText, "游戏资源更新中                 当前速度:%s 当前进度:%d %%",
                GetSpeedText(speed), static_cast<int>(percent));
  setStatus(s_progressText);
  updateProgressBar(static_cast<float>(percent));
}

void CGameUpdateScene::OnFinish() {
  setStatus("游戏资源更新完成，进入游戏中");
  updateProgressBar(100);
  if (m_owner) m_owner->enterGame();
}
