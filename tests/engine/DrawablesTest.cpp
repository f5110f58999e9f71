/*
 * Draws nine-slice sprites, progress timers, gradients and particle systems into a small frame and
 * checks single pixels, so that geometry, colour and blending are tested together. A drawing test
 * builds a node, adds it to the scene, calls render() and reads the Frame it returns. Pixel y
 * counts up from the bottom, as node positions do, while the rows of a texture count down from the
 * top. Pixels that nothing covers show the clear colour, opaque blue, which is why expected
 * mixtures contain blue. The plain TEST cases check limits and refused input without drawing, and
 * drain the release pool themselves.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "engine/Dictionary.h"
#include "engine/LayerGradient.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/StringObject.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/RenderFixture.h"

using namespace eng;
using enginetest::Frame;
using enginetest::texelTexture;

namespace {

// An 80 x 60 frame for the drawing tests. The shared frame and texture caches are emptied before
// the base class tears down, so a texture that one test registers, such as Particle/dot.png, is
// not found by the next.
class DrawablesTest : public enginetest::RenderTest {
protected:
  DrawablesTest() : RenderTest(80, 60) {}
  void TearDown() override {
    SpriteFrameCache::purgeSharedSpriteFrameCache();
    TextureCache::purgeSharedTextureCache();
    RenderTest::TearDown();
  }
};

// A 12 x 12 picture of nine 4 x 4 blocks, row by row from the top.
const Color4B kBlocks[9] = {Color4B(255, 0, 0, 255),   Color4B(0, 255, 0, 255),   Color4B(255, 255, 0, 255),
                            Color4B(0, 255, 255, 255), Color4B(255, 255, 255, 255), Color4B(255, 0, 255, 255),
                            Color4B(128, 0, 0, 255),   Color4B(0, 128, 0, 255),   Color4B(0, 0, 0, 255)};

// Takes picture coordinates counted from the top left, each from 0 to 11; anything else would
// index outside kBlocks. For example (5, 9) gives 2 * 3 + 1 = 7, the middle block of the bottom
// row.
Color4B block(int px, int py) { return kBlocks[(py / 4) * 3 + px / 4]; }

// The picture upright, or stored a quarter turn clockwise (the picture's top row down the
// right-hand column).
Texture2D* picture(bool rotated) {
  std::vector<Color4B> texels(144);
  // When rotated, the texel at (x, y) holds picture pixel (y, 11 - x). The picture's top row has
  // 11 - x = 0, so it lands in column 11, and its top-left pixel ends up in the top-right texel.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) texels[y * 12 + x] = rotated ? block(y, 11 - x) : block(x, y);
  return texelTexture(12, 12, texels);
}

// Stretches the 12 x 12 picture to 40 x 30. The corners must stay 4 x 4, so the centre grows to 32
// x 22. Both storage orders must give the same pixels, since the probes know nothing of the
// rotation.
TEST_F(DrawablesTest, NineSliceCornersStayUnscaledUprightOrRotated) {
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotated" : "upright");
    SpriteFrame* frame = SpriteFrame::createWithTexture(picture(rotated), Rect(0, 0, 12, 12), rotated, Point(),
                                                        Size(12, 12));
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCapInsets(), Rect(4, 4, 4, 4));  // the centre third
    s->setPreferredSize(Size(40, 30));
    s->setAnchorPoint(Point(0, 0));
    s->setPosition(10, 10);  // covers (10, 10)-(50, 40)
    scene->addChild(s);
    Frame f = render();
    // The probes sit close to the seams. The top-left corner covers x 10 to 14 and y 36 to 40, so
    // (13, 37) is still block 0 while (15, 37) is already block 1; a scaled corner would fail one
    // of them.
    struct Probe {
      int x, y, block;
    } probes[] = {
        {11, 39, 0}, {13, 37, 0}, {15, 37, 1}, {30, 39, 1}, {47, 37, 2}, {49, 39, 2},  // top row
        {11, 25, 3}, {30, 25, 4}, {49, 25, 5},                                          // middle
        {11, 10, 6}, {13, 13, 6}, {30, 11, 7}, {49, 10, 8}, {46, 13, 8},                // bottom
    };
    for (const Probe& p : probes) {
      SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
      const Color4B& c = kBlocks[p.block];
      EXPECT_PIXEL(f, p.x, p.y, c.r, c.g, c.b);
    }
    // One pixel beyond the right and the top edge of the sprite the clear colour must still show.
    EXPECT_PIXEL(f, 51, 25, 0, 0, 255);
    EXPECT_PIXEL(f, 30, 41, 0, 0, 255);
    // The next orientation must be drawn on an empty scene, or this sprite could hide a mistake in
    // it.
    s->removeFromParent();
  }
}

TEST_F(DrawablesTest, NineSliceSmallerThanItsCapsAndOddInsets) {
  SpriteFrame* frame = SpriteFrame::createWithTexture(picture(false), Rect(0, 0, 12, 12));
  // The frame serves several sprites and is used again after render(), so the test holds its own
  // reference to it.
  Retained keep(frame);
  // Smaller than the caps: the caps shrink to share the size, the centre goes.
  Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame);
  // The two caps need 4 + 4 pixels but only 4 are there, so each gets 2. Pixel 0 is red from the
  // left cap, pixel 3 yellow from the right one, and pixel 4 is already outside.
  s->setPreferredSize(Size(4, 40));
  s->setAnchorPoint(Point(0, 0));
  scene->addChild(s);
  Frame f = render();
  EXPECT_PIXEL(f, 0, 39, 255, 0, 0);
  EXPECT_PIXEL(f, 3, 39, 255, 255, 0);
  EXPECT_PIXEL(f, 4, 39, 0, 0, 255);
  // Insets with an empty centre or reaching past the picture never divide by zero.
  for (Rect insets : {Rect(4, 4, 0, 0), Rect(-5, -5, 100, 100), Rect(20, 20, 4, 4)}) {
    Scale9Sprite* odd = Scale9Sprite::createWithSpriteFrame(frame, insets);
    ASSERT_NE(odd, nullptr);
    odd->setPreferredSize(Size(30, 30));
    // Whatever insets were asked for, the ones kept must lie within the picture's 12 pixels
    // across. Rect(20, 20, 4, 4) starts wholly outside and has to be brought back in.
    const Rect& r = odd->getCapInsets();
    EXPECT_GE(r.origin.x, 0);
    EXPECT_LE(r.getMaxX(), 12);
    scene->addChild(odd);
  }
  // Draws the three odd sprites together. No pixel is compared; the point is that drawing them
  // completes.
  render();
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("missing"), nullptr);
}

// White texels turn red through the colour, and opacity 128 mixes them with the blue behind: red
// 255 * 128 / 255 = 128, blue 255 * 127 / 255 = 127. One probe is in a corner slice and one in the
// centre, so both kinds must take the tint.
TEST_F(DrawablesTest, NineSliceTakesColourAndOpacity) {
  Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(
      SpriteFrame::createWithTexture(texelTexture(3, 3, std::vector<Color4B>(9, Color4B(255, 255, 255, 255))),
                                     Rect(0, 0, 3, 3)));
  s->setPreferredSize(Size(30, 30));
  s->setAnchorPoint(Point(0, 0));
  s->setColor(Color3B(255, 0, 0));
  s->setOpacity(128);
  scene->addChild(s);
  Frame f = render();
  EXPECT_PIXEL(f, 0, 0, 128, 0, 127);
  EXPECT_PIXEL(f, 15, 15, 128, 0, 127);
}

// A white 40 x 20 sprite drawn as progress at (20, 20)-(60, 40).
class ProgressTest : public DrawablesTest {
protected:
  // The scene keeps the timer alive, so the returned pointer is good until removeFromParent().
  // Tests that loop over rows remove each timer before making the next, or the earlier one would
  // still be drawn underneath. The 800 texels are 40 * 20.
  ProgressTimer* timer(ProgressTimerType type, float percentage) {
    ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(texelTexture(40, 20,
                                                  std::vector<Color4B>(800, Color4B(255, 255, 255, 255)))));
    p->setType(type);
    p->setPercentage(percentage);
    p->setAnchorPoint(Point(0, 0));
    p->setPosition(20, 20);
    scene->addChild(p);
    return p;
  }
  // White has red 255 and the blue clear colour has red 0, so the red channel alone tells whether
  // a pixel is covered.
  bool lit(const Frame& f, int x, int y) { return f.at(x, y).r > 200; }
};

// With the midpoint at the left edge and a change rate along x only, the bar grows rightwards at
// full height. At 50 percent it covers x 20 to 40, so 38 is lit and 42 is not. The rows with 150
// and -5 must look like 100 and 0.
TEST_F(ProgressTest, BarAtNoneHalfAndAll) {
  struct Row {
    float percentage;
    bool left, middleLeft, middleRight, right;
  } rows[] = {{0, false, false, false, false}, {50, true, true, false, false}, {100, true, true, true, true},
              {150, true, true, true, true}, {-5, false, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.percentage);
    ProgressTimer* p = timer(ProgressTimerType::Bar, row.percentage);
    p->setMidpoint(Point(0, 0.5f));
    p->setBarChangeRate(Point(1, 0));
    Frame f = render();
    EXPECT_EQ(lit(f, 21, 30), row.left);
    EXPECT_EQ(lit(f, 38, 30), row.middleLeft);
    EXPECT_EQ(lit(f, 42, 30), row.middleRight);
    EXPECT_EQ(lit(f, 58, 30), row.right);
    EXPECT_EQ(lit(f, 38, 21), row.middleLeft);  // the whole height
    p->removeFromParent();
  }
}

// Half of 40 pixels spread around the middle covers x 30 to 50, so 32 and 48 are lit but 25 and 55
// are not.
TEST_F(ProgressTest, BarFromTheMiddleAndVertically) {
  ProgressTimer* p = timer(ProgressTimerType::Bar, 50);
  p->setMidpoint(Point(0.5f, 0.5f));
  p->setBarChangeRate(Point(1, 0));
  Frame f = render();
  EXPECT_FALSE(lit(f, 25, 30));
  EXPECT_TRUE(lit(f, 32, 30));
  EXPECT_TRUE(lit(f, 48, 30));
  EXPECT_FALSE(lit(f, 55, 30));
  // The same timer now grows upwards from its bottom edge: half of 20 pixels covers y 20 to 30 at
  // full width. This also shows that changing the setters after a render affects the next one.
  p->setMidpoint(Point(0.5f, 0));
  p->setBarChangeRate(Point(0, 1));
  f = render();
  EXPECT_TRUE(lit(f, 21, 21));
  EXPECT_TRUE(lit(f, 58, 28));
  EXPECT_FALSE(lit(f, 40, 32));
}

// The percentages are multiples of a quarter turn, so each quadrant is wholly lit or wholly dark
// and one probe in each is enough. Reversed, the sweep starts at twelve and goes the other way: 25
// percent lights the top left, and 75 percent leaves just the top right dark.
TEST_F(ProgressTest, RadialSweepsClockwiseFromTwelve) {
  struct Row {
    float percentage;
    bool reverse;
    bool topRight, bottomRight, bottomLeft, topLeft;
  } rows[] = {
      {0, false, false, false, false, false},   {25, false, true, false, false, false},
      {50, false, true, true, false, false},    {100, false, true, true, true, true},
      {25, true, false, false, false, true},    {75, true, false, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.percentage << (row.reverse ? " reversed" : ""));
    ProgressTimer* p = timer(ProgressTimerType::Radial, row.percentage);
    p->setReverseProgress(row.reverse);
    Frame f = render();
    // Quadrant centres around the middle (40, 30).
    EXPECT_EQ(lit(f, 50, 35), row.topRight);
    EXPECT_EQ(lit(f, 50, 25), row.bottomRight);
    EXPECT_EQ(lit(f, 30, 25), row.bottomLeft);
    EXPECT_EQ(lit(f, 30, 35), row.topLeft);
    p->removeFromParent();
  }
}

TEST(ProgressTimerTest, PercentageAndPointsAreClamped) {
  EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
  Texture2D t;
  ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(&t, Rect(0, 0, 4, 2)));
  EXPECT_EQ(p->getContentSize(), Size(4, 2));
  // NaN compares false with every number, so it needs an answer of its own: it counts as 0
  // percent.
  p->setPercentage(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(p->getPercentage(), 0);
  p->setPercentage(250);
  EXPECT_EQ(p->getPercentage(), 100);
  // Each coordinate is limited to 0..1 separately: -1 becomes 0 and 3 becomes 1.
  p->setMidpoint(Point(-1, 3));
  EXPECT_EQ(p->getMidpoint(), Point(0, 1));
  // Drained while the stack texture t still exists, so that nothing left in the pool can refer to
  // it after the test returns.
  ReleasePool::current().drain();
}

// Two gradients side by side, each 40 pixels wide. The left one is given no vector and starts at
// the top; the right one runs along x and fades in colour and alpha at once. The tolerances allow
// for pixel centres lying half a pixel inside the ends.
TEST_F(DrawablesTest, GradientRunsAlongItsVector) {
  LayerGradient* down = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255));
  down->setContentSize(Size(40, 60));
  scene->addChild(down);
  LayerGradient* across = LayerGradient::create(Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 0), Point(1, 0));
  across->setContentSize(Size(40, 60));
  across->setPosition(40, 0);
  scene->addChild(across);
  Frame f = render();
  EXPECT_PIXEL_NEAR(f, 20, 59, 255, 0, 0, 8);
  EXPECT_PIXEL_NEAR(f, 20, 0, 0, 255, 0, 8);
  EXPECT_PIXEL_NEAR(f, 20, 30, 128, 128, 0, 8);
  EXPECT_PIXEL_NEAR(f, 40, 30, 0, 0, 0, 8);      // start: opaque black
  EXPECT_PIXEL_NEAR(f, 79, 30, 0, 0, 255, 12);   // end: transparent
  // Half way, the colour is grey 128 at about half alpha: 128 / 2 = 64 for red and green, and 64
  // plus half of the blue behind it, 127, gives 191.
  EXPECT_PIXEL_NEAR(f, 60, 30, 64, 64, 191, 8);  // half-transparent grey over blue

  down->setVector(Point(0, 0));  // no direction: straight down
  EXPECT_EQ(down->getVector(), Point(0, -1));
  // Both end colours are opaque, so it is the layer's own opacity that lets the blue through.
  down->setOpacity(0);
  EXPECT_PIXEL(render(), 20, 30, 0, 0, 255);
}

// Along (1, 1) the bottom-left corner has the start colour and the top-right corner the end
// colour. The top-left corner lies level with the centre, measured along the diagonal, and so gets
// the half-way mixture.
TEST_F(DrawablesTest, GradientOnADiagonalReachesItsCornersWhenCompressed) {
  LayerGradient* g = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Point(1, 1));
  g->setContentSize(Size(60, 60));
  scene->addChild(g);
  Frame f = render();
  EXPECT_PIXEL_NEAR(f, 0, 0, 255, 0, 0, 12);
  EXPECT_PIXEL_NEAR(f, 59, 59, 0, 255, 0, 12);
  EXPECT_PIXEL_NEAR(f, 0, 59, 128, 128, 0, 8);
}

// Builds the dictionary from key and value pairs; setObject() takes the value first. Numbers are
// passed as text too, so the particle tests also cover how they are read.
Dictionary* plist(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Dictionary* d = Dictionary::create();
  for (auto& e : entries) d->setObject(StringObject::create(e.second), e.first);
  return d;
}

TEST_F(DrawablesTest, ParticlesFromAPropertyListAreBornMoveAndDie) {
  // Registered under the very name that textureFileName gives below, so the system finds its
  // texture in the cache and the test needs no image file.
  TextureCache::shared()->addTexture(texelTexture(2, 2, std::vector<Color4B>(4, Color4B(255, 255, 255, 255))),
                                     "Particle/dot.png");
  ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(plist({
      {"maxParticles", "20"}, {"duration", "1"}, {"particleLifespan", "0.5"}, {"angle", "90"}, {"speed", "20"},
      {"startParticleSize", "6"}, {"finishParticleSize", "6"}, {"startColorRed", "1"}, {"startColorGreen", "1"},
      {"startColorBlue", "1"}, {"startColorAlpha", "1"}, {"finishColorRed", "1"}, {"finishColorGreen", "1"},
      {"finishColorBlue", "1"}, {"finishColorAlpha", "1"}, {"textureFileName", "Particle/dot.png"},
      {"blendFuncSource", "770"}, {"blendFuncDestination", "1"}}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getTotalParticles(), 20u);
  // 20 particles that live 0.5 s each need 20 / 0.5 = 40 births a second to keep the system full.
  EXPECT_FLOAT_EQ(p->emissionRate, 40);
  EXPECT_EQ(p->getBlendFunc(), BlendFunc::additive());
  p->setPosition(40, 10);
  p->setAutoRemoveOnFinish(true);
  scene->addChild(p);
  render(0);  // the scene enters: the system's schedule starts
  Frame f = render(0.25f);
  // About 40 * 0.25 = 10 are born in this frame and none is old enough to die. At speed 20 they
  // have risen at most 5 pixels from y = 10, so with size 6 they stay well below y = 30.
  EXPECT_GT(p->getParticleCount(), 5u);
  EXPECT_GT(f.countDiffering(30, 10, 50, 20, enginetest::RenderTest::kClear), 0);
  EXPECT_EQ(f.countDiffering(0, 30, 80, 60, enginetest::RenderTest::kClear), 0);  // none far above yet
  for (int i = 0; i < 8; ++i) render(0.25f);  // the emitter stops at 1 s, the last die by 1.5 s
  // Removal took away the scene's reference, so p must not be used from here on.
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Out-of-range descriptions are either limited or refused. A huge count, an unknown blend factor
// and a negative duration are replaced by usable values, while a count of zero or less, or no
// dictionary, gives null.
TEST(ParticleSystemTest, HostileDescriptionsAreBoundedOrRefused) {
  ParticleSystemQuad* big = ParticleSystemQuad::createWithDictionary(
      plist({{"maxParticles", "1e12"}, {"particleLifespan", "0"}, {"blendFuncSource", "12345"},
             {"speed", "nan"}, {"duration", "-7"}}));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->getTotalParticles(), ParticleSystemQuad::kMaxTotalParticles);
  EXPECT_EQ(big->emissionRate, 0);  // no life: nothing to emit, no division by zero
  EXPECT_EQ(big->getBlendFunc(), BlendFunc::alphaNonPremultiplied());
  EXPECT_EQ(big->duration, ParticleSystemQuad::kDurationInfinity);
  // Infinite and NaN frame times must leave the particle count at 0.
  big->update(std::numeric_limits<float>::infinity());
  big->update(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(big->getParticleCount(), 0u);
  EXPECT_EQ(ParticleSystemQuad::createWithDictionary(plist({{"maxParticles", "0"}})), nullptr);
  EXPECT_EQ(ParticleSystemQuad::createWithDictionary(plist({{"maxParticles", "-3"}})), nullptr);
  EXPECT_EQ(ParticleSystemQuad::createWithDictionary(nullptr), nullptr);
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(0), nullptr);

  // Three places and a rate of 100: one second asks for 100 births but only 3 fit. The life of 10
  // s makes sure none dies within that frame and frees a place.
  ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(3);
  p->emissionRate = 100;
  p->life = 10;
  p->update(1);  // a long frame fills the system, never more
  EXPECT_EQ(p->getParticleCount(), 3u);
  p->stopSystem();
  EXPECT_FALSE(p->isActive());
  // Stopping ends the emission; resetting is what must bring the count from 3 back to 0.
  p->resetSystem();
  EXPECT_EQ(p->getParticleCount(), 0u);
  ReleasePool::current().drain();
}

}  // namespace
