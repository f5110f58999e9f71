#include <gtest/gtest.h>
#include <png.h>
#include <cstring>
#include <memory>
#include "fixtures/RenderFixture.h"
#include "engine/ClippingNode.h"
#include "engine/DebugDraw.h"
#include "engine/Layer.h"
#include "engine/RenderContext.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "engine/Sprite.h"
#include "fixtures/TempDir.h"

using namespace eng;

namespace {

LayerColor* box(Color4B c, float x, float y, float w, float h) {
  LayerColor* l = LayerColor::create(c, w, h);
  l->setPosition(x, y);
  return l;
}

using RenderTest = enginetest::RenderTest;
using enginetest::Frame;

TEST_F(RenderTest, AColourLayerCoversItsRectangleOnly) {
  scene->addChild(box(Color4B(255, 0, 0, 255), 10, 5, 20, 10));
  Frame f = render();
  EXPECT_PIXEL(f, 10, 5, 255, 0, 0);   // its lower-left pixel
  EXPECT_PIXEL(f, 29, 14, 255, 0, 0);  // its upper-right pixel
  EXPECT_PIXEL(f, 30, 8, 0, 0, 255);   // just right of it
  EXPECT_PIXEL(f, 15, 15, 0, 0, 255);  // just above it
  EXPECT_PIXEL(f, 0, 0, 0, 0, 255);
  EXPECT_GE(Renderer::drawCallCount(), 1u);
}

TEST_F(RenderTest, ChildrenDrawInTheirParentsSpaceAndOrder) {
  LayerColor* parent = box(Color4B(0, 255, 0, 255), 20, 10, 20, 20);
  parent->setScale(2);  // about its centre (30, 20): covers (10, 0)-(50, 40)
  LayerColor* child = box(Color4B(255, 255, 255, 255), 0, 0, 5, 5);  // parent's corner: (10, 0)-(20, 10)
  parent->addChild(child);
  LayerColor* under = box(Color4B(255, 0, 0, 255), 0, 0, 64, 48);
  scene->addChild(parent, 1);
  scene->addChild(under, 0);
  Frame f = render();
  EXPECT_PIXEL(f, 12, 2, 255, 255, 255);
  EXPECT_PIXEL(f, 25, 25, 0, 255, 0);
  EXPECT_PIXEL(f, 5, 5, 255, 0, 0);
  EXPECT_PIXEL(f, 55, 45, 255, 0, 0);
}

TEST_F(RenderTest, OpacityBlendsAndHiddenLayersAreSkipped) {
  scene->addChild(box(Color4B(255, 255, 255, 128), 0, 0, 32, 48));
  LayerColor* hidden = box(Color4B(255, 0, 0, 255), 32, 0, 32, 48);
  hidden->setVisible(false);
  scene->addChild(hidden);
  Frame f = render();
  EXPECT_PIXEL(f, 10, 10, 128, 128, 255);
  EXPECT_PIXEL(f, 40, 10, 0, 0, 255);
}

TEST_F(RenderTest, AClippingNodeCutsItsSubtree) {
  LayerColor* clip = box(Color4B(0, 0, 0, 0), 16, 16, 16, 16);
  clip->setClippingToBounds(true);
  clip->addChild(box(Color4B(255, 0, 0, 255), -16, -16, 64, 64));
  scene->addChild(clip);
  Frame f = render();
  EXPECT_PIXEL(f, 20, 20, 255, 0, 0);
  EXPECT_PIXEL(f, 8, 8, 0, 0, 255);
  EXPECT_PIXEL(f, 40, 40, 0, 0, 255);
}

TEST_F(RenderTest, TheDesignAreaIsStretchedOverTheSurface) {
  GLView::shared()->setDesignResolutionSize(32, 24, ResolutionPolicy::ExactFit);  // two pixels a point
  director()->setOpenGLView(GLView::shared());
  scene->addChild(box(Color4B(255, 0, 0, 255), 0, 0, 10, 10));
  Frame f = render();
  EXPECT_PIXEL(f, 19, 19, 255, 0, 0);
  EXPECT_PIXEL(f, 21, 10, 0, 0, 255);
}

TEST_F(RenderTest, TheFrameIsSavedAsPNG) {
  scene->addChild(box(Color4B(255, 0, 0, 255), 0, 0, 32, 24));
  Frame f = render();
  zortest::TempDir dir;
  std::string path = dir.file("frame.png");
  ASSERT_TRUE(context->saveFrameToPNG(path));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
  ASSERT_EQ(image.width, static_cast<png_uint_32>(f.width()));
  ASSERT_EQ(image.height, static_cast<png_uint_32>(f.height()));
  EXPECT_EQ(read, f.pixels());
  EXPECT_FALSE(context->saveFrameToPNG(dir.file("missing/dir/frame.png")));
}

TEST_F(RenderTest, NestedClipsIntersectAndTheOuterClipSurvivesTheInner) {
  // Outer clip (8, 8)-(40, 40); the inner one (24, 24)-(56, 56) reaches past it.
  LayerColor* outer = box(Color4B(0, 0, 0, 0), 8, 8, 32, 32);
  outer->setClippingToBounds(true);
  LayerColor* inner = box(Color4B(0, 0, 0, 0), 16, 16, 32, 32);
  inner->setClippingToBounds(true);
  inner->addChild(box(Color4B(0, 255, 0, 255), -24, -24, 64, 64));
  outer->addChild(inner);
  // Drawn after the inner clip ended: must still be cut by the outer one.
  outer->addChild(box(Color4B(255, 0, 0, 255), -8, -8, 16, 48), 1);
  scene->addChild(outer);
  Frame f = render();
  EXPECT_PIXEL(f, 30, 30, 0, 255, 0);  // inside both clips
  EXPECT_PIXEL(f, 44, 44, 0, 0, 255);  // inside the inner clip only
  EXPECT_PIXEL(f, 20, 20, 0, 0, 255);  // inside the outer clip only
  EXPECT_PIXEL(f, 10, 30, 255, 0, 0);  // the later sibling, inside the outer clip
  EXPECT_PIXEL(f, 4, 30, 0, 0, 255);   // the later sibling, outside it
  EXPECT_FALSE(GLView::shared()->isScissorEnabled());
}

TEST_F(RenderTest, AClipFollowsEveryAncestorsScale) {
  Node* holder = Node::create();
  holder->setScale(2);  // about (0, 0): its child's box (4, 4)-(12, 12) lands on (8, 8)-(24, 24)
  LayerColor* clip = box(Color4B(0, 0, 0, 0), 4, 4, 8, 8);
  clip->setClippingToBounds(true);
  clip->addChild(box(Color4B(255, 255, 0, 255), -4, -4, 40, 40));
  holder->addChild(clip);
  scene->addChild(holder);
  Frame f = render();
  EXPECT_PIXEL(f, 9, 9, 255, 255, 0);
  EXPECT_PIXEL(f, 22, 22, 255, 255, 0);
  EXPECT_PIXEL(f, 26, 16, 0, 0, 255);
  EXPECT_PIXEL(f, 6, 16, 0, 0, 255);
}

TEST_F(RenderTest, AClipOutsideItsEnclosingClipDrawsNothing) {
  LayerColor* outer = box(Color4B(0, 0, 0, 0), 0, 0, 16, 16);
  outer->setClippingToBounds(true);
  LayerColor* inner = box(Color4B(0, 0, 0, 0), 32, 0, 16, 16);
  inner->setClippingToBounds(true);
  // Visible by its own box (it overlaps the outer clip), so only the scissor can stop it.
  inner->addChild(box(Color4B(255, 0, 0, 255), -40, 0, 64, 16));
  outer->addChild(inner);
  scene->addChild(outer);
  Frame f = render();
  for (int x : {0, 8, 15, 20, 40, 60}) {
    SCOPED_TRACE(x);
    EXPECT_PIXEL(f, x, 8, 0, 0, 255);
  }
}

// A node drawing the outline shapes in its own space.
class OutlineNode : public Node {
public:
  void draw() override {
    // Through pixel centres, so that every rasteriser lights the same pixels.
    drawRect(Point(4.5f, 4.5f), Point(20.5f, 20.5f), Color4B(255, 255, 255, 255));
    drawLine(Point(30.5f, 4.5f), Point(30.5f, 40.5f), Color4B(255, 0, 0, 255));
    drawPoly({Point(40.5f, 4.5f), Point(60.5f, 4.5f), Point(60.5f, 24.5f)}, false, Color4B(0, 255, 0, 255));
  }
};

TEST_F(RenderTest, DebugOutlinesDrawLinesNotFills) {
  OutlineNode* n = new OutlineNode;
  scene->addChild(n);
  n->release();
  Frame f = render();
  // The rectangle's edges, not its inside.
  EXPECT_PIXEL(f, 12, 4, 255, 255, 255);
  EXPECT_PIXEL(f, 4, 12, 255, 255, 255);
  EXPECT_PIXEL(f, 12, 20, 255, 255, 255);
  EXPECT_PIXEL(f, 20, 12, 255, 255, 255);
  EXPECT_PIXEL(f, 12, 12, 0, 0, 255);
  EXPECT_PIXEL(f, 30, 20, 255, 0, 0);
  // The open polygon has its two edges and no closing diagonal.
  EXPECT_PIXEL(f, 50, 4, 0, 255, 0);
  EXPECT_PIXEL(f, 60, 14, 0, 255, 0);
  EXPECT_PIXEL(f, 50, 14, 0, 0, 255);
}

Sprite* placed(Sprite* s, float x, float y, float scale, Node* parent, int z = 0) {
  s->setPosition(x, y);
  s->setScale(scale);
  parent->addChild(s, z);
  return s;
}

// A sprite whose draw is sent on its own: what every sprite did before like quads were joined.
class AloneSprite : public Sprite {
public:
  void draw() override {
    Sprite::draw();
    Renderer::flush();
  }
};

// A node that gives a texture new pixels when it is drawn.
class Reupload : public Node {
public:
  Reupload(Texture2D* texture, Color4B color) : m_texture(texture), m_color(color) {}
  void draw() override {
    const uint8_t texel[4] = {m_color.r, m_color.g, m_color.b, m_color.a};
    m_texture->initWithData(texel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1));
  }

private:
  Texture2D* m_texture;
  Color4B m_color;
};

TEST_F(RenderTest, LikeSpritesShareADrawAndLookAsIfDrawnAlone) {
  Texture2D* a = enginetest::texelTexture(2, 2, {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255),
                                                 Color4B(255, 255, 255, 255), Color4B(255, 255, 0, 128)});
  Texture2D* b = enginetest::texelTexture(1, 1, {Color4B(0, 0, 0, 255)});
  a->retain();  // past the first scene's sprites
  b->retain();
  auto build = [&](bool alone) {
    auto sprite = [&](Texture2D* t, float x, float y, float scale, float rotation, Node* parent) {
      Sprite* s = alone ? autoreleased(new AloneSprite) : autoreleased(new Sprite);
      s->initWithTexture(t);
      s->setRotation(rotation);
      return placed(s, x, y, scale, parent);
    };
    Node* group = Node::create();
    group->setPosition(3, 1);
    group->setScale(1.25f);
    scene->addChild(group);
    sprite(a, 8, 8, 6, 30, group);
    Sprite* tinted = sprite(a, 20, 10, 5, 0, group);
    tinted->setFlipX(true);
    tinted->setOpacity(128);
    tinted->setColor(Color3B(0, 128, 255));
    sprite(a, 1, 1, 0.5f, 15, tinted);  // in its parent's space
    sprite(b, 30, 20, 8, 0, group);      // another texture ends the run
    sprite(a, 34, 22, 4, 45, group);     // over it
    group->addChild(box(Color4B(0, 255, 255, 255), 0, 26, 10, 10));
    sprite(a, 5, 30, 3, 0, group);
    sprite(a, 40, 30, 3, 80, group);
  };
  build(true);
  Frame alone = render();
  unsigned before = Renderer::drawCallCount();
  render();
  EXPECT_EQ(Renderer::drawCallCount() - before, 8u);
  scene->removeAllChildren();

  build(false);
  Frame joined = render();
  before = Renderer::drawCallCount();
  render();
  // Three sprites, the other texture, the sprite over it, the colour layer, the last two.
  EXPECT_EQ(Renderer::drawCallCount() - before, 5u);
  int differing = 0;
  for (size_t i = 0; i < joined.pixels().size(); ++i) differing += joined.pixels()[i] != alone.pixels()[i];
  EXPECT_EQ(differing, 0);
  a->release();
  b->release();
}

TEST_F(RenderTest, ATextureGivenNewPixelsMidFrameKeepsWhatWasDrawnBefore) {
  Texture2D* t = enginetest::texelTexture(1, 1, {Color4B(255, 0, 0, 255)});
  placed(Sprite::createWithTexture(t), 10, 20, 10, scene, 0);
  placed(Sprite::createWithTexture(t), 40, 20, 10, scene, 2);
  Reupload* change = new Reupload(t, Color4B(0, 255, 0, 255));
  scene->addChild(change, 1);
  change->release();
  Frame f = render();
  EXPECT_PIXEL(f, 10, 20, 255, 0, 0);
  EXPECT_PIXEL(f, 40, 20, 0, 255, 0);
}

TEST_F(RenderTest, SpritesDrawnBeforeAClipAreNotCutByIt) {
  Texture2D* red = enginetest::texelTexture(1, 1, {Color4B(255, 0, 0, 255)});
  placed(Sprite::createWithTexture(red), 8, 8, 8, scene, 0);
  ClippingNode* clip = ClippingNode::create(box(Color4B(255, 255, 255, 255), 16, 16, 16, 16));
  placed(Sprite::createWithTexture(red), 32, 24, 64, clip);  // the same texture: it would join the run
  scene->addChild(clip, 1);
  Frame f = render();
  EXPECT_PIXEL(f, 8, 8, 255, 0, 0);
  EXPECT_PIXEL(f, 20, 20, 255, 0, 0);
  EXPECT_PIXEL(f, 40, 40, 0, 0, 255);
}

TEST_F(RenderTest, ScissoredSpritesAreCutAndTheirNeighboursAreNot) {
  Texture2D* red = enginetest::texelTexture(1, 1, {Color4B(255, 0, 0, 255)});
  placed(Sprite::createWithTexture(red), 8, 8, 8, scene, 0);
  LayerColor* clip = box(Color4B(0, 0, 0, 0), 16, 16, 16, 16);
  clip->setClippingToBounds(true);
  placed(Sprite::createWithTexture(red), 0, 0, 64, clip);  // the same texture all round: only the clip splits the run
  scene->addChild(clip, 1);
  placed(Sprite::createWithTexture(red), 44, 40, 8, scene, 2);
  Frame f = render();
  EXPECT_PIXEL(f, 8, 8, 255, 0, 0);
  EXPECT_PIXEL(f, 20, 20, 255, 0, 0);
  EXPECT_PIXEL(f, 44, 40, 255, 0, 0);
  EXPECT_PIXEL(f, 10, 40, 0, 0, 255);
  EXPECT_PIXEL(f, 36, 20, 0, 0, 255);
}

TEST(RenderContextTest, OnlyOneAtATime) {
  auto first = RenderContext::createOffscreen(8, 8);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RenderContext::createOffscreen(8, 8), nullptr);
  EXPECT_EQ(RenderContext::createOffscreen(0, 8), nullptr);
  first.reset();
  EXPECT_FALSE(Renderer::isReady());
  EXPECT_NE(RenderContext::createOffscreen(8, 8), nullptr);
}

}  // namespace
