/*
 * Runs a screen's life on the stage and shares its resources with other screens. A screen lists a
 * resource once and takes a counted load at that moment; leaving the stage gives the load back and
 * entering again retakes it. The helper turns those loads into reference counts, so the caches are
 * touched only by the first load and the last release. Script functions are plain integer ids, 0
 * for none, and the screen owns the ids it was given: it hands each back to the engine when it is
 * replaced or the screen is destroyed.
 */
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/GameScheme/GameSchemeLoader.h"
#include "androidhost/HostCalls.h"
#include "engine/Array.h"
#include "engine/Factory.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "engine/Animation.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"

namespace {

eng::ScriptEngineInterface* scriptEngine() { return eng::ScriptEngineManager::shared()->getScriptEngine(); }

// Does nothing for 0 or when there is no script engine, so callers pass their handler without
// testing it.
void runScript(int handler) {
  if (!handler) return;
  if (eng::ScriptEngineInterface* engine = scriptEngine()) engine->executeFunction(handler);
}

// Tells the engine that the id is no longer needed. 0 is skipped, which lets callers hand over a
// slot that was never filled.
void giveBack(int handler) {
  if (!handler) return;
  if (eng::ScriptEngineInterface* engine = scriptEngine()) engine->removeScriptHandler(handler);
}

GameSchemeHelper::CacheHook g_cacheHook = &GameSchemeHelper::defaultCacheHook;

}  // namespace

// ---- GameSchemeHelper

GameSchemeHelper* GameSchemeHelper::shread() {
  // Never deleted, so a screen destroyed late can still give its resources back through it.
  static GameSchemeHelper* instance = new GameSchemeHelper();
  return instance;
}

GameSchemeHelper::GameSchemeHelper() : m_items(new eng::Array()) {}

// A null hook puts the default one back.
void GameSchemeHelper::setCacheHook(CacheHook hook) { g_cacheHook = hook ? hook : &defaultCacheHook; }

void GameSchemeHelper::defaultCacheHook(ResourceItemType type, const std::string& path, bool load) {
  // Textures stay in the texture cache once loaded. A listed sheet is held against the
  // director's purge while any screen lists it.
  eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
  switch (type) {
    case ResourceItem_Texture:
      if (load) eng::TextureCache::shared()->addImage(path, false);
      break;
    case ResourceItem_SpriteFrame:
      if (load) {
        // The sheet is held before its frames are added, and on unloading the hold is dropped
        // before they are removed.
        frames->holdSheet(path);
        frames->addSpriteFramesWithPel(path.c_str(), false);
      } else {
        frames->releaseSheet(path);
        frames->removeSpriteFramesFromXml(path.c_str());
      }
      break;
    case ResourceItem_Animation:
      if (load) eng::AnimationCache::shared()->addAnimationsWithPel(path.c_str());
      else eng::AnimationCache::shared()->removeAnimationsFromXml(path.c_str());
      break;
  }
}

// Path and type together are the key: one path listed as a texture and as a sprite frame sheet
// makes two items. A null path gives -1, so loadCount and RemoveResource need no test of their
// own.
int GameSchemeHelper::find(const char* path, ResourceItemType type) const {
  if (!path) return -1;
  for (unsigned i = 0; i < m_items->count(); ++i) {
    auto* item = static_cast<UsedResourceItem*>(m_items->objectAtIndex(i));
    if (item->type == type && item->name == path) return static_cast<int>(i);
  }
  return -1;
}

unsigned GameSchemeHelper::loadCount(const char* path, ResourceItemType type) const {
  const int at = find(path, type);
  // The array's own reference is taken off: two outstanding loads show as a count of 3 and give 2
  // here.
  return at < 0 ? 0 : m_items->objectAtIndex(static_cast<unsigned>(at))->retainCount() - 1;
}

void GameSchemeHelper::LoadResource(const char* path, ResourceItemType type) {
  if (!path) return;
  const int at = find(path, type);
  if (at >= 0) {
    m_items->objectAtIndex(static_cast<unsigned>(at))->retain();
    return;
  }
  // The reference from new is kept on purpose as the first load, and the array adds one more. One
  // load therefore means a count of 2, and each later load adds 1.
  auto* item = new UsedResourceItem(type, path);
  m_items->addObject(item);
  g_cacheHook(type, item->name, true);
}

void GameSchemeHelper::RemoveResource(const char* path, ResourceItemType type) {
  const int at = find(path, type);
  if (at < 0) return;
  eng::Object* item = m_items->objectAtIndex(static_cast<unsigned>(at));
  // With two loads the count is 3, so the first removal only lowers it to 2. The next one finds 2,
  // drops the load's reference and lets the array destroy the item.
  if (item->retainCount() > 2) {
    item->release();
    return;
  }
  // Copied before the item goes, because the hook runs afterwards and path may point into the
  // item's own name.
  const std::string name = path;
  item->release();
  m_items->removeObjectAtIndex(static_cast<unsigned>(at));
  g_cacheHook(type, name, false);
}

// ---- CGameScheme

CGameScheme* CGameScheme::createScheme(const char* path) {
  CGameScheme* scheme = CGameSchemeLoader::loadScheme(path, nullptr);
  if (scheme) scheme->setKeypadEnabled(true);
  return scheme;
}

CGameScheme* CGameScheme::createScheme(const char* path, int enterHandler, int closeHandler) {
  CGameScheme* scheme = createScheme(path);
  if (!scheme) return nullptr;
  scheme->setEnterHandle(enterHandler);
  scheme->setCloseHandle(closeHandler);
  return scheme;
}

// The node becomes a child but is not entered as a named element, so getElement finds nothing here
// until addElement is called.
CGameScheme* CGameScheme::createSchemeWhitNode(eng::Node* node, const char* name) {
  if (!node) return nullptr;
  CGameScheme* scheme = eng::createWith<CGameScheme>();
  if (!scheme) return nullptr;
  scheme->setName(name);
  scheme->addChild(node);
  scheme->setContentSize(ScreenHelper::viewSize());
  scheme->setKeypadEnabled(true);
  return scheme;
}

CGameScheme* CGameScheme::createSchemeWhitNode(eng::Node* node, const char* name, int enterHandler,
                                               int closeHandler) {
  CGameScheme* scheme = createSchemeWhitNode(node, name);
  if (!scheme) return nullptr;
  scheme->setEnterHandle(enterHandler);
  scheme->setCloseHandle(closeHandler);
  return scheme;
}

CGameScheme::CGameScheme() {}

CGameScheme::~CGameScheme() {
  // Does nothing if onExit has already given everything back. The handlers below are handed back
  // without being run, so destroying a screen does not call its close function.
  releaseResources();
  m_elements.clear();
  giveBack(m_enterHandle);
  giveBack(m_closeHandle);
  m_enterHandle = m_closeHandle = 0;
  for (const auto& method : m_scriptMethods) giveBack(method.second);
  m_scriptMethods.clear();
}

// The second argument is the set of show actions: 0 means the window appears without any.
bool CGameScheme::init() { return CZorWindow::init(Window_Normal, 0, eng::Point(), eng::Point(), 1.0f); }

void CGameScheme::LoadResource(const char* path, int type) {
  if (!path) return;
  // Tested before the cast, so no value outside the enum gets into m_resources or the helper.
  if (type < ResourceItem_Texture || type > ResourceItem_Animation) {
    Dov::XLogError("screen %s: resource %s of unknown type %d not loaded", m_name.c_str(), path, type);
    return;
  }
  // Both lists grow together to keep their indexes in step. A path listed twice gets two entries,
  // each with its own load and its own release.
  m_resources.push_back(ResourceItem{path, static_cast<ResourceItemType>(type)});
  m_held.push_back(true);
  GameSchemeHelper::shread()->LoadResource(path, static_cast<ResourceItemType>(type));
}

void CGameScheme::acquireResources() {
  for (size_t i = 0; i < m_resources.size(); ++i) {
    // On the first entry every resource is still held from LoadResource, so nothing is counted
    // twice; after an exit they are all taken again.
    if (m_held[i]) continue;
    m_held[i] = true;
    GameSchemeHelper::shread()->LoadResource(m_resources[i].name.c_str(), m_resources[i].type);
  }
}

void CGameScheme::releaseResources() {
  for (size_t i = 0; i < m_resources.size(); ++i) {
    if (!m_held[i]) continue;
    // Clearing the mark makes a second call skip the entry, as when onExit is followed by the
    // destructor.
    m_held[i] = false;
    GameSchemeHelper::shread()->RemoveResource(m_resources[i].name.c_str(), m_resources[i].type);
  }
}

void CGameScheme::addElement(const char* name, eng::Node* node) {
  if (!name) return;
  m_elements.emplace(name, eng::WeakRef<eng::Node>(node));  // keeps an existing entry
}

// Null has three causes: a null name, a name never entered, or a node that is gone or was entered
// as null.
eng::Node* CGameScheme::getElement(const char* name) const {
  if (!name) return nullptr;
  auto it = m_elements.find(name);
  return it == m_elements.end() ? nullptr : it->second.get();
}

void CGameScheme::setEnterHandle(int handler) {
  // Giving back the current id when it is set again would invalidate the very handler the screen
  // keeps.
  if (!handler || handler == m_enterHandle) return;
  giveBack(m_enterHandle);
  m_enterHandle = handler;
}

void CGameScheme::setCloseHandle(int handler) {
  if (!handler || handler == m_closeHandle) return;
  giveBack(m_closeHandle);
  m_closeHandle = handler;
}

void CGameScheme::RegisterScriptMethod(const char* name, int handler) {
  if (!name) return;
  // A new name starts with 0, which giveBack skips. Registering 0 later clears the name:
  // getScriptMethod then answers as if it had never been entered.
  int& slot = m_scriptMethods[name];
  if (slot != handler) giveBack(slot);  // a replaced id would otherwise never be given back
  slot = handler;
  Dov::XLog("Android-CGameScheme RegisterScriptMethod!   m_strName=%s, lpstrMethod=%s", m_name.c_str(), name);
}

int CGameScheme::getScriptMethod(const char* name) const {
  if (!name) return 0;
  auto it = m_scriptMethods.find(name);
  return it == m_scriptMethods.end() ? 0 : it->second;
}

void CGameScheme::keyBackClicked() {
  Dov::XLog("Android-CGameScheme KeyBackClicked!   m_strName=%s", m_name.c_str());
  const int handler = getScriptMethod("OnKeyBackClicked");
  if (!handler) {
    Dov::XLog("keybackFun not exist..............");
    return;
  }
  // The script may take this screen off the stage and drop its last reference; the hold keeps it
  // alive until the call has returned.
  eng::Retained hold(this);
  runScript(handler);
}

void CGameScheme::willExitApp() {
  Dov::XLog("Android-CGameScheme willExitApp!");
  willExitZorApp();
}

void CGameScheme::onEnter() {
  CZorWindow::onEnter();
  // Resources are back before the enter function runs, so the script can use them.
  acquireResources();
  eng::Retained hold(this);
  runScript(m_enterHandle);
}

void CGameScheme::onExit() {
  CZorWindow::onExit();
  eng::Retained hold(this);
  // The close function runs after the release and cannot count on this screen's sheets and
  // animations, unless another screen still holds them.
  releaseResources();
  runScript(m_closeHandle);
}
