// A screen: the window at the root of one screen description's node tree. It knows its name
// and its named elements (weak links into its own tree: a script may remove any of them),
// holds the textures, sheets and animation sets it asked for while it is on the stage
// (counted across screens by GameSchemeHelper), and runs the script functions of entering,
// leaving and the back key.
//
// Each acquisition of a resource is released exactly once: leaving the stage gives back what
// the screen holds, coming back takes it again, and a screen destroyed while it still holds
// its resources (built but never shown) gives them back then.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "GameUI/ZorWindow.h"
#include "engine/WeakRef.h"

namespace eng {
class Array;
}

enum ResourceItemType {
  ResourceItem_Texture = 0,
  ResourceItem_SpriteFrame = 1,
  ResourceItem_Animation = 2,
};

struct ResourceItem {
  std::string name;
  ResourceItemType type = ResourceItem_Texture;
};

// One counted resource: its reference count is the number of outstanding loads plus one.
class UsedResourceItem : public eng::Object {
public:
  UsedResourceItem(ResourceItemType type, const std::string& name) : type(type), name(name) {}
  const ResourceItemType type;
  const std::string name;
};

class GameSchemeHelper {
public:
  static GameSchemeHelper* shread();

  // The first load of (path, type) loads it; later ones only count.
  void LoadResource(const char* path, ResourceItemType type);
  // The last release of (path, type) unloads it; unknown pairs are ignored.
  void RemoveResource(const char* path, ResourceItemType type);

  // Outstanding loads of (path, type); 0 when none.
  unsigned loadCount(const char* path, ResourceItemType type) const;

  // What loading and unloading does to the caches; tests replace it to watch.
  using CacheHook = void (*)(ResourceItemType type, const std::string& path, bool load);
  static void setCacheHook(CacheHook hook);
  static void defaultCacheHook(ResourceItemType type, const std::string& path, bool load);

private:
  GameSchemeHelper();
  int find(const char* path, ResourceItemType type) const;
  eng::Array* m_items;
};

class CGameScheme : public CZorWindow {
public:
  // A screen from its description (see CGameSchemeLoader), back key on; null when it fails.
  static CGameScheme* createScheme(const char* path);
  static CGameScheme* createScheme(const char* path, int enterHandler, int closeHandler);
  // A screen without description around an existing node, as large as the visible area.
  static CGameScheme* createSchemeWhitNode(eng::Node* node, const char* name);
  static CGameScheme* createSchemeWhitNode(eng::Node* node, const char* name, int enterHandler, int closeHandler);

  CGameScheme();
  ~CGameScheme() override;
  bool init() override;

  const char* getName() const { return m_name.c_str(); }
  void setName(const char* name) { m_name = name ? name : ""; }
  CGameScheme* getOwner() { return this; }

  // A type outside ResourceItemType is ignored (logged).
  void LoadResource(const char* path, int type);
  const std::vector<ResourceItem>& getResources() const { return m_resources; }

  // The first node entered under a name wins; a null node still blocks the name.
  void addElement(const char* name, eng::Node* node);
  // Null once the node entered under the name has been destroyed.
  eng::Node* getElement(const char* name) const;

  // 0 or the current handler changes nothing; the replaced handler is given back.
  void setEnterHandle(int handler);
  void setCloseHandle(int handler);
  int getEnterHandle() const { return m_enterHandle; }
  int getCloseHandle() const { return m_closeHandle; }
  // Replaces (and gives back) an earlier handler of the name.
  void RegisterScriptMethod(const char* name, int handler);
  int getScriptMethod(const char* name) const;

  void keyBackClicked() override;
  void willExitApp();

  void onEnter() override;
  void onExit() override;

private:
  void acquireResources();
  void releaseResources();

  std::string m_name;
  std::vector<ResourceItem> m_resources;
  std::vector<bool> m_held;  // parallel to m_resources: this screen's load is outstanding
  std::map<std::string, eng::WeakRef<eng::Node>> m_elements;
  int m_enterHandle = 0;
  int m_closeHandle = 0;
  std::map<std::string, int> m_scriptMethods;
};
