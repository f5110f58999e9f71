// Screen descriptions (written here as JSON) into node trees: the header, the base properties
// of every anchor, names, the parse cache, and descriptions that are broken in every way the
// loader reads them.
#include <functional>
#include <string>
#include <vector>
#include <json/reader.h>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/GameScheme/GameSchemeLoader.h"
#include "GameSource/GameScheme/SchemeSamples.h"
#include "GameUI/UiFixture.h"
#include "engine/MessageBox.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "fixtures/MemoryResources.h"

namespace {

using uitest::Lines;

// Filled through recordCache and emptied in SetUp, so a test sees only the loads and unloads of
// its own screens.
Lines g_cache;
void recordCache(ResourceItemType type, const std::string& path, bool load) {
  // The enum is written as its number, so "load 0 t.png" is a texture, 1 a sprite sheet and 2 an
  // animation set.
  g_cache.push_back(std::string(load ? "load " : "unload ") + std::to_string(type) + " " + path);
}

// An element of a type with a base property object; `extra` is spliced into the element.
std::string element(const std::string& name, const std::string& type, const std::string& base,
                    const std::string& extra = "") {
  // The parts are joined without escaping: names must be free of quotes, base is the inside of an
  // object (empty gives {}), and extra brings its own key but not the comma before it.
  return "{\"Name\":\"" + name + "\",\"Type\":\"" + type + "\",\"BaseProperty\":{" + base + "}" +
         (extra.empty() ? "" : "," + extra) + "}";
}
// A fragment without braces, so tests can append further keys after a comma. Visible is spelled
// out because an element without that key is built hidden, as the "hidden" element below shows.
const char* const kBox = "\"ContentSize\":{\"Width\":20,\"Height\":10},\"AnchorPoint\":{\"x\":0,\"y\":0},\"Visible\":true";

// The default 960 x 640 differs from the 480 x 320 of the test window on purpose for the checks: a
// result shows whether a size came from the header or from the window. A non-empty more must start
// with a comma, since it follows the closing brace of the header.
std::string screenJson(const std::string& elements, int width = 960, int height = 640, const std::string& more = "") {
  return "{\"ProjectInfo\":{\"Name\":\"S\",\"Width\":" + std::to_string(width) + ",\"Height\":" +
         std::to_string(height) + "}" + more + ",\"Elements\":[" + elements + "]}";
}

class LoaderTest : public uitest::UiTest {
protected:
  zortest::MemoryResources* resources = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    resources = zortest::MemoryResources::install();
    // The parse cache is static and outlives a test. Without clearing it, a path used by an
    // earlier test would be answered from that test's description.
    CGameSchemeLoader::m_SchemeDicts.clear();
    eng::clearMessageBoxes();
    g_cache.clear();
    GameSchemeHelper::setCacheHook(&recordCache);
  }
  void TearDown() override {
    // From here on nothing is recorded, so unloads during the rest of the teardown do not reach
    // g_cache.
    GameSchemeHelper::setCacheHook(nullptr);
    CGameSchemeLoader::m_SchemeDicts.clear();
    zortest::MemoryResources::uninstall();
    UiTest::TearDown();
  }
  static Json::Value parse(const std::string& text) {
    Json::Value v = schemetest::parse(text);
    // A typo in a test's own JSON fails here with the text shown, instead of later as a puzzling
    // null screen. EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_FALSE(v.isNull()) << text;
    return v;
  }
  // Starts from a parsed value instead of a path; only the tests that call createScheme go through
  // a file.
  static CGameScheme* build(const std::string& text) { return CGameSchemeLoader::loadScheme(parse(text), nullptr); }
};

TEST_F(LoaderTest, EveryAnchorPlacesInTheParentsContentRectangle) {
  // Each row holds an Orientate code and the point it stands for in a 960 x 640 parent, with y
  // growing upwards: 0 to 3 are the edge middles, 4 the centre, 5 to 8 the corners. The codes 9
  // and -3 are out of range and fall back to the origin.
  struct Row {
    int orientate;
    float x, y;
  } const rows[] = {{0, 0, 320}, {1, 960, 320}, {2, 480, 640}, {3, 480, 0},   {4, 480, 320},
                    {5, 0, 640}, {6, 960, 640}, {7, 0, 0},     {8, 960, 0}, {9, 0, 0}, {-3, 0, 0}};
  std::string elements;
  for (const Row& r : rows) {
    if (!elements.empty()) elements += ",";
    elements += element("e" + std::to_string(r.orientate), "Node",
                        std::string(kBox) + ",\"Position\":{\"Orientate\":" + std::to_string(r.orientate) +
                            ",\"x\":-10,\"y\":10}");
  }
  CGameScheme* s = build(screenJson(elements));
  ASSERT_NE(s, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.orientate);
    eng::Node* n = s->getElement(("e" + std::to_string(r.orientate)).c_str());
    ASSERT_NE(n, nullptr);
    // The offset is added to the anchor point without any clamping: code 6 gives (960 - 10, 640 +
    // 10) = (950, 650), outside the parent.
    EXPECT_EQ(n->getPosition(), eng::Point(r.x - 10, r.y + 10));
  }
}

TEST_F(LoaderTest, PositionWithoutAnchorOrInAnEmptyParentIsTheOffset) {
  CGameScheme* s = build(screenJson(
      element("noPos", "Node", kBox) + "," + element("noOrientate", "Node", std::string(kBox) + ",\"Position\":{\"x\":5,\"y\":6}") +
      "," +
      element("outer", "Node",
              "\"ContentSize\":{\"Width\":0,\"Height\":50},\"AnchorPoint\":{\"x\":0,\"y\":0},\"Position\":{\"Orientate\":4}",
              "\"ChildElements\":[" + element("inner", "Node", std::string(kBox) + ",\"Position\":{\"Orientate\":8,\"x\":3,\"y\":4}") + "]")));
  ASSERT_NE(s, nullptr);
  // With no Position object at all no anchor is applied, unlike the next element, whose Position
  // merely lacks Orientate.
  EXPECT_EQ(s->getElement("noPos")->getPosition(), eng::Point(0, 0));
  EXPECT_EQ(s->getElement("noOrientate")->getPosition(), eng::Point(5, 320 + 6));  // "Orientate" 0: left middle
  // The parent is 0 wide and 50 high. Code 8 means (width, 0), which is (0, 0) here, so only the
  // offset (3, 4) remains.
  EXPECT_EQ(s->getElement("inner")->getPosition(), eng::Point(3, 4));
  EXPECT_EQ(s->getElement("inner")->getParent(), s->getElement("outer"));
}

TEST_F(LoaderTest, BasePropertiesSizeAnchorOrderTagAndVisibility) {
  CGameScheme* s = build(screenJson(
      element("a", "Node",
              "\"ContentSize\":{\"Width\":30,\"Height\":40},\"AnchorPoint\":{\"x\":0.5,\"y\":1,\"Ignore\":true},"
              "\"ZOrder\":3,\"Tag\":77,\"Visible\":true") +
      "," + element("hidden", "Node", "\"ContentSize\":{\"Width\":1,\"Height\":1},\"AnchorPoint\":{\"x\":0,\"y\":0}") + "," +
      element("auto", "Sprite", "\"ContentSize\":{\"Width\":1,\"Height\":1,\"AutoSize\":true},\"AnchorPoint\":{}",
              "\"SpriteProperty\":{\"IsFrame\":true,\"Sprite\":\"f.png\"}") +
      "," +
      element("full", "Node", std::string(kBox) + ",\"FullScreen\":true,\"Position\":{\"Orientate\":4,\"x\":1}")));
  ASSERT_NE(s, nullptr);
  eng::Node* a = s->getElement("a");
  EXPECT_EQ(a->getContentSize(), eng::Size(30, 40));
  EXPECT_EQ(a->getAnchorPoint(), eng::Point(0.5f, 1));
  EXPECT_TRUE(a->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(a->getZOrder(), 3);
  EXPECT_EQ(a->getTag(), 77);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(s->getElement("hidden")->isVisible());
  EXPECT_EQ(s->getElement("auto"), nullptr);  // no such frame: skipped
  eng::Node* full = s->getElement("full");
  // FullScreen overrides the 20 x 10 of kBox with the window size, not with the 960 x 640 of the
  // parent. The centre anchor and the x offset of 1 are dropped as well.
  EXPECT_EQ(full->getContentSize(), eng::Size(480, 320));
  EXPECT_EQ(full->getPosition(), eng::Point(0, 0));
  EXPECT_EQ(full->getAnchorPoint(), eng::Point(0, 0));
  EXPECT_TRUE(full->isIgnoreAnchorPointForPosition());
}

TEST_F(LoaderTest, HeaderNamesAndSizesTheScreen) {
  // The window size replaces the header's only when both numbers are 0; with 0 x 200 further down
  // the zero width is kept.
  CGameScheme* s = build(screenJson("", 0, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->getName(), "S");
  EXPECT_EQ(s->getContentSize(), eng::Size(480, 320));
  EXPECT_EQ(s->getAnchorPoint(), eng::Point(0.5f, 0.5f));
  EXPECT_FALSE(s->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(build(screenJson("", 0, 200))->getContentSize(), eng::Size(0, 200));
  EXPECT_EQ(build("{}"), nullptr);
  EXPECT_TRUE(eng::shownMessageBoxes().empty());  // no header: no report
  // A header without a name is reported, while a missing header is passed over in silence. The box
  // list accumulates within a test, hence first none and then one.
  EXPECT_EQ(build("{\"ProjectInfo\":{\"Width\":3}}"), nullptr);
  EXPECT_EQ(eng::shownMessageBoxes().size(), 1u);
  // The name alone is enough; the sizes may be missing.
  EXPECT_NE(build("{\"ProjectInfo\":{\"Name\":\"bare\"}}"), nullptr);
}

TEST_F(LoaderTest, ResourcesLoadByKindInOrder) {
  CGameScheme* s = build(screenJson(
      "", 10, 10,
      ",\"UsedResource\":{\"Animation\":[\"a.anim\"],\"SpriteFrame\":[\"s1.plist\",\"s2.plist\"],\"Textrue\":[\"t.png\"]}"));
  ASSERT_NE(s, nullptr);
  // The order goes by kind, not by the description, which lists the animation first. Within a kind
  // the listed order is kept, so s1 comes before s2.
  EXPECT_EQ(g_cache, Lines({"load 0 t.png", "load 1 s1.plist", "load 1 s2.plist", "load 2 a.anim"}));
  EXPECT_EQ(s->getResources().size(), 4u);
}

TEST_F(LoaderTest, NamesFirstWinsAndAFailedBaseBlocksItsName) {
  CGameScheme* s = build(screenJson(element("twin", "Node", std::string(kBox) + ",\"Tag\":1") + "," +
                                    element("twin", "Node", std::string(kBox) + ",\"Tag\":2") + "," +
                                    element("broken", "Node", "\"AnchorPoint\":{}") + "," +
                                    element("broken", "Node", kBox)));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getElement("twin")->getTag(), 1);
  // The first "broken" fails on its base properties but still takes the name with a null entry, so
  // the valid second one cannot be found by name, although it is in the tree.
  EXPECT_EQ(s->getElement("broken"), nullptr);
  EXPECT_EQ(s->getChildrenCount(), 3u);  // both twins and the second "broken"
}

TEST_F(LoaderTest, TypeNamesIgnoreCaseAndUnknownTypesBuildNothing) {
  EXPECT_EQ(CGameSchemeLoader::getElementType("sprite"), CGameSchemeLoader::ElementType_Sprite);
  EXPECT_EQ(CGameSchemeLoader::getElementType("ZORSPRITEJOINT"), CGameSchemeLoader::ElementType_ZorSpriteJoint);
  EXPECT_EQ(CGameSchemeLoader::getElementType("None"), CGameSchemeLoader::ElementType_None);
  // An unknown name gives the same result as the literal "None", so callers cannot tell the two
  // apart.
  EXPECT_EQ(CGameSchemeLoader::getElementType("Widget"), CGameSchemeLoader::ElementType_None);
  CGameScheme* s = build(screenJson(element("n", "nOdE", kBox) + "," +
                                    element("w", "Widget", kBox, "\"ChildElements\":[" + element("c", "Node", kBox) + "]")));
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->getElement("n"), nullptr);
  EXPECT_EQ(s->getElement("w"), nullptr);
  // Children of an element that is not built are skipped with it; they do not move up to the
  // screen.
  EXPECT_EQ(s->getElement("c"), nullptr);
  EXPECT_EQ(eng::shownMessageBoxes().size(), 1u);
}

TEST_F(LoaderTest, APathIsParsedOnceAndAFailedPathIsRetried) {
  resources->files["ui/s.json"] = screenJson(element("n", "Node", kBox));
  CGameScheme* first = CGameScheme::createScheme("ui/s.json");
  CGameScheme* second = CGameScheme::createScheme("ui/s.json", 4, 5);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // What is shared is the parsed description, not the nodes: each call builds a tree of its own.
  EXPECT_NE(first->getElement("n"), second->getElement("n"));
  EXPECT_TRUE(first->isKeypadEnabled());
  EXPECT_EQ(second->getEnterHandle(), 4);
  // One read for two screens: the second was built from the cached parse.
  EXPECT_EQ(resources->asked.size(), 1u);

  EXPECT_EQ(CGameScheme::createScheme("ui/missing.json"), nullptr);
  resources->files["ui/bad.json"] = "{\"ProjectInfo\":";
  // Truncated text is refused and must leave no entry behind, or the corrected file below would
  // never be read.
  EXPECT_EQ(CGameScheme::createScheme("ui/bad.json", 7, 8), nullptr);
  resources->files["ui/bad.json"] = screenJson("");
  EXPECT_NE(CGameScheme::createScheme("ui/bad.json"), nullptr);
  // One for each of the two failed calls; the successful retry adds none.
  EXPECT_EQ(eng::shownMessageBoxes().size(), 2u);
}

TEST_F(LoaderTest, MenuIgnoresItsBasePropertiesAndHoldsItsButtons) {
  // The button needs its picture in the cache first, since an element whose frame is missing is
  // skipped, as the "auto" sprite above shows.
  eng::SpriteFrameCache::shared()->addSpriteFrame(
      eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 0, 8, 8)), "b.png");
  const std::string button =
      element("btn", "Button", std::string(kBox) + ",\"Position\":{\"Orientate\":7,\"x\":12,\"y\":13}",
              "\"ButtonProperty\":{\"NormalFrame\":\"b.png\",\"SelectedFrame\":\"b.png\",\"DisabledFrame\":\"b.png\"}");
  // Written by hand because element() always adds a BaseProperty object, and this menu has to be
  // built without one.
  CGameScheme* s = build(screenJson("{\"Name\":\"menu\",\"Type\":\"Menu\",\"MenuProperty\":{},\"ChildElements\":[" +
                                    button + "]}"));
  ASSERT_NE(s, nullptr);
  eng::Node* menu = s->getElement("menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getPosition(), eng::Point(0, 0));
  // Visible without a Visible key, unlike a plain node: the menu keeps its engine defaults for
  // position, visibility and tag.
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->getTag(), -1);
  ASSERT_NE(s->getElement("btn"), nullptr);
  EXPECT_EQ(s->getElement("btn")->getParent(), menu);
  // The cache is shared by the whole process, so b.png would otherwise still be found by later
  // tests.
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
}

}  // namespace
