/*
 * Draws sprites made of a few solid texels into a small target and compares single pixels read
 * back, so that rectangles, rotation, flips, trimming, blending and batching are judged by the
 * picture. Sprites are mostly enlarged until a texel covers a block of ten pixels, whose middle is
 * sampled. The later tests exercise the quad atlas, the two caches and the geometry parser without
 * the render fixture. The caches are shared instances, so the tests that fill them empty them
 * again, and reference counts decide what survives a purge.
 */
#include <gtest/gtest.h>
#include <vector>
#include "engine/Dictionary.h"
#include "engine/GLStateCache.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/StringObject.h"
#include "engine/Texture2D.h"
#include "engine/TextureAtlas.h"
#include "engine/TextureCache.h"
#include "fixtures/RenderFixture.h"

using namespace eng;
using enginetest::Frame;
using enginetest::texelTexture;

namespace {

const Color4B R(255, 0, 0, 255), G(0, 255, 0, 255), W(255, 255, 255, 255), Y(255, 255, 0, 255),
    K(0, 0, 0, 255);

// 4 x 2 texels, rows from the top: R G W Y / K W G R.
Texture2D* sheet() { return texelTexture(4, 2, {R, G, W, Y, K, W, G, R}); }

// The target is 80 x 60 pixels, room for sprites of up to four texels side by side at ten pixels
// each. Its clear colour is pure blue, so blue in an expectation means that nothing was drawn
// there.
class SpriteTest : public enginetest::RenderTest {
protected:
  SpriteTest() : RenderTest(80, 60) {}
  // Frames refer to textures, so the frame cache is purged first, and both before the base class
  // takes down the rendering.
  void TearDown() override {
    SpriteFrameCache::purgeSharedSpriteFrameCache();
    TextureCache::purgeSharedTextureCache();
    RenderTest::TearDown();
  }
  // Lower-left corner at (x, y), ten pixels a texel.
  Sprite* place(Sprite* s, float x, float y, Node* parent = nullptr) {
    // With the anchor in the corner, scaling leaves (x, y) fixed and grows the sprite right and
    // up. The sprite goes into the scene unless another parent is given.
    s->setAnchorPoint(Point(0, 0));
    s->setPosition(x, y);
    s->setScale(10);
    s->setAnchorPoint(Point(0, 0));
    (parent ? parent : scene)->addChild(s);
    return s;
  }
};

// The colour at texel (tx, ty) of a sprite placed at (x, y), ty counted from the top.
#define EXPECT_TEXEL(f, x, y, tx, ty, rows, c) \
  EXPECT_PIXEL(f, (x) + (tx) * 10 + 5, (y) + ((rows) - 1 - (ty)) * 10 + 5, (c).r, (c).g, (c).b)

TEST_F(SpriteTest, ShowsItsTextureRectangle) {
  // Each call of sheet() builds a new texture, so two sprites made this way do not share one.
  // Tests that need a common texture keep it in a variable.
  Sprite* whole = place(Sprite::createWithTexture(sheet()), 0, 0);
  EXPECT_EQ(whole->getContentSize(), Size(4, 2));
  Sprite* part = place(Sprite::createWithTexture(sheet(), Rect(1, 0, 2, 2)), 45, 0);
  EXPECT_EQ(part->getContentSize(), Size(2, 2));
  Frame f = render();
  EXPECT_TEXEL(f, 0, 0, 0, 0, 2, R);
  // Rows count from the top but pixels from the bottom: texel (3, 0) of two rows is sampled at x =
  // 3 * 10 + 5 = 35 and y = (2 - 1 - 0) * 10 + 5 = 15.
  EXPECT_TEXEL(f, 0, 0, 3, 0, 2, Y);
  EXPECT_TEXEL(f, 0, 0, 0, 1, 2, K);
  EXPECT_TEXEL(f, 45, 0, 0, 0, 2, G);
  EXPECT_TEXEL(f, 45, 0, 1, 0, 2, W);
  EXPECT_TEXEL(f, 45, 0, 0, 1, 2, W);
  EXPECT_TEXEL(f, 45, 0, 1, 1, 2, G);
  // The part is two texels wide and ends at x = 45 + 20 = 65, so x = 66 is the first sample beyond
  // it.
  EXPECT_PIXEL(f, 66, 5, 0, 0, 255);  // nothing right of it
}

TEST_F(SpriteTest, RotatedFramesAndFlips) {
  // The picture R G / W Y (2 x 2) and K W (2 x 1) stored a quarter turn clockwise: its top row
  // runs down the right column. Texture 3 x 2: columns [K R][W G] ... built so that a rotated
  // rectangle reads back upright.
  Texture2D* t = texelTexture(3, 2, {K, W, R, W, Y, G});
  Retained keep(t);  // each row's sprite goes before the next
  // Rect (1, 0) with the picture's size 2 x 2, stored rotated: texture columns 1-2, rows 0-1.
  struct Row {
    const char* name;
    bool flipX, flipY;
    Color4B tl, tr, bl, br;  // the picture as drawn
  } rows[] = {
      {"upright", false, false, R, G, W, Y},
      {"flipX", true, false, G, R, Y, W},
      {"flipY", false, true, W, Y, R, G},
      {"both", true, true, Y, W, G, R},
  };
  // Flips act on the picture as seen, after it has been turned upright. FlipX must swap left and
  // right, giving G R / Y W; applied to the stored texels instead, it would swap top and bottom.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sprite* s = place(Sprite::createWithTexture(t, Rect(1, 0, 2, 2), true), 10, 10);
    EXPECT_TRUE(s->isTextureRectRotated());
    s->setFlipX(row.flipX);
    s->setFlipY(row.flipY);
    Frame f = render();
    EXPECT_TEXEL(f, 10, 10, 0, 0, 2, row.tl);
    EXPECT_TEXEL(f, 10, 10, 1, 0, 2, row.tr);
    EXPECT_TEXEL(f, 10, 10, 0, 1, 2, row.bl);
    EXPECT_TEXEL(f, 10, 10, 1, 1, 2, row.br);
    // Each row draws in the same place, so the old sprite has to go before the next one is
    // rendered.
    s->removeFromParent();
  }
}

TEST_F(SpriteTest, FlipsOfAnUnrotatedRectangle) {
  // The rectangle shows R G over K W. Flipped in x it is G R / W K, flipped in y it is K W / R G;
  // the two samples are opposite corners of those pictures.
  Sprite* s = place(Sprite::createWithTexture(sheet(), Rect(0, 0, 2, 2)), 0, 0);
  s->setFlipX(true);
  Frame f = render();
  EXPECT_TEXEL(f, 0, 0, 0, 0, 2, G);
  EXPECT_TEXEL(f, 0, 0, 1, 1, 2, K);
  // The flips are independent, so the first is undone to see the second alone.
  s->setFlipX(false);
  s->setFlipY(true);
  f = render();
  EXPECT_TEXEL(f, 0, 0, 0, 0, 2, K);
  EXPECT_TEXEL(f, 0, 0, 1, 1, 2, G);
}

TEST_F(SpriteTest, ColourAndOpacity) {
  Texture2D* white = texelTexture(1, 1, {W});
  Sprite* half = place(Sprite::createWithTexture(white), 0, 0);
  // Over blue, white at 128/255 gives about 255 * 0.502 = 128 in red and green. Blue is full in
  // both sprite and background and stays 255.
  half->setOpacity(128);
  Sprite* red = place(Sprite::createWithTexture(white), 20, 0);
  red->setColor(Color3B(255, 0, 0));
  Texture2D* pre = texelTexture(1, 1, {W});
  // With premultiplied alpha the opacity has to scale the colour as well as the alpha, since the
  // texture colour is taken as already multiplied. The result must equal the plain
  // half-transparent sprite, which is why both expect the same pixel.
  pre->setPremultipliedAlpha(true);
  Sprite* halfPre = place(Sprite::createWithTexture(pre), 40, 0);
  EXPECT_TRUE(halfPre->isOpacityModifyRGB());
  halfPre->setOpacity(128);
  Sprite* hidden = place(Sprite::createWithTexture(white), 60, 0);
  hidden->setOpacity(0);
  Frame f = render();
  EXPECT_PIXEL(f, 5, 5, 128, 128, 255);
  EXPECT_PIXEL(f, 25, 5, 255, 0, 0);
  EXPECT_PIXEL(f, 45, 5, 128, 128, 255);
  EXPECT_PIXEL(f, 65, 5, 0, 0, 255);
}

TEST_F(SpriteTest, DisplayFrameWithTrimOffsetAndAnchor) {
  // A 2 x 2 rectangle trimmed out of a 4 x 4 picture, its centre one texel right of and
  // below the picture's centre.
  SpriteFrame* frame = SpriteFrame::createWithTexture(sheet(), Rect(1, 0, 2, 2), false, Point(1, -1), Size(4, 4));
  Retained keep(frame);
  Sprite* s = Sprite::createWithSpriteFrame(frame);
  ASSERT_NE(s, nullptr);
  // Layout uses the untrimmed size of 4 x 4, so anchor and position are the same whether or not
  // the picture was trimmed.
  EXPECT_EQ(s->getContentSize(), Size(4, 4));
  EXPECT_EQ(s->getAnchorPoint(), Point(0.5f, 0.5f));
  s->setScale(10);
  s->setPosition(40, 30);  // the picture covers (20, 10)-(60, 50)
  scene->addChild(s);
  EXPECT_TRUE(s->isFrameDisplayed(frame));
  Frame f = render();
  // The trimmed rectangle covers (40, 10)-(60, 30): picture texels (2..3, 2..3).
  EXPECT_PIXEL(f, 45, 25, 0, 255, 0);
  // The rectangle's centre is at (40 + 10, 30 - 10) = (50, 20), and at ten pixels a texel it
  // reaches ten to every side. Its upper left and lower right texels are both green; the samples
  // left of and above it must stay clear.
  EXPECT_PIXEL(f, 55, 15, 0, 255, 0);
  EXPECT_PIXEL(f, 35, 25, 0, 0, 255);
  EXPECT_PIXEL(f, 45, 35, 0, 0, 255);

  Sprite* other = Sprite::createWithTexture(sheet());
  // Switching an existing sprite to a frame replaces both its rectangle and its content size,
  // which had been those of the whole texture.
  other->setDisplayFrame(frame);
  EXPECT_EQ(other->getTextureRect(), Rect(1, 0, 2, 2));
  EXPECT_EQ(other->getContentSize(), Size(4, 4));
  SpriteFrame* shown = s->displayFrame();
  // The trim data survives the way from frame to sprite and back.
  EXPECT_EQ(shown->getOffset(), Point(1, -1));
  EXPECT_EQ(shown->getOriginalSize(), Size(4, 4));
}

TEST_F(SpriteTest, ContentScaleMakesPointsOfPixels) {
  director()->setContentScaleFactor(2);
  Sprite* s = Sprite::createWithTexture(sheet());  // 4 x 2 pixels: 2 x 1 points
  EXPECT_EQ(s->getContentSize(), Size(2, 1));
  Sprite* part = Sprite::createWithTexture(sheet(), Rect(1, 0, 1, 1));  // pixels (2, 0)-(4, 2)
  // The factor matters while the sprite is being made, when its rectangle is turned from points
  // into pixels. Setting it back to 1 lets the rest of the test count in plain pixels.
  director()->setContentScaleFactor(1);
  place(part, 0, 0);
  // The part measures 1 x 1 point but holds 2 x 2 texels, so a scale of 20 again makes each texel
  // ten pixels wide. The texels shown are W Y over G R.
  part->setScale(20);
  Frame f = render();
  EXPECT_PIXEL(f, 5, 15, 255, 255, 255);
  EXPECT_PIXEL(f, 15, 15, 255, 255, 0);
  EXPECT_PIXEL(f, 5, 5, 0, 255, 0);
}

TEST_F(SpriteTest, FactoriesGiveNullForNothing) {
  EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrameName(""), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
  // Puts a frame into the cache by hand, so the lookup by name needs no image file. "nothing.png"
  // above shows that an uncached name is not tried as anything else.
  SpriteFrameCache::shared()->addSpriteFrame(SpriteFrame::createWithTexture(sheet(), Rect(0, 0, 1, 1)), "a.png");
  Sprite* s = Sprite::createWithSpriteFrameName("a.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(1, 1));
  Sprite* empty = Sprite::create();
  scene->addChild(empty);
  render();  // a sprite without a texture draws nothing and does not fail
}

// The same sprites drawn batched and one by one give the same picture; the batch in one call.
TEST_F(SpriteTest, ABatchDrawsLikeSeparateSpritesInOneCall) {
  Texture2D* t = sheet();
  Retained keep(t);
  // Builds the same tree under the scene or under a batch. Order values differ from the order of
  // adding: "a" is added first but drawn after "b", and the child with -1 goes beneath its parent,
  // where it shows through at half opacity.
  auto build = [&](Node* parent) {
    Sprite* a = Sprite::createWithTexture(t, Rect(0, 0, 2, 2));
    a->setPosition(15, 15);
    a->setScale(10);
    a->setRotation(90);
    a->setFlipX(true);
    parent->addChild(a, 1);
    Sprite* b = Sprite::createWithTexture(t, Rect(1, 0, 2, 2), true);
    b->setAnchorPoint(Point(0, 0));
    b->setPosition(40, 5);
    b->setScale(10);
    b->setOpacity(128);
    parent->addChild(b, 0);
    Sprite* child = Sprite::createWithTexture(t, Rect(3, 0, 1, 1));  // yellow, behind b
    child->setAnchorPoint(Point(0, 0));
    // The position is in the parent's units: b starts at (40, 5) and is scaled by 10, so the child
    // covers (50, 15) to (60, 25), the upper right texel of b.
    child->setPosition(1, 1);
    b->addChild(child, -1);
    Sprite* over = Sprite::createWithTexture(t, Rect(0, 1, 1, 1));  // black, over a
    over->setPosition(20, 20);
    over->setScale(6);
    parent->addChild(over, 2);
    Sprite* hidden = Sprite::createWithTexture(t);
    hidden->setVisible(false);
    parent->addChild(hidden);
  };
  build(scene);
  Frame separate = render();
  // The draw counter keeps running, so one frame's calls are the difference around a second render
  // of an unchanged scene.
  unsigned before = Renderer::drawCallCount();
  render();
  unsigned separateCalls = Renderer::drawCallCount() - before;
  // The separate sprites must be gone before the batch is built, or both sets would be drawn over
  // each other and counted together.
  scene->removeAllChildren();

  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t);
  scene->addChild(batch);
  build(batch);
  Frame batched = render();
  before = Renderer::drawCallCount();
  render();
  EXPECT_EQ(Renderer::drawCallCount() - before, 1u);
  EXPECT_EQ(separateCalls, 1u);  // like quads join one draw, batch node or not
  // Two sprites at the top, the child and the small black one make four quads. The invisible
  // sprite takes none.
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4u);
  int differing = 0;
  for (int y = 0; y < batched.height(); ++y)
    for (int x = 0; x < batched.width(); ++x) {
      enginetest::Rgba a = batched.at(x, y), b = separate.at(x, y);
      // Allows a difference of 2 per channel, so small rounding differences do not count.
      if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(SpriteTest, ABatchTakesOnlySpritesOfItsTexture) {
  Texture2D* t = sheet();
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t);
  // A plain node and a sprite with another texture are turned away without being added. A batch
  // draws its quads with one texture, so neither could be part of it.
  batch->addChild(Node::create());
  batch->addChild(Sprite::createWithTexture(texelTexture(1, 1, {W})));
  EXPECT_EQ(batch->getChildrenCount(), 0u);
  Sprite* s = Sprite::createWithTexture(t);
  batch->addChild(s);
  EXPECT_EQ(s->getBatchNode(), batch);
  // The same limits hold further down: a sprite inside a batch refuses such children too, and
  // refuses a change to another texture.
  s->addChild(Sprite::createWithTexture(texelTexture(1, 1, {W})));
  s->addChild(Node::create());
  EXPECT_EQ(s->getChildrenCount(), 0u);
  s->setTexture(texelTexture(1, 1, {W}));
  EXPECT_EQ(s->getTexture(), t);
  EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
  s->removeFromParent();
  // Leaving the batch clears the link, so the sprite no longer points at a batch it is not in.
  EXPECT_EQ(s->getBatchNode(), nullptr);
}

TEST_F(SpriteTest, OneTextureBindAndOneProgramForManySpritesOfATexture) {
  Texture2D* t = sheet();
  for (int i = 0; i < 8; ++i) place(Sprite::createWithTexture(t, Rect(0, 0, 1, 1)), float(i * 10), 0);
  // The first frame brings the cached state up to date, so that the second shows the steady cost.
  // The limit is at most one because state that is still set may need no change at all.
  render();
  unsigned binds = glstate::textureBinds(), switches = glstate::programSwitches();
  render();
  EXPECT_LE(glstate::textureBinds() - binds, 1u);
  EXPECT_LE(glstate::programSwitches() - switches, 1u);
}

TEST(TextureAtlasTest, QuadsByIndex) {
  TextureAtlas atlas;
  // Starts with room for two quads, so the third has to make the atlas grow. Keeping quads needs
  // no texture.
  atlas.initWithTexture(nullptr, 2);
  TexQuad q[3];
  // The x value serves as a label for following each quad: the order goes from 0 to 1 0 to 1 2 0.
  for (int i = 0; i < 3; ++i) q[i].bl.x = float(i);
  atlas.updateQuad(q[0], 5);  // past the end: appended
  atlas.insertQuad(q[1], 0);
  atlas.insertQuad(q[2], 1);
  ASSERT_EQ(atlas.getTotalQuads(), 3u);
  EXPECT_GE(atlas.getCapacity(), 3u);
  EXPECT_EQ(atlas.getQuads()[0].bl.x, 1);
  EXPECT_EQ(atlas.getQuads()[1].bl.x, 2);
  EXPECT_EQ(atlas.getQuads()[2].bl.x, 0);
  // An index past the end removes nothing. Removing the first quad then moves the others down,
  // leaving 2 0.
  atlas.removeQuadAtIndex(7);
  atlas.removeQuadAtIndex(0);
  EXPECT_EQ(atlas.getQuads()[0].bl.x, 2);
  // Shrinking below the number of quads cuts the list off at the new capacity.
  atlas.resizeCapacity(1);
  EXPECT_EQ(atlas.getTotalQuads(), 1u);
  atlas.drawQuads(BlendFunc::alphaNonPremultiplied());  // no texture: nothing
}

TEST(TextureCacheTest, KeysAreExactAndRemovalKeepsTexturesStillHeld) {
  TextureCache* cache = TextureCache::shared();
  Texture2D* t = new Texture2D;  // this reference stands for a sprite's
  cache->addTexture(t, "UI/a.png");
  EXPECT_EQ(cache->addImage("UI/a.png"), t);
  EXPECT_EQ(cache->textureForKey("ui/a.png"), nullptr);
  // The key differs in case, so the cached texture is not used, and no image can be loaded under
  // that name either.
  EXPECT_EQ(cache->addImage("ui/a.png"), nullptr);
  cache->removeTextureForKey("ui/a.png");
  EXPECT_EQ(cache->count(), 1u);
  // The texture has two holders, the cache and this test, so it does not count as unused.
  cache->removeUnusedTextures();
  EXPECT_EQ(cache->count(), 1u);
  cache->removeTextureForKey("UI/a.png");
  EXPECT_EQ(cache->count(), 0u);
  // Removal gives up the cache's own reference and leaves the texture alive for whoever still
  // holds it.
  EXPECT_EQ(t->retainCount(), 1u);
  cache->addTexture(t, "b");
  cache->addTexture(t, "c");
  // The texture is stored under two keys, and removing it by pointer must clear both.
  cache->removeTexture(t);
  EXPECT_EQ(cache->count(), 0u);
  cache->addTexture(t, "d");
  // Now the cache is the last holder, so the purge frees the texture and the pointer must not be
  // used again.
  t->release();
  cache->removeUnusedTextures();
  EXPECT_EQ(cache->count(), 0u);
  TextureCache::purgeSharedTextureCache();
}

// Pairs are written key first for reading, while setObject takes the object first.
Dictionary* dict(std::initializer_list<std::pair<const char*, Object*>> entries) {
  Dictionary* d = Dictionary::create();
  for (auto& e : entries) d->setObject(e.second, e.first);
  return d;
}
Object* text(const char* s) { return StringObject::create(s); }

TEST(SpriteFrameCacheTest, PropertyListFormats) {
  // One frame description per format with the values it must give. The formats differ in key names
  // and in what they support, so each row uses its own keys.
  struct Row {
    const char* name;
    const char* format;
    Dictionary* frame;
    Rect rect;
    bool rotated;
    Point offset;
    Size original;
  } rows[] = {
      {"format 0", "0",
       dict({{"x", text("1")}, {"y", text("2")}, {"width", text("3")}, {"height", text("4")},
             {"offsetX", text("0.5")}, {"offsetY", text("-1")}, {"originalWidth", text("5")},
             {"originalHeight", text("-6")}}),
       Rect(1, 2, 3, 4), false, Point(0.5f, -1), Size(5, 6)},
      {"format 1", "1",
       dict({{"frame", text("{{1,2},{3,4}}")}, {"offset", text("{1,1}")}, {"sourceSize", text("{5,6}")},
             {"rotated", text("true")}}),
       Rect(1, 2, 3, 4), false, Point(1, 1), Size(5, 6)},
      {"format 2", "2",
       dict({{"frame", text("{ {1, 2}, {3, 4} }")}, {"rotated", text("true")}}), Rect(1, 2, 3, 4), true, Point(),
       Size(3, 4)},
      {"format 3", "3",
       dict({{"textureRect", text("{{8,0},{2,2}}")}, {"textureRotated", text("1")},
             {"spriteOffset", text("{-1,0}")}, {"spriteSourceSize", text("{4,4}")}}),
       Rect(8, 0, 2, 2), true, Point(-1, 0), Size(4, 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SpriteFrameCache* cache = SpriteFrameCache::shared();
    // In formats 1 to 3 "bad.png" yields no readable rectangle and must be skipped without
    // spoiling its neighbour. Format 0 reads other keys altogether, which is why the check on it
    // is left out there.
    Dictionary* plist = dict({{"frames", dict({{"f.png", row.frame}, {"bad.png", dict({{"frame", text("{1,2}")}})}})},
                              {"metadata", dict({{"format", text(row.format)}})}});
    Texture2D* t = autoreleased(new Texture2D);
    unsigned added = cache->addSpriteFramesWithDictionary(plist, t);
    SpriteFrame* f = cache->spriteFrameByName("f.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTexture(), t);
    // Two rows show fallbacks. Format 0 turns an original height of -6 into 6, and format 2, given
    // no source size, uses the frame's own 3 x 4. Format 1 ignores its rotated entry.
    EXPECT_EQ(f->getRect(), row.rect);
    EXPECT_EQ(f->isRotated(), row.rotated);
    EXPECT_EQ(f->getOffset(), row.offset);
    EXPECT_EQ(f->getOriginalSize(), row.original);
    if (std::string(row.format) != "0") {
      EXPECT_EQ(added, 1u);
      EXPECT_EQ(cache->spriteFrameByName("bad.png"), nullptr);
    }
    // Removal by dictionary goes by the frame names in it and must leave the cache empty for the
    // next row.
    cache->removeSpriteFramesFromDictionary(plist);
    EXPECT_EQ(cache->count(), 0u);
  }
  SpriteFrameCache* cache = SpriteFrameCache::shared();
  EXPECT_EQ(cache->addSpriteFramesWithDictionary(
                dict({{"frames", dict({})}, {"metadata", dict({{"format", text("7")}})}}), nullptr),
            0u);
  // A null dictionary and a "frames" entry that is text rather than a dictionary add nothing and
  // do not fail.
  EXPECT_EQ(cache->addSpriteFramesWithDictionary(nullptr, nullptr), 0u);
  EXPECT_EQ(cache->addSpriteFramesWithDictionary(dict({{"frames", text("x")}}), nullptr), 0u);
  SpriteFrameCache::purgeSharedSpriteFrameCache();
}

TEST(SpriteFrameCacheTest, RemovalByTextureAndUse) {
  SpriteFrameCache* cache = SpriteFrameCache::shared();
  Texture2D* a = autoreleased(new Texture2D);
  Texture2D* b = autoreleased(new Texture2D);
  cache->addSpriteFrame(SpriteFrame::createWithTexture(a, Rect(0, 0, 1, 1)), "a1");
  cache->addSpriteFrame(SpriteFrame::createWithTexture(a, Rect(0, 0, 1, 1)), "a2");
  cache->addSpriteFrame(SpriteFrame::createWithTexture(b, Rect(0, 0, 1, 1)), "b1");
  SpriteFrame* held = cache->spriteFrameByName("b1");
  // The extra reference plays the part of a sprite showing the frame; it is what later separates
  // "b1" from "b2".
  held->retain();
  cache->addSpriteFrame(SpriteFrame::createWithTexture(b, Rect(0, 0, 1, 1)), "b2");
  // Done before the pool is drained, while the pointer to the texture is still sure to be valid.
  cache->removeSpriteFramesFromTexture(a);
  EXPECT_EQ(cache->count(), 2u);
  // The pool still holds references to the new frames, which would make "b2" look used. After
  // draining, the cache is its one holder.
  ReleasePool::current().drain();
  cache->removeUnusedSpriteFrames();
  EXPECT_EQ(cache->count(), 1u);
  EXPECT_EQ(cache->spriteFrameByName("b1"), held);
  // Gives back the test's reference first, so that emptying the cache frees the last frame.
  held->release();
  cache->removeSpriteFrames();
  EXPECT_EQ(cache->count(), 0u);
  SpriteFrameCache::purgeSharedSpriteFrameCache();
}

TEST(SpriteFrameCacheTest, GeometryStrings) {
  Point p;
  Size s;
  Rect r;
  // Exponents are read, so -2e1 is -20, and spaces around and within the braces are allowed.
  EXPECT_TRUE(pointFromString("{1.5,-2e1}", &p));
  EXPECT_EQ(p, Point(1.5f, -20));
  EXPECT_TRUE(sizeFromString(" {3, 4} ", &s));
  EXPECT_EQ(s, Size(3, 4));
  EXPECT_TRUE(rectFromString("{{1,2},{3,4}}", &r));
  EXPECT_EQ(r, Rect(1, 2, 3, 4));
  // Each string must be refused by both parsers: a missing number or brace, text after the end,
  // letters, and "nan", which a general number reader may accept. The whole string has to match,
  // not just its beginning.
  for (const char* bad : {"", "{1}", "{1,2", "{1,2}x", "{{1,2},{3}}", "{a,b}", "{nan,1}", "{{1,2},{3,4}"})
    EXPECT_FALSE(rectFromString(bad, &r) || pointFromString(bad, &p)) << bad;
}

}  // namespace
