// Sprite-frame sheets, animation sets and property lists read through the resources, with a
// back-end that records every open; a sprite made from a sheet's frame name drawn by read-back.
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <algorithm>
#include <functional>
#include <string>
#include "engine/Animation.h"
#include "engine/Dictionary.h"
#include "engine/MessageBox.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/StringObject.h"
#include "engine/TextureCache.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RenderFixture.h"

using namespace eng;
using zortest::MemoryResources;

namespace {

// 4 x 2 texels, rows from the top: red green blue white / black yellow cyan magenta.
std::string sheetPng() {
  return zortest::pngFromRgba(4, 2, {255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255, 255, 255, 255, 255,
                                     0, 0, 0, 255,     255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255});
}

// Gives one element with no root around it, so a sheet is several such strings put end to end. The
// values go into the XML unescaped, so callers must pass text without quotes or ampersands. The
// rotation has a default because an element lacking that attribute is skipped by the loader.
std::string frameXml(const char* name, const char* pos, const char* size, const char* rotate = "false") {
  return std::string("<Frames Name=\"") + name + "\" Pos=\"" + pos + "\" Size=\"" + size + "\" Rotate=\"" +
         rotate + "\"/>\n";
}

// Every test starts with fresh in-memory files and an empty message-box list. Sheets are written
// as strings into the resources, loaded through the caches, and checked by the frames they yield
// and by how often a path was opened.
class SpriteSheetTest : public enginetest::RenderTest {
protected:
  SpriteSheetTest() : RenderTest(64, 48) {}
  // The base class sets up first. The resources are installed before a test can load anything, and
  // the message boxes are cleared because several tests check their exact number.
  void SetUp() override {
    RenderTest::SetUp();
    resources = MemoryResources::install();
    frames = SpriteFrameCache::shared();
    animations = AnimationCache::shared();
    clearMessageBoxes();
  }
  // Goes from users to what they use: animations show sprite frames, and frames show textures. The
  // caches are emptied while the render fixture is still up, so its own teardown has to come last.
  void TearDown() override {
    AnimationCache::purgeSharedAnimationCache();
    SpriteFrameCache::purgeSharedSpriteFrameCache();
    TextureCache::purgeSharedTextureCache();
    MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  // Counts exact, case-sensitive matches over the whole test so far. A test that loads a path
  // repeatedly must therefore compare with an earlier count, as the removal test does with its
  // before value.
  long opens(const std::string& path) const {
    return std::count(resources->asked.begin(), resources->asked.end(), path);
  }
  // A sheet and its texture beside it.
  void sheet(const std::string& path, const std::string& body) {
    resources->files[path] = body;
    std::string texture;
    // The texture path comes from the engine's own function, so it matches what the loader will
    // ask for: "ui/icons.sp" gives "ui/icons.png". A failed assertion returns from this helper
    // only, and the calling test goes on.
    ASSERT_TRUE(sheetTexturePath(path, &texture));
    resources->files[texture] = sheetPng();
  }
  // These three are borrowed: the resources belong to the fixture installed in SetUp and the
  // caches are shared instances. None of them may be used once TearDown has purged or uninstalled
  // it.
  MemoryResources* resources = nullptr;
  SpriteFrameCache* frames = nullptr;
  AnimationCache* animations = nullptr;
};

TEST_F(SpriteSheetTest, SheetFramesTakeTheirRectangleRotationAndSize) {
  // Frame "b" has a space after the comma and an exponent, so its position must read as (0.5, -1).
  // The element named Other has a name and a rotation but the wrong tag, so it adds nothing. Of
  // the four elements three become frames.
  sheet("ui/icons.sp", frameXml("a", "{1,0}", "{2,1}") + frameXml("b", "{0.5, -1e0}", "{3,2}", "true") +
                           "<Other Name=\"x\" Rotate=\"true\"/>" + frameXml("big", "{1,2,3}", "{4}"));
  ASSERT_TRUE(frames->addSpriteFramesWithPel("ui/icons.sp"));
  EXPECT_EQ(frames->count(), 3u);
  SpriteFrame* a = frames->spriteFrameByName("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getRect(), Rect(1, 0, 2, 1));
  EXPECT_FALSE(a->isRotated());
  // A sheet gives no separate untrimmed size, so the original size equals the Size attribute and
  // the offset stays (0, 0).
  EXPECT_EQ(a->getOriginalSize(), Size(2, 1));
  // Compares pointers: the frame must share the texture object the cache holds under the derived
  // path, not a second copy.
  EXPECT_EQ(a->getTexture(), TextureCache::shared()->textureForKey("ui/icons.png"));
  SpriteFrame* b = frames->spriteFrameByName("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getRect(), Rect(0.5f, -1, 3, 2));
  EXPECT_TRUE(b->isRotated());
  EXPECT_EQ(b->getOffset(), Point(0, 0));
  SpriteFrame* big = frames->spriteFrameByName("big");  // malformed pairs read as (0, 0)
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->getRect(), Rect(0, 0, 0, 0));
  EXPECT_EQ(frames->spriteFrameByName("x"), nullptr);
}

TEST_F(SpriteSheetTest, OnlyTheExactWordTrueRotates) {
  const struct {
    const char* rotate;
    // The empty string is an attribute that is present with no text. Such a frame is still added,
    // unrotated, unlike one with no Rotate attribute at all.
    bool rotated;
  } cases[] = {{"true", true}, {"True", false}, {"TRUE", false}, {"1", false}, {"yes", false}, {"", false}};
  std::string body;
  // The rotation word is part of the frame name, giving "ftrue", "fTrue" and "fTRUE". These differ
  // only in case, so the test also needs frame names to be matched exactly.
  for (const auto& c : cases) body += frameXml((std::string("f") + c.rotate).c_str(), "{0,0}", "{1,1}", c.rotate);
  sheet("rot.sp", body);
  ASSERT_TRUE(frames->addSpriteFramesWithPel("rot.sp"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotate);
    SpriteFrame* f = frames->spriteFrameByName(std::string("f") + c.rotate);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->isRotated(), c.rotated);
  }
}

TEST_F(SpriteSheetTest, TheTextureIsThePathCutAtItsLastDot) {
  // The cut is made at the last dot of the whole path, directories included. In "ui.v2/sheet" that
  // dot is the one after "ui", so what remains is "ui" plus ".png". A path with no dot has no
  // texture path and the function returns false.
  const struct {
    const char* sheet;
    bool ok;
    const char* texture;
  } cases[] = {
      {"SpriteFrame/Update.sp", true, "SpriteFrame/Update.png"},
      {"ui.v2/sheet.sp", true, "ui.v2/sheet.png"},
      {"ui.v2/sheet", true, "ui.png"},  // the file name part is lost, as the format has it
      {"noextension", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    std::string texture;
    EXPECT_EQ(sheetTexturePath(c.sheet, &texture), c.ok);
    // On failure the output string is not examined, so callers should rely on the return value
    // alone.
    if (c.ok) {
      EXPECT_EQ(texture, c.texture);
    }
  }
  // Runs the same rule through the loader: the sheet is found under its full name while its
  // texture is asked for as "ui.png".
  resources->files["ui.v2/sheet"] = frameXml("lost", "{0,0}", "{1,1}");
  resources->files["ui.png"] = sheetPng();
  EXPECT_TRUE(frames->addSpriteFramesWithPel("ui.v2/sheet"));
  EXPECT_EQ(opens("ui.png"), 1);
  // The document itself is readable and well formed here. Loading fails just because no texture
  // path can be derived, and its frame must not be left in the cache.
  resources->files["noextension"] = frameXml("none", "{0,0}", "{1,1}");
  EXPECT_FALSE(frames->addSpriteFramesWithPel("noextension"));
  EXPECT_EQ(frames->spriteFrameByName("none"), nullptr);
}

TEST_F(SpriteSheetTest, ASheetIsReadOnceAndFailuresRecordNothing) {
  sheet("once.sp", frameXml("a", "{0,0}", "{1,1}"));
  EXPECT_TRUE(frames->addSpriteFramesWithPel("once.sp"));
  // The second load succeeds without opening the file again, even with the extra argument set to
  // true.
  EXPECT_TRUE(frames->addSpriteFramesWithPel("once.sp", true));
  EXPECT_EQ(opens("once.sp"), 1);
  EXPECT_TRUE(frames->loadedFileNames().count("once.sp"));
  EXPECT_FALSE(frames->loadedFileNames().count("ONCE.sp"));

  resources->files["notex.sp"] = frameXml("n", "{0,0}", "{1,1}");  // no notex.png
  resources->files["broken.sp"] = "<Frames Name=\"b\"";
  // Three different stages fail: the texture is missing, the XML does not parse, the sheet is
  // missing. Each returns false quietly and leaves the path unrecorded.
  for (const char* path : {"notex.sp", "broken.sp", "missing.sp"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(frames->addSpriteFramesWithPel(path));
    EXPECT_FALSE(frames->loadedFileNames().count(path));
  }
  // Just the frame "a" of the first sheet remains, so the frame "n", whose sheet was readable but
  // had no texture, was not kept.
  EXPECT_EQ(frames->count(), 1u);
  EXPECT_TRUE(shownMessageBoxes().empty());
  // A null path is treated as a caller's mistake and raises a message box, whereas the failing
  // files above raise none.
  EXPECT_FALSE(frames->addSpriteFramesWithPel(nullptr));
  ASSERT_EQ(shownMessageBoxes().size(), 1u);
  EXPECT_EQ(shownMessageBoxes()[0].title, "Assert error");
}

TEST_F(SpriteSheetTest, FramesLackingANameOrRotationAreSkipped) {
  // Name and Rotate are required, Pos and Size are not. The first element lacks a name and the
  // second a rotation, so both are skipped; "nopos" is accepted with the rectangle (0, 0, 0, 0).
  // That leaves two frames of four.
  sheet("holes.sp", "<Frames Pos=\"{0,0}\" Size=\"{1,1}\" Rotate=\"true\"/>"
                    "<Frames Name=\"norotate\" Pos=\"{0,0}\" Size=\"{1,1}\"/>" +
                        frameXml("kept", "{0,0}", "{1,1}") + "<Frames Name=\"nopos\" Rotate=\"false\"/>");
  ASSERT_TRUE(frames->addSpriteFramesWithPel("holes.sp"));
  EXPECT_EQ(frames->count(), 2u);
  EXPECT_EQ(frames->spriteFrameByName("norotate"), nullptr);
  EXPECT_NE(frames->spriteFrameByName("kept"), nullptr);
  ASSERT_NE(frames->spriteFrameByName("nopos"), nullptr);
  EXPECT_EQ(frames->spriteFrameByName("nopos")->getRect(), Rect(0, 0, 0, 0));
}

TEST_F(SpriteSheetTest, RemovingASheetRemovesOnlyTheFramesItAdded) {
  // Both sheets define "shared" with different rectangles, so the rectangle found later tells
  // which sheet supplied the frame.
  sheet("first.sp", frameXml("shared", "{0,0}", "{1,1}") + frameXml("one", "{1,0}", "{1,1}"));
  sheet("second.sp", frameXml("shared", "{2,0}", "{2,2}") + frameXml("two", "{3,0}", "{1,1}"));
  ASSERT_TRUE(frames->addSpriteFramesWithPel("first.sp"));
  ASSERT_TRUE(frames->addSpriteFramesWithPel("second.sp"));
  SpriteFrame* shared = frames->spriteFrameByName("shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->getRect(), Rect(0, 0, 1, 1));  // the first loaded stays
  Texture2D* texture = TextureCache::shared()->textureForKey("second.png");
  ASSERT_NE(texture, nullptr);

  // "shared" is listed in this sheet too, but it came from the first one, so removal must leave
  // it. Going by the names in the document alone would take it away from the sheet that still
  // counts as loaded.
  frames->removeSpriteFramesFromXml("second.sp");
  EXPECT_EQ(frames->spriteFrameByName("shared"), shared);
  EXPECT_EQ(frames->spriteFrameByName("two"), nullptr);
  EXPECT_NE(frames->spriteFrameByName("one"), nullptr);
  EXPECT_FALSE(frames->loadedFileNames().count("second.sp"));
  // Removing a sheet's frames does not evict its texture; the cache still returns the same object.
  EXPECT_EQ(TextureCache::shared()->textureForKey("second.png"), texture);

  frames->removeSpriteFramesFromXml("never-loaded.sp");
  // The cast picks the overload taking a path, since a bare null pointer would fit the one taking
  // an XML document as well.
  frames->removeSpriteFramesFromXml(static_cast<const char*>(nullptr));
  // Removing by path depends on reading the sheet. With the file gone, "shared" and "one" both
  // stay and the sheet is still recorded as loaded, so frames and record keep agreeing.
  resources->files.erase("first.sp");  // unreadable now: nothing changes
  frames->removeSpriteFramesFromXml("first.sp");
  EXPECT_EQ(frames->count(), 2u);
  EXPECT_TRUE(frames->loadedFileNames().count("first.sp"));

  ASSERT_TRUE(frames->addSpriteFramesWithPel("second.sp"));  // loads again once removed
  EXPECT_NE(frames->spriteFrameByName("two"), nullptr);
}

// Whatever takes a frame of a loaded sheet out of the cache also forgets the sheet, so that
// loading it again reads the file and brings the frame back.
TEST_F(SpriteSheetTest, EveryRemovalOfASheetsFrameForgetsTheSheet) {
  // Each row is one way for frame "a" to leave the cache. If the sheet's path stayed recorded
  // afterwards, the next load would return early as already done and "a" would stay missing.
  struct Row {
    const char* name;
    std::function<void(SpriteFrameCache*)> remove;
  } const rows[] = {
      {"by name", [](SpriteFrameCache* c) { c->removeSpriteFrameByName("a"); }},
      {"with its texture",
       [](SpriteFrameCache* c) { c->removeSpriteFramesFromTexture(TextureCache::shared()->textureForKey("s.png")); }},
      {"by a document",
       [](SpriteFrameCache* c) {
         tinyxml2::XMLDocument document;
         // The parsed document carries a name and nothing else, which is enough for removal.
         document.Parse("<Frames Name=\"a\"/>");
         c->removeSpriteFramesFromXml(&document);
       }},
      {"replaced under its name",
       [](SpriteFrameCache* c) {
         // The new frame uses another texture and takes over the name "a", so the sheet's own
         // frame is gone although the name is still present.
         c->addSpriteFrame(SpriteFrame::createWithTexture(autoreleased(new Texture2D), Rect(0, 0, 1, 1)), "a");
       }},
      {"unused and not held", [](SpriteFrameCache* c) { c->removeUnusedSpriteFrames(); }},
  };
  sheet("s.sp", frameXml("a", "{0,0}", "{1,1}") + frameXml("b", "{1,0}", "{1,1}"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(frames->addSpriteFramesWithPel("s.sp"));
    // Newly loaded frames may still be referenced by the release pool. Draining it leaves the
    // cache as their holder, without which the row that removes unused frames would find none.
    ReleasePool::current().drain();
    const long before = opens("s.sp");
    r.remove(frames);
    EXPECT_FALSE(frames->loadedFileNames().count("s.sp"));
    ASSERT_TRUE(frames->addSpriteFramesWithPel("s.sp"));
    // Exactly one more open proves that the second load read the file rather than being answered
    // from the record of loaded sheets.
    EXPECT_EQ(opens("s.sp"), before + 1);
    EXPECT_NE(frames->spriteFrameByName("a"), nullptr);
    // Some rows take out "a" alone and others both frames; after reloading, both names must be
    // found either way.
    EXPECT_NE(frames->spriteFrameByName("b"), nullptr);
    // Empties the cache so that the next row starts with its load instead of finding the sheet
    // already there.
    frames->removeSpriteFrames();
  }
}

TEST_F(SpriteSheetTest, APurgeKeepsTheFramesOfHeldSheetsAndForgetsTheOthers) {
  sheet("held.sp", frameXml("h", "{0,0}", "{1,1}"));
  sheet("loose.sp", frameXml("free", "{0,0}", "{1,1}"));
  resources->files["fx/frames.plist"] =
      "<plist><dict><key>frames</key><dict><key>p</key><dict><key>x</key><string>0</string></dict></dict>"
      "<key>metadata</key><dict><key>textureFileName</key><string>held.png</string></dict></dict></plist>";
  // A hold is set by path and may come before the sheet is loaded.
  frames->holdSheet("held.sp");
  ASSERT_TRUE(frames->addSpriteFramesWithPel("held.sp"));
  ASSERT_TRUE(frames->addSpriteFramesWithPel("loose.sp"));
  frames->addSpriteFramesWithFile("fx/frames.plist");
  ReleasePool::current().drain();
  // No sprite uses any of these frames, so the hold alone decides: "h" stays with its sheet's
  // record, while the loose sheet and the property list are forgotten together with their frames.
  frames->removeUnusedSpriteFrames();
  EXPECT_NE(frames->spriteFrameByName("h"), nullptr);
  EXPECT_TRUE(frames->loadedFileNames().count("held.sp"));
  EXPECT_EQ(frames->spriteFrameByName("free"), nullptr);
  EXPECT_FALSE(frames->loadedFileNames().count("loose.sp"));
  EXPECT_FALSE(frames->loadedFileNames().count("fx/frames.plist"));
  // Releasing removes nothing by itself; the frames go at the next purge.
  frames->releaseSheet("held.sp");
  frames->removeUnusedSpriteFrames();
  EXPECT_EQ(frames->spriteFrameByName("h"), nullptr);
  EXPECT_FALSE(frames->loadedFileNames().count("held.sp"));
}

TEST_F(SpriteSheetTest, ASpriteFromAFrameNameDrawsItsRectangle) {
  sheet("draw.sp", frameXml("greenblue", "{1,0}", "{2,1}"));
  ASSERT_TRUE(frames->addSpriteFramesWithPel("draw.sp"));
  // Turns off smoothing between texels. The sprite is enlarged ten times, and with blending the
  // sampled pixels and the edge at x = 30 would not be pure colours.
  TextureCache::shared()->textureForKey("draw.png")->setAliasTexParameters();
  // Empty, unknown and null names and a null frame all give a null sprite without a message box,
  // so callers have to test the result.
  for (const char* name : {"", "unknown"}) EXPECT_EQ(Sprite::createWithSpriteFrameName(name), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrameName(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr, true), nullptr);
  EXPECT_TRUE(shownMessageBoxes().empty());

  Sprite* sprite = Sprite::createWithSpriteFrameName("greenblue", true);
  ASSERT_NE(sprite, nullptr);
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setPosition(10, 10);
  // The 2 x 1 rectangle now covers (10, 10) to (30, 20): green from x = 10 to 20, blue from 20 to
  // 30. The pixels at x = 15 and 25 are the middles of those two texels.
  sprite->setScale(10);
  scene->addChild(sprite);
  enginetest::Frame frame = render();
  EXPECT_PIXEL(frame, 15, 15, 0, 255, 0);
  EXPECT_PIXEL(frame, 25, 15, 0, 0, 255);
  // Nothing may be drawn from x = 30 on. The next texel of the sheet is white, so a rectangle read
  // too wide would show here.
  EXPECT_EQ(frame.countDiffering(30, 0, 64, 48, kClear), 0);
}

TEST_F(SpriteSheetTest, AnimationSetsCarryTheirSettingsAndSkipWhatTheyCannotShow) {
  sheet("anim/frames.sp", frameXml("f1", "{0,0}", "{1,1}") + frameXml("f2", "{1,0}", "{1,1}"));
  // The sheets are named after the animations that use them, so loading must handle the sheets
  // first or no frame name would be found. The missing second sheet does not make the whole set
  // fail.
  resources->files["anim/walk.anik"] =
      "<Animations Name=\"walk\" delayUnits=\"0.25\" Loop=\"true\" RestoreOriginalFrame=\"1\">"
      "  <spriteframe Value=\"f1\"/><spriteframe Value=\"nope\"/><spriteframe/><spriteframe Value=\"f2\"/>"
      "  <spriteframe Value=\"f1\"/></Animations>"
      "<Animations Name=\"carried\"><spriteframe Value=\"f2\"/></Animations>"
      "<Animations Name=\"once\" delayUnits=\"x\" Loop=\"0\" RestoreOriginalFrame=\"false\">"
      "  <spriteframe Value=\"f1\"/></Animations>"
      "<Animations Name=\"empty\"><spriteframe Value=\"nope\"/></Animations>"
      "<Animations delayUnits=\"2\"><spriteframe Value=\"f1\"/></Animations>"
      "<Animations Name=\"after\" Loop=\"true\"><spriteframe Value=\"f1\"/></Animations>"
      "<spritesheets Value=\"anim/frames.sp\"/><spritesheets Value=\"anim/missing.sp\"/>";
  ASSERT_TRUE(animations->addAnimationsWithPel("anim/walk.anik"));
  // Kept are "walk", "carried", "once" and "after". "empty" has no frame that can be found, and
  // the nameless set has nothing to be stored under.
  EXPECT_EQ(animations->count(), 4u);

  Animation* walk = animations->animationByName("walk");
  ASSERT_NE(walk, nullptr);
  // Five frame elements are listed. The unknown name and the element without a value drop out, and
  // the repeated "f1" stays, giving f1, f2, f1.
  ASSERT_EQ(walk->getFrames().size(), 3u);
  const char* order[] = {"f1", "f2", "f1"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(walk->getFrames()[i]->getSpriteFrame(), frames->spriteFrameByName(order[i]));
    EXPECT_FLOAT_EQ(walk->getFrames()[i]->getDelayUnits(), 1);
    EXPECT_EQ(walk->getFrames()[i]->getUserInfo(), nullptr);
  }
  // The file's delayUnits is the length of one unit for the whole animation; each frame then lasts
  // one such unit. RestoreOriginalFrame="1" counts as true here, although a sheet's Rotate accepts
  // just the word "true".
  EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.25f);
  EXPECT_EQ(walk->getLoops(), Animation::kLoopForever);
  EXPECT_TRUE(walk->getRestoreOriginalFrame());

  // This element has no settings, so it takes over those of the one before it. Reordering the
  // elements of a set can therefore change how they play.
  Animation* carried = animations->animationByName("carried");
  ASSERT_NE(carried, nullptr);
  EXPECT_FLOAT_EQ(carried->getDelayPerUnit(), 0.25f);
  EXPECT_EQ(carried->getLoops(), Animation::kLoopForever);
  EXPECT_TRUE(carried->getRestoreOriginalFrame());

  Animation* once = animations->animationByName("once");
  ASSERT_NE(once, nullptr);
  // An unreadable number leaves the previous delay in place rather than setting it to zero.
  // Loop="0" means played once, not zero times.
  EXPECT_FLOAT_EQ(once->getDelayPerUnit(), 0.25f);  // "x" is no number
  EXPECT_EQ(once->getLoops(), 1u);
  EXPECT_FALSE(once->getRestoreOriginalFrame());

  EXPECT_EQ(animations->animationByName("empty"), nullptr);
  // The delay carried here is 2, from the element just before, although that one was dropped for
  // want of a name. Its settings are read before it is rejected.
  Animation* after = animations->animationByName("after");  // the nameless one's delay carries
  ASSERT_NE(after, nullptr);
  EXPECT_FLOAT_EQ(after->getDelayPerUnit(), 2);
  EXPECT_EQ(after->getLoops(), Animation::kLoopForever);

  EXPECT_FALSE(animations->addAnimationsWithPel("anim/none.anik"));
  EXPECT_FALSE(animations->addAnimationsWithPel(nullptr));
  // The single box comes from the null path; the missing file before it, like the missing sheet
  // earlier, fails silently.
  EXPECT_EQ(shownMessageBoxes().size(), 1u);
}

TEST_F(SpriteSheetTest, RemovingAnAnimationSetTakesItsSheetsAndAnimations) {
  sheet("a.sp", frameXml("f1", "{0,0}", "{1,1}"));
  sheet("b.sp", frameXml("f2", "{0,0}", "{1,1}"));
  sheet("other.sp", frameXml("o", "{0,0}", "{1,1}"));
  resources->files["set.anik"] =
      "<spritesheets Value=\"a.sp\"/><spritesheets Value=\"b.sp\"/>"
      "<Animations Name=\"x\" delayUnits=\"0.1\"><spriteframe Value=\"f1\"/></Animations>"
      "<Animations Name=\"y\"><spriteframe Value=\"f2\"/></Animations>";
  // This sheet and the animation "keep" are not part of the set, so they show whether removal
  // stays within what the set lists.
  ASSERT_TRUE(frames->addSpriteFramesWithPel("other.sp"));
  Animation* keep = Animation::create();
  animations->addAnimation(keep, "keep");
  ASSERT_TRUE(animations->addAnimationsWithPel("set.anik"));
  EXPECT_EQ(animations->count(), 3u);
  // The second pass repeats the removal when nothing is left to remove. It must leave the same
  // single animation and single frame.
  for (int i = 0; i < 2; ++i) {
    animations->removeAnimationsFromXml("set.anik");
    EXPECT_EQ(animations->count(), 1u);
    EXPECT_EQ(animations->animationByName("keep"), keep);
    EXPECT_EQ(frames->count(), 1u);
    EXPECT_NE(frames->spriteFrameByName("o"), nullptr);
    EXPECT_FALSE(frames->loadedFileNames().count("a.sp"));
  }
  animations->removeAnimationsFromXml("missing.anik");
  EXPECT_EQ(animations->count(), 1u);
}

TEST_F(SpriteSheetTest, PropertyListsNestDictionariesAndReadEveryValueAsText) {
  // The list covers the awkward cases: true and false elements whose tag is the value, an empty
  // string element, "name" given twice, where the later value wins, and a last key with no value
  // after it, which is dropped.
  resources->files["p.plist"] =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>name</key><string>dot</string>"
      "<key>count</key><integer>12</integer>"
      "<key>inner</key><dict><key>deep</key><dict><key>x</key><real>1.5</real></dict></dict>"
      "<key>yes</key><true/><key>no</key><false/><key>blank</key><string/>"
      "<key>name</key><string>again</string>"
      "<key>dangling</key></dict></plist>";
  Dictionary* d = Dictionary::createWithResource("p.plist");
  ASSERT_NE(d, nullptr);
  std::string text;
  const struct {
    const char* key;
    const char* value;
  } values[] = {{"name", "again"}, {"count", "12"}, {"yes", "true"}, {"no", "false"}, {"blank", ""}};
  for (const auto& v : values) {
    SCOPED_TRACE(v.key);
    ASSERT_TRUE(d->textForKey(v.key, &text));
    EXPECT_EQ(text, v.value);
  }
  EXPECT_EQ(d->objectForKey("dangling"), nullptr);
  // Looks up the inner dictionary before using it, so that a missing level fails the assertion
  // below instead of crashing the test.
  Dictionary* deep = d->dictionaryForKey("inner") ? d->dictionaryForKey("inner")->dictionaryForKey("deep") : nullptr;
  ASSERT_NE(deep, nullptr);
  EXPECT_FLOAT_EQ(deep->floatForKey("x"), 1.5f);

  // Needed are a plist element at the top and a dictionary inside it. One file lacks the
  // dictionary, one the plist, and the third does not exist; each gives null, not an empty
  // dictionary.
  resources->files["nodict.plist"] = "<plist><array/></plist>";
  resources->files["noplist.plist"] = "<dict/>";
  for (const char* path : {"nodict.plist", "noplist.plist", "missing.plist"})
    EXPECT_EQ(Dictionary::createWithResource(path), nullptr) << path;
}

TEST_F(SpriteSheetTest, PropertyListFramesAndParticlesLoadThroughTheResources) {
  resources->files["fx/frames.plist"] =
      "<plist><dict><key>frames</key><dict>"
      "<key>p</key><dict><key>frame</key><string>{{1,0},{2,1}}</string><key>rotated</key><true/></dict>"
      "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
      "<key>textureFileName</key><string>fx/atlas.png</string></dict></dict></plist>";
  resources->files["fx/atlas.png"] = sheetPng();
  frames->addSpriteFramesWithFile("fx/frames.plist");
  // Repeats the load to show that property lists, like sheets, are opened once and then known by
  // their path.
  frames->addSpriteFramesWithFile("fx/frames.plist");
  EXPECT_EQ(opens("fx/frames.plist"), 1);
  SpriteFrame* p = frames->spriteFrameByName("p");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isRotated());
  EXPECT_EQ(p->getTexture(), TextureCache::shared()->textureForKey("fx/atlas.png"));
  frames->addSpriteFramesWithFile("fx/none.plist");
  // A failed load must not be recorded, or a later attempt would be taken as already done.
  EXPECT_FALSE(frames->loadedFileNames().count("fx/none.plist"));

  resources->files["fx/dot.plist"] =
      "<plist><dict><key>maxParticles</key><integer>7</integer>"
      "<key>textureFileName</key><string>fx/atlas.png</string></dict></plist>";
  ParticleSystemQuad* particles = ParticleSystemQuad::create("fx/dot.plist");
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles->getTotalParticles(), 7u);
  EXPECT_EQ(particles->getTexture(), TextureCache::shared()->textureForKey("fx/atlas.png"));
  // Checks the earlier calls too: the missing frame list raised no box. A missing particle file,
  // tried next, gives null and does raise one.
  EXPECT_TRUE(shownMessageBoxes().empty());
  EXPECT_EQ(ParticleSystemQuad::create("fx/missing.plist"), nullptr);
  EXPECT_EQ(shownMessageBoxes().size(), 1u);
}

}  // namespace
