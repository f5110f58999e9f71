#include <gtest/gtest.h>
#include <vector>
#include "fixtures/RenderFixture.h"
#include "engine/ClippingNode.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using namespace eng;

namespace {

using ClippingNodeTest = enginetest::RenderTest;
using enginetest::Frame;

LayerColor* box(Color4B c, float x, float y, float w, float h) {
  LayerColor* l = LayerColor::create(c, w, h);
  l->setPosition(x, y);
  return l;
}

LayerColor* fill(Color4B c) { return box(c, 0, 0, 64, 48); }

const Color4B kRed(255, 0, 0, 255);

TEST_F(ClippingNodeTest, ChildrenShowOnlyWhereTheStencilDraws) {
  struct Case {
    const char* name;
    bool inverted;
    int insideR, outsideR;  // red inside the stencil (20, 20) and outside it (8, 8)
  };
  const Case cases[] = {{"plain", false, 255, 0}, {"inverted", true, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    ClippingNode* clip = ClippingNode::create(box(Color4B(255, 255, 255, 255), 16, 16, 16, 16));
    clip->setInverted(c.inverted);
    clip->addChild(fill(kRed));
    scene->addChild(clip);
    Frame f = render();
    EXPECT_PIXEL(f, 20, 20, c.insideR, 0, 255 - c.insideR);
    EXPECT_PIXEL(f, 8, 8, c.outsideR, 0, 255 - c.outsideR);
    EXPECT_PIXEL(f, 40, 40, c.outsideR, 0, 255 - c.outsideR);
  }
}

TEST_F(ClippingNodeTest, NestedLevelsIntersectAndTheOuterLevelSurvivesTheInner) {
  ClippingNode* outer = ClippingNode::create(box(Color4B(255, 255, 255, 255), 8, 8, 32, 32));
  ClippingNode* inner = ClippingNode::create(box(Color4B(255, 255, 255, 255), 24, 24, 32, 32));
  inner->addChild(fill(Color4B(0, 255, 0, 255)));
  outer->addChild(inner);
  outer->addChild(box(kRed, 0, 0, 16, 48), 1);  // after the inner level: still cut by the outer
  scene->addChild(outer);
  // A sibling after the outer level is not clipped at all.
  scene->addChild(box(Color4B(255, 255, 0, 255), 56, 0, 8, 8));
  Frame f = render();
  EXPECT_PIXEL(f, 30, 30, 0, 255, 0);  // both
  EXPECT_PIXEL(f, 44, 44, 0, 0, 255);  // inner only
  EXPECT_PIXEL(f, 20, 20, 0, 0, 255);  // outer only (the inner child does not reach)
  EXPECT_PIXEL(f, 10, 30, 255, 0, 0);
  EXPECT_PIXEL(f, 4, 30, 0, 0, 255);
  EXPECT_PIXEL(f, 60, 4, 255, 255, 0);
}

TEST_F(ClippingNodeTest, AnAlphaThresholdCutsToTheStencilsOpaqueTexels) {
  // 2 x 1 texels: the left one transparent, the right one opaque; stretched over 32 x 16.
  const std::vector<uint8_t> texels = {255, 255, 255, 0, 255, 255, 255, 255};
  Texture2D* t = new Texture2D;
  ASSERT_TRUE(t->initWithData(texels.data(), texels.size(), PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
  t->setAliasTexParameters();
  struct Case {
    const char* name;
    float threshold;
    int leftR;
  };
  const Case cases[] = {{"no alpha test: the whole quad", 1, 255}, {"alpha test", 0.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    Sprite* stencil = Sprite::createWithTexture(t);
    ASSERT_NE(stencil, nullptr);
    stencil->setAnchorPoint(Point(0, 0));
    stencil->setScaleX(16);
    stencil->setScaleY(16);
    stencil->setPosition(0, 0);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(c.threshold);
    clip->addChild(fill(kRed));
    scene->addChild(clip);
    Frame f = render();
    EXPECT_PIXEL(f, 8, 8, c.leftR, 0, 255 - c.leftR);
    EXPECT_PIXEL(f, 24, 8, 255, 0, 0);
    EXPECT_PIXEL(f, 24, 24, 0, 0, 255);
  }
  // The texture draws with its own program again.
  EXPECT_EQ(t->getShaderProgram() != nullptr, true);
  t->release();
}

TEST_F(ClippingNodeTest, WithoutAStencilNothingShowsUnlessInverted) {
  ClippingNode* clip = ClippingNode::create();
  clip->addChild(fill(kRed));
  scene->addChild(clip);
  Frame f = render();
  EXPECT_PIXEL(f, 20, 20, 0, 0, 255);
  clip->setInverted(true);
  f = render();
  EXPECT_PIXEL(f, 20, 20, 255, 0, 0);
  // The stencil runs with the clipping node.
  Node* stencil = Node::create();
  clip->setStencil(stencil);
  EXPECT_TRUE(stencil->isRunning());
  clip->removeFromParent();
  EXPECT_FALSE(stencil->isRunning());
}

// A stencil from a sprite frame is the frame's untrimmed size, centred on the node; colour
// and opacity reach the children that take colour.
TEST_F(ClippingNodeTest, SpriteFrameStencilAndColour) {
  Texture2D* t = enginetest::texelTexture(4, 4, std::vector<Color4B>(16, Color4B(255, 255, 255, 255)));
  SpriteFrameCache::shared()->addSpriteFrame(
      SpriteFrame::createWithTexture(t, Rect(0, 0, 4, 4), false, Point(), Size(20, 10)), "mask");
  ClippingNode* clip = ClippingNode::createSpriteFrameName("mask");
  ASSERT_NE(clip, nullptr);
  ASSERT_NE(clip->getStencil(), nullptr);
  EXPECT_EQ(clip->getStencil()->getContentSize(), Size(20, 10));
  clip->setPosition(32, 24);
  clip->setAlphaThreshold(0.5f);  // only the frame's texels, not its untrimmed margin
  Sprite* white = Sprite::createWithTexture(t);
  white->setScale(20);
  clip->addChild(white);
  scene->addChild(clip);
  Frame f = render();
  EXPECT_PIXEL(f, 32, 24, 255, 255, 255);
  EXPECT_PIXEL(f, 40, 24, 0, 0, 255);
  clip->setColor(Color3B(255, 0, 0));
  clip->setOpacity(200);
  EXPECT_EQ(white->getColor(), Color3B(255, 0, 0));
  EXPECT_EQ(white->getOpacity(), 200);
  EXPECT_EQ(clip->getOpacity(), 200);
  EXPECT_EQ(ClippingNode::createSpriteFrameName("missing"), nullptr);
  EXPECT_EQ(ClippingNode::createSpriteFrameName(nullptr), nullptr);
  SpriteFrameCache::purgeSharedSpriteFrameCache();
}

}  // namespace
