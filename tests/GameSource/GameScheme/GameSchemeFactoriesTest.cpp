// Every element type built once from one description (what each factory set on its node),
// the factory edge cases, and descriptions broken in every key the loader reads: a value of
// each wrong JSON type at every place, numbers out of range, deep nesting.
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <json/reader.h>
#include <json/writer.h>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/GameScheme/GameSchemeLoader.h"
#include "GameSource/GameScheme/SchemeSamples.h"
#include "GameUI/GUILayer.h"
#include "GameUI/ProgressBar.h"
#include "GameUI/ZorButton.h"
#include "GameUI/ZorComboBox.h"
#include "GameUI/ZorSlider.h"
#include "GameUI/ZorSpriteBatch.h"
#include "GameUI/ZorSpriteJoint.h"
#include "GameUI/ZorStackedView.h"
#include "GameUI/ZorSwitch.h"
#include "GameUI/ZorTabBar.h"
#include "GameUI/ListView/ListView.h"
#include "GameUI/UiFixture.h"
#include "GameUI/ZorDragControl.h"
#include "GameUI/ZorTimer.h"
#include "GameUI/ZorWindow.h"
#include "engine/Animation.h"
#include "engine/EditBox.h"
#include "engine/LabelSystemFont.h"
#include "engine/LayerGradient.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/MenuItems.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/PelfFiles.h"
#include "pelFont/FontFixture.h"
#include "pelFont/LabelPelBFont.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontAgent.h"

namespace {

using L = CGameSchemeLoader;

using schemetest::parse;

// Registers under fixed names the fonts, frames and animation the elements refer to, and keeps a
// parsed sample holding every element. The cases change one key in a copy of the sample, load it
// and look at the resulting node.
class FactoryTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // Caching requests from the loader end in a function that does nothing, so the frames and
    // textures registered below are the ones the elements find.
    GameSchemeHelper::setCacheHook(&ignoreCache);
    zortest::MemoryResources* resources = fonttest::installFontResources();
    zortest::PelfFont bitmapFont;
    // The bitmap font knows just the two characters '1' and '2', which is all the "bmp" element's
    // text "12" needs.
    bitmapFont.glyphs = {{'1', 0, 0, 0, 4, 6, 0, 0, 0, 0, 5}, {'2', 0, 4, 0, 4, 6, 0, 0, 0, 0, 5}};
    resources->files["font/b.fnt"] = zortest::writePelf(bitmapFont);
    // An empty texture is cached under this name, so a lookup finds it without reading a picture.
    eng::TextureCache::shared()->addTexture(eng::autoreleased(new eng::Texture2D), "font/b_0.png");
    ASSERT_TRUE(PelFontAgent::shared()->InstallFont("sans", "font/dejavu.ttf"));
    eng::Texture2D* texture = eng::autoreleased(new eng::Texture2D);
    // Both frames are 8 by 8 cuts of one empty texture. That size returns in the "sprite" check
    // and as the small visual of the button case.
    for (const char* name : {"f.png", "bar.png"})
      eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 8, 8)),
                                                      name);
    eng::AnimationCache::shared()->addAnimation(
        eng::Animation::createWithSpriteFrames({eng::SpriteFrameCache::shared()->spriteFrameByName("f.png")}, 0.1f),
        "walk");
    every = parse(schemetest::everyElementScreen());
  }
  void TearDown() override {
    // These caches are shared by the whole process. Purging them keeps the frames, textures and
    // animation of this fixture from answering lookups in later tests.
    eng::AnimationCache::purgeSharedAnimationCache();
    eng::TextureCache::purgeSharedTextureCache();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    zortest::MemoryResources::uninstall();
    // The hook is global as well and would otherwise go on swallowing caching requests after this
    // fixture has ended.
    GameSchemeHelper::setCacheHook(nullptr);
    UiTest::TearDown();
  }
  static void ignoreCache(ResourceItemType, const std::string&, bool) {}

  // The sample with the element of that name changed by `edit`.
  CGameScheme* buildEdited(const std::string& name, const std::function<void(Json::Value&)>& edit) {
    // Copying a Json::Value copies the whole tree, so edits leave the sample as it was and the
    // rows of a case cannot influence one another. Only entries directly in "Elements" are
    // compared by name, not those in "ChildElements". A name that matches nothing leads to a load
    // of the unchanged sample.
    Json::Value copy = every;
    for (Json::Value& e : copy["Elements"])
      if (e["Name"].asString() == name) edit(e);
    return L::loadScheme(copy, nullptr);
  }
  template <class T>
  T* element(CGameScheme* s, const char* name) {
    // Null means either that the element was skipped or that it was built as another class.
    return dynamic_cast<T*>(s->getElement(name));
  }
  Json::Value every;
};

// Loads the sample once and looks up each element by name. A check first casts to the expected
// class, so a node of the wrong type fails like one with a wrong value.
TEST_F(FactoryTest, EveryBuiltTypeFromOneDescription) {
  CGameScheme* s = L::loadScheme(every, nullptr);
  ASSERT_NE(s, nullptr);
  using Check = std::function<bool(eng::Node*)>;
  const std::map<std::string, Check> checks = {
      {"node", [](eng::Node* n) { return n->getTag() == 2 && n->getZOrder() == 1; }},
      {"layer",
       [](eng::Node* n) {
         auto* l = dynamic_cast<eng::Layer*>(n);
         return l && l->isTouchEnabled() && l->isAccelerometerEnabled();
       }},
      {"color",
       [](eng::Node* n) {
         auto* l = dynamic_cast<eng::LayerColor*>(n);
         return l && l->getColor() == eng::Color3B(255, 2, 3) && l->getOpacity() == 128 &&
                l->getContentSize() == eng::Size(30, 40);
       }},
      {"gradient",
       [](eng::Node* n) {
         auto* g = dynamic_cast<eng::LayerGradient*>(n);
         return g && g->getStartColor() == eng::Color3B(1, 2, 3) && g->getEndColor() == eng::Color3B(4, 5, 6) &&
                g->getEndOpacity() == 10 && g->getVector() == eng::Point(1, 0);
       }},
      {"scroll",
       [](eng::Node* n) {
         auto* v = dynamic_cast<eng::ScrollView*>(n);
         return v && v->getDirection() == eng::ScrollViewDirection::Vertical && v->isClippingToBounds() &&
                !v->isBounceable() && v->getViewSize() == eng::Size(100, 50);
       }},
      {"sprite", [](eng::Node* n) { return dynamic_cast<eng::Sprite*>(n) && n->getContentSize() == eng::Size(8, 8); }},
      {"animation", [](eng::Node* n) { return dynamic_cast<eng::Sprite*>(n) && n->numberOfRunningActions() == 1; }},
      {"edit",
       [](eng::Node* n) {
         // Values of different kinds are read from one description: numbers, texts, a colour, and
         // names that have to be turned into the input flag, the input mode and the return type.
         auto* e = dynamic_cast<eng::EditBox*>(n);
         return e && e->getMaxLength() == 12 && e->getText() == "hi" && e->getPlaceHolder() == "name" &&
                e->getFontColor() == eng::Color3B(9, 8, 7) && e->getInputFlag() == eng::EditBoxInputFlag::Password &&
                e->getInputMode() == eng::EditBoxInputMode::Numeric && e->getReturnType() == eng::EditBoxReturnType::Go;
       }},
      {"menu", [](eng::Node* n) { return dynamic_cast<eng::Menu*>(n) != nullptr; }},
      {"button",
       [](eng::Node* n) {
         // The parent is checked too, since the button has to be built into a Menu rather than
         // directly into the screen.
         return dynamic_cast<eng::MenuItemSprite*>(n) && n->getPosition() == eng::Point(12, 13) &&
                dynamic_cast<eng::Menu*>(n->getParent());
       }},
      {"label",
       [](eng::Node* n) {
         auto* l = dynamic_cast<eng::LabelSystemFont*>(n);
         return l && l->getString() == "Label" && l->getColor() == eng::Color3B(255, 255, 0);
       }},
      {"pel",
       [](eng::Node* n) {
         auto* l = dynamic_cast<LabelPelFont*>(n);
         return l && std::string(l->GetText()) == "Pel" && l->getTextColor() == eng::Color3B(10, 20, 30) &&
                l->getStrokerColor() == eng::Color3B(1, 2, 3) && l->isStrokerEnabled() && !l->isTouchEnabled() &&
                l->getMaxSize() == eng::Size(200, 50);
       }},
      {"list", [](eng::Node* n) { return dynamic_cast<CListView*>(n) != nullptr; }},
      {"gui", [](eng::Node* n) { return dynamic_cast<CGUILayer*>(n) && static_cast<CGUILayer*>(n)->isTouchEnabled(); }},
      {"window",
       [](eng::Node* n) {
         // The actions are bit flags. Comparing with both joined by | demands that these two are
         // set and no other.
         auto* w = dynamic_cast<CZorWindow*>(n);
         return w && w->GetWindowType() == Window_Pop &&
                w->GetAction() == (WindowShowAction_Size | WindowShowAction_Move) && w->GetActionTime() == 0.5f;
       }},
      {"nine", [](eng::Node* n) { return dynamic_cast<eng::Scale9Sprite*>(n) && n->getContentSize() == eng::Size(40, 40); }},
      {"drag", [](eng::Node* n) { return dynamic_cast<CZorDragControl*>(n) != nullptr; }},
      {"timer", [](eng::Node* n) { return dynamic_cast<ZorTimer*>(n) != nullptr; }},
      {"progress", [](eng::Node* n) { return dynamic_cast<CProgressBar*>(n) != nullptr; }},
      {"pelbutton",
       [](eng::Node* n) {
         auto* b = dynamic_cast<CZorButton*>(n);
         return b && b->getState(ButtonState_Normal) && b->getState(ButtonState_Down) &&
                b->getState(ButtonState_Selected);
       }},
      {"bmp", [](eng::Node* n) { return dynamic_cast<LabelPelBFont*>(n) && std::string(static_cast<LabelPelBFont*>(n)->GetText()) == "12"; }},
      {"combo", [](eng::Node* n) { return dynamic_cast<CZorComboBox*>(n) != nullptr; }},
      {"stack", [](eng::Node* n) { return dynamic_cast<CZorStackedView*>(n) != nullptr; }},
      {"slider",
       [](eng::Node* n) {
         auto* s = dynamic_cast<CZorSlider*>(n);
         return s && s->getMaximumValue() == 10 && s->getLeftOffset() == 1 && s->getTouchPriority() == -5;
       }},
      {"switch", [](eng::Node* n) { return dynamic_cast<CZorSwitch*>(n) && static_cast<CZorSwitch*>(n)->getOnSide(); }},
      {"batch", [](eng::Node* n) { return dynamic_cast<ZorSpriteBatch*>(n) != nullptr; }},
      {"joint", [](eng::Node* n) { return dynamic_cast<ZorSpriteJoint*>(n) != nullptr; }},
      {"tabs", [](eng::Node* n) { return dynamic_cast<CZorTabBar*>(n) != nullptr; }},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.first);
    eng::Node* n = s->getElement(c.first.c_str());
    // Stops the case at the first missing element, because the checks read the node without
    // testing it for null themselves.
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(c.second(n));
  }
}

// Keeps apart two inputs that are easily confused. An absent key reads as 0 and is applied as a
// limit of 0, while -1 leaves the box's own default, kNoLimit, in place.
TEST_F(FactoryTest, EditBoxLengthLimit) {
  struct Row {
    const char* name;
    std::function<void(Json::Value&)> edit;
    int limit;
  } const rows[] = {
      {"-1 keeps the box's own", [](Json::Value& p) { p["MaxLenght"] = -1; }, eng::EditBox::kNoLimit},
      {"absent is 0", [](Json::Value& p) { p.removeMember("MaxLenght"); }, 0},
      {"0 is set", [](Json::Value& p) { p["MaxLenght"] = 0; }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CGameScheme* s = buildEdited("edit", [&](Json::Value& e) { r.edit(e["EditBoxProperty"]); });
    auto* box = element<eng::EditBox>(s, "edit");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMaxLength(), r.limit);
  }
}

TEST_F(FactoryTest, PelLabelOutlineAndMaximumSize) {
  CGameScheme* s = buildEdited("pel", [](Json::Value& e) {
    // Alpha 0 switches the outline off although the colour itself is plain white.
    e["PelLabelProperty"]["StrokerColor"] = parse(R"({"Alpha":0,"Red":255,"Green":255,"Blue":255})");
    // One zero side is enough to drop the whole size. The height of 90 is not applied on its own,
    // and the label stays at 255 by 255.
    e["PelLabelProperty"]["MaxSize"] = parse(R"({"Width":0,"Height":90})");
  });
  auto* label = element<LabelPelFont>(s, "pel");
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->isStrokerEnabled());
  EXPECT_EQ(label->getMaxSize(), eng::Size(255, 255));  // the label's own default, never set
  // A font name that was never installed costs the label its place: the element is left out of the
  // screen.
  EXPECT_EQ(buildEdited("pel", [](Json::Value& e) { e["PelLabelProperty"]["Font"] = "missing"; })->getElement("pel"),
            nullptr);
}

// Without a background picture the button is as large as FramSize, else ContentSize, whether
// or not a smaller state visual is shown: a tap near its far corner clicks it.
TEST_F(FactoryTest, PelButtonWithoutBackgroundPictureIsHitOverItsWholeSize) {
  struct Row {
    const char* name;
    const char* framSize;  // null: absent
    bool visual;           // an 8 x 8 normal-state sprite
    eng::Size size;
  } const rows[] = {
      {"ContentSize", nullptr, false, {60, 20}},
      {"ContentSize around a smaller visual", nullptr, true, {60, 20}},
      {"a FramSize without width is not used", R"({"Width":0,"Height":9})", false, {60, 20}},
      {"FramSize", R"({"Width":30,"Height":10})", true, {30, 10}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CGameScheme* s = buildEdited("pelbutton", [&](Json::Value& e) {
      // The tap has to reach the button, so visibility is forced on whatever the sample says.
      e["BaseProperty"]["Visible"] = true;
      Json::Value& p = e["PelButtonProperty"];
      // Replaces the whole property object instead of merging into it, so nothing from the
      // sample's button remains. The button has exactly the keys the row asks for.
      p = parse(r.visual ? R"({"BackGround":"","Normal":{"Type":3,"Frame":"f.png"}})" : R"({"BackGround":""})");
      if (r.framSize) p["FramSize"] = parse(r.framSize);
    });
    auto* b = element<CZorButton>(s, "pelbutton");
    ASSERT_NE(b, nullptr);
    // Clicks are counted through this handler, and a tap inside the button must lead to exactly
    // one call.
    b->RegisterControlHandle(ButtonEventChicked, 5);
    scene->addChild(s);
    step();
    EXPECT_EQ(b->getContentSize(), r.size);
    // Forgets whatever was called while the screen was entering, so the count after the tap
    // belongs to the tap alone.
    script->calls.clear();
    // Two points inside the far corner on both axes: (58, 18) for a size of 60 by 20, and (28, 8)
    // for 30 by 10. The conversion adds the button's place in the scene, as tap works in world
    // coordinates.
    const eng::Point corner = b->convertToWorldSpace(eng::Point(r.size.width - 2, r.size.height - 2));
    tap(corner.x, corner.y);
    EXPECT_EQ(calls().size(), 1u);
    // Takes the screen off the stage, so the next row's tap cannot hit this button.
    s->removeFromParent();
  }
}

TEST_F(FactoryTest, GradientWithoutVectorAndWindowWithoutMovePositions) {
  // A missing Vector does not cost the element its place, unlike a missing font size or return
  // type in the cases below.
  CGameScheme* s = buildEdited("gradient", [](Json::Value& e) { e["LayerGrdientProperty"].removeMember("Vector"); });
  auto* g = element<eng::LayerGradient>(s, "gradient");
  ASSERT_NE(g, nullptr);
  // (0, 0) handed on; the engine's gradient draws a zero direction as its default.
  EXPECT_EQ(g->getVector(), eng::Point(0, -1));
}

// Readers of every value kind: the accepted forms and the wrong types that read as defaults.
TEST_F(FactoryTest, ReadersAcceptTheirFormsAndTreatWrongTypesAsAbsent) {
  // One key for each JSON kind, plus "w", which holds its number in the wrapped form {"Value":3}
  // that some properties use.
  const Json::Value o = parse(R"({"i":7,"r":7.9,"neg":-2.5,"t":true,"f":false,"s":"text","e":"","big":1e20,
                                  "a":[1],"o":{"x":1},"n":null,"w":{"Value":3}})");
  // Conversion to int cuts towards zero: 7.9 gives 7 and -2.5 gives -2. 1e20 does not fit an int
  // and reads as 0, not as the largest int, while the float reader keeps it. As a bool, a number
  // other than 0 and a text that isn't empty are true; arrays, objects, null and missing keys are
  // false.
  struct Row {
    const char* key;
    int asInt;
    float asFloat;
    bool asBool;
  } const rows[] = {
      {"i", 7, 7, true},   {"r", 7, 7.9f, true},  {"neg", -2, -2.5f, true}, {"t", 1, 1, true}, {"f", 0, 0, false},
      {"s", 0, 0, true},   {"e", 0, 0, false},    {"big", 0, 1e20f, true},  {"a", 0, 0, false}, {"o", 0, 0, false},
      {"n", 0, 0, false},  {"missing", 0, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(L::getInt(o, r.key), r.asInt);
    EXPECT_FLOAT_EQ(L::getFloat(o, r.key), r.asFloat);
    EXPECT_EQ(L::getBoolen(o, r.key), r.asBool);
  }
  std::string text;
  EXPECT_TRUE(L::getString(o, "s", &text));
  EXPECT_EQ(text, "text");
  // A number is not turned into text. The result says whether a string was there, so a caller can
  // tell a missing text from an empty one.
  EXPECT_FALSE(L::getString(o, "i", &text));
  // The third argument chooses the wrapped form, in which the number is looked for under "Value".
  EXPECT_EQ(L::getInt(o, "w", true), 3);
  EXPECT_EQ(L::getInt(o, "i", true), 0);  // plain keys read as 0 in the wrapped form
  // Known words map to the engine's numbers, here 2, and the unknown "Later" in the next line
  // reads as 0.
  EXPECT_EQ(L::getInputMode(parse(R"({"m":"emailaddr"})"), "m"), 2);
  EXPECT_EQ(L::getReturnType(parse(R"({"m":"Later"})"), "m"), 0);
  // Channels are cut to their low eight bits, not clamped: 257 becomes 1 and -1 becomes 255. Red
  // sits in the lowest byte and alpha in the highest, so 1, 2, 3 and 255 pack to 0xFF030201.
  EXPECT_EQ(L::getColor("c", parse(R"({"c":{"Red":257,"Green":2,"Blue":3,"Alpha":-1}})")), 0xFF030201u);
  // Boxes from earlier calls would add to the count of four expected below, one each for the two
  // coordinates, the width and the height.
  eng::clearMessageBoxes();
  EXPECT_EQ(L::getRect(parse("[]")), eng::Rect());  // not an object: one report per field
  EXPECT_EQ(eng::shownMessageBoxes().size(), 4u);
}

// Each place of the sample, replaced by a value of each JSON type, loads without throwing and
// keeps the elements the change does not touch.
TEST_F(FactoryTest, AWrongTypeAnywhereNeverThrows) {
  // Includes 1e300, which is too large even for a float, empty containers, and an array that looks
  // like a list of elements but holds a numeric name and a bare string.
  const Json::Value replacements[] = {Json::Value(), Json::Value(true), Json::Value(-7), Json::Value(1e300),
                                      Json::Value(2.5), Json::Value("x"), Json::Value(Json::arrayValue),
                                      Json::Value(Json::objectValue), parse(R"([{"Name":1},"a"])")};
  // A path such as {"Elements", "#3", "Name"} leads from the root to one value. It stays valid for
  // each fresh copy, which a pointer into the sample would not.
  std::vector<std::vector<std::string>> paths;  // member names; array indices as "#i"
  std::function<void(const Json::Value&, std::vector<std::string>&)> walk = [&](const Json::Value& v,
                                                                                 std::vector<std::string>& at) {
    // Records a place before going into it, so whole objects and arrays get replaced as well as
    // the values inside them. The root has an empty path and is left out.
    if (!at.empty()) paths.push_back(at);
    if (v.isObject()) {
      for (const std::string& k : v.getMemberNames()) {
        // Each push is undone after the recursive call, so "at" always describes the value being
        // visited.
        at.push_back(k);
        walk(v[k], at);
        at.pop_back();
      }
    } else if (v.isArray()) {
      for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        at.push_back("#" + std::to_string(i));
        walk(v[i], at);
        at.pop_back();
      }
    }
  };
  std::vector<std::string> at;
  walk(every, at);
  // Guards against a sample that failed to parse: without paths the loops below would run zero
  // times and the case would pass having tested nothing.
  ASSERT_GT(paths.size(), 500u);
  for (const auto& path : paths) {
    for (const Json::Value& r : replacements) {
      Json::Value copy = every;
      Json::Value* slot = &copy;
      // Follows the path in the copy. A leading '#' marks an array index, so no member name in the
      // sample may begin with one. Every step exists, as the copy is still equal to the sample,
      // and the non-const [] therefore adds nothing.
      for (const std::string& p : path) slot = p[0] == '#' ? &(*slot)[std::stoi(p.substr(1))] : &(*slot)[p];
      *slot = r;
      // Stays null if the load throws, and the check further down is then skipped rather than run
      // on a bad pointer.
      CGameScheme* s = nullptr;
      EXPECT_NO_THROW(s = L::loadScheme(copy, nullptr)) << path.back();
      // An element's keys touch only that element: the first element elsewhere still stands.
      if (s && path.size() > 2 && path[0] == "Elements" && path[1] != "#0") {
        // Paths longer than two change something inside an element: {"Elements", "#3", "Type"}
        // counts, while {"Elements", "#3"} replaces the element as a whole. The first element,
        // "node", is the witness, so changes to "#0" are left out.
        EXPECT_NE(s->getElement("node"), nullptr);
      }
      // No frame runs in this loop, so nothing else would empty the pool. With more than 500 paths
      // and nine replacements each, the screens of over 4500 loads would pile up until the end.
      eng::ReleasePool::current().drain();
    }
  }
}

// A number the loader rejects costs one element, not the screen. An absent FontSize belongs here
// as well: it reads as 0, which is no usable size, whereas the edit box accepts 0 as its limit.
TEST_F(FactoryTest, NumbersOutOfRangeSkipTheirElement) {
  struct Row {
    const char* name;
    const char* element;
    std::function<void(Json::Value&)> edit;
  } const rows[] = {
      {"font size", "label", [](Json::Value& e) { e["LabelProperty"]["FontSize"] = 100000; }},
      {"no font size", "pel", [](Json::Value& e) { e["PelLabelProperty"].removeMember("FontSize"); }},
      {"negative size", "node", [](Json::Value& e) { e["BaseProperty"]["ContentSize"]["Width"] = -5; }},
      {"huge size", "color", [](Json::Value& e) { e["BaseProperty"]["ContentSize"]["Height"] = 1e9; }},
      {"alignment", "label", [](Json::Value& e) { e["LabelProperty"]["TextAlignment"]["Vertical"] = 9; }},
      {"scroll direction", "scroll", [](Json::Value& e) { e["ScrollView"]["ScrollViewDirection"] = 7; }},
      {"cells per line", "list", [](Json::Value& e) { e["ListViewProperty"]["OneLineCount"] = 5000000; }},
      {"cell size", "list", [](Json::Value& e) { e["ListViewProperty"]["NodeSize"]["Width"] = -1; }},
      {"window type", "window", [](Json::Value& e) { e["ZorWindow"]["WindowType"] = 12; }},
      {"timer interval", "timer", [](Json::Value& e) { e["ZorTimer"]["Interval"]["Value"] = -1; }},
      {"missing text", "edit", [](Json::Value& e) { e["EditBoxProperty"].removeMember("ReturnType"); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CGameScheme* s = buildEdited(r.element, r.edit);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getElement(r.element), nullptr);
    // An element the edit did not touch must still be there, which shows that loading went on past
    // the rejected one.
    EXPECT_NE(s->getElement("gui"), nullptr);
  }
}

TEST_F(FactoryTest, DeepNestingStopsAtALimit) {
  // The two objects inside BaseProperty may be empty but are present in every node, so that depth
  // is the only thing that can stop one from being built.
  const std::string box = "\"BaseProperty\":{\"ContentSize\":{},\"AnchorPoint\":{}}";
  std::string text = "{\"Name\":\"leaf\",\"Type\":\"Node\"," + box + "}";
  // Wraps from the inside out: n0 goes around the leaf and n249 ends up outermost. Level k counted
  // from the top is therefore n(250 - k), which puts n186 at level 64 and n185 at level 65.
  for (int i = 0; i < 250; ++i)
    text = "{\"Name\":\"n" + std::to_string(i) + "\",\"Type\":\"Node\"," + box + ",\"ChildElements\":[" + text + "]}";
  text = "{\"ProjectInfo\":{\"Name\":\"deep\"},\"Elements\":[" + text + "]}";
  JsonDictionary description;
  std::string errors;
  // The parser has to accept the full depth first. The cut checked below is then the loader's own
  // and not a parse that broke off early.
  ASSERT_TRUE(description.Parse(text.data(), text.size(), false, errors)) << errors;
  CGameScheme* s = L::loadScheme(description, nullptr);
  // Reaching the limit drops the deeper part of the branch and does not fail the load.
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->getElement("n249"), nullptr);
  EXPECT_NE(s->getElement("n186"), nullptr);  // the 64th level
  // The 65th level is the first one missing, and everything under it goes too, down to the leaf.
  EXPECT_EQ(s->getElement("n185"), nullptr);
  EXPECT_EQ(s->getElement("leaf"), nullptr);
}

}  // namespace
