/*
 * Checks which picture a sprite shows while an animation plays, and when the action counts as
 * finished. The fixture cuts one-pixel-wide frames from a texture at x = 0 to 3, so reading the
 * sprite's rectangle tells which frame is up. Most timing is driven by hand through
 * startWithTarget, step and stop, without a scene; one test leaves the stepping to the director's
 * frames. The last tests cover the named animation cache and the building of animations from
 * sprite frames.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "engine/ActionInterval.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "fixtures/EngineFixture.h"

using namespace eng;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class AnimateTest : public enginetest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    texture = new Texture2D;
    // No pixel data is given, because the tests compare only rectangles and never draw.
    texture->initWithData(nullptr, 0, PixelFormat::RGBA8888, 8, 1, Size(8, 1));
    for (int i = 0; i < 4; ++i) {
      frames[i] = SpriteFrame::createWithTexture(texture, Rect(float(i), 0, 1, 1));
      // The fixture keeps its own count on each frame and on the sprite, so they live until
      // TearDown whatever happens to the release pool.
      frames[i]->retain();
    }
    // No frame uses x = 7, so this value shows that the animation has not touched the sprite or
    // has put the old picture back.
    sprite = Sprite::createWithTexture(texture, Rect(7, 0, 1, 1));
    sprite->retain();
  }
  void TearDown() override {
    sprite->release();
    for (SpriteFrame* f : frames) f->release();
    texture->release();
    EngineTest::TearDown();
  }
  // Which frame the sprite shows: its rectangle's x (7 is the original picture).
  int shown() const { return static_cast<int>(sprite->getTextureRect().origin.x); }
  // Takes the frames in order, one for each unit given, so at most four units fit. The delay is
  // the seconds per unit: units {1, 2, 1} at 0.1 last 0.4 s.
  Animation* animation(std::initializer_list<float> units, float delay, unsigned loops = 1) {
    std::vector<AnimationFrame*> list;
    int i = 0;
    for (float u : units) list.push_back(AnimationFrame::create(frames[i++], u, nullptr));
    return Animation::create(list, delay, loops);
  }
  Texture2D* texture = nullptr;
  SpriteFrame* frames[4] = {};
  Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, EachFrameShowsForItsShareOfTheTime) {
  // Units 1, 2, 1 at 0.1 s: frame 0 until 0.1, frame 1 until 0.3, frame 2 until 0.4.
  Animate* a = Animate::create(animation({1, 2, 1}, 0.1f));
  EXPECT_FLOAT_EQ(a->getDuration(), 0.4f);
  a->startWithTarget(sprite);
  struct Row {
    float dt;
    int frame;
    bool done;
  } rows[] = {{0, 0, false}, {0.05f, 0, false}, {0.1f, 1, false}, {0.1f, 1, false}, {0.1f, 2, false},
              {0.1f, 2, true}, {1.0f, 2, true}};
  // The running time only labels failures. The steps lead to 0, 0.05, 0.15, 0.25, 0.35, 0.45 and
  // 1.45 s, away from the frame borders at 0.1 and 0.3, where rounding could pick either side.
  float t = 0;
  for (const Row& row : rows) {
    t += row.dt;
    a->step(row.dt);
    EXPECT_EQ(shown(), row.frame) << "at " << t;
    EXPECT_EQ(a->isDone(), row.done) << "at " << t;
  }
}

TEST_F(AnimateTest, LoopsRestartAndTheOriginalFrameComesBack) {
  Animation* anim = animation({1, 1}, 0.5f, 2);
  anim->setRestoreOriginalFrame(true);
  Animate* a = Animate::create(anim);
  EXPECT_FLOAT_EQ(a->getDuration(), 2);
  a->startWithTarget(sprite);
  a->step(0.75f);
  EXPECT_EQ(shown(), 1);
  a->step(0.5f);  // 1.25 s: the second loop's first frame
  EXPECT_EQ(shown(), 0);
  // This goes to 2.25 s, past the end at 2 s. The last frame stays up, and the original picture
  // returns only with stop.
  a->step(1);
  EXPECT_TRUE(a->isDone());
  EXPECT_EQ(shown(), 1);
  a->stop();
  EXPECT_EQ(shown(), 7);
}

TEST_F(AnimateTest, AnEndlessAnimationCyclesUntilStopped) {
  Animate* a = Animate::create(animation({1, 1, 1}, 0.1f, Animation::kLoopForever));
  a->startWithTarget(sprite);
  for (int i = 0; i < 1000; ++i) a->step(0.01515f);
  EXPECT_FALSE(a->isDone());
  EXPECT_EQ(shown(), 1);  // 15.15 s: 50 loops of 0.3 s and half the second frame
  // A NaN step must leave the elapsed time alone. The next 0.1 s then leads from 0.15 s to 0.25 s
  // within the loop, which is frame 2.
  a->step(kNaN);
  EXPECT_EQ(shown(), 1);
  a->step(0.1f);
  EXPECT_EQ(shown(), 2);
}

// Nothing to play or no time to play it in: done at the first step, whatever the loop count.
TEST_F(AnimateTest, ZeroLengthOrFramelessAnimationsEndAtOnce) {
  struct Row {
    const char* name;
    Animation* animation;
    // 7 where there is no frame to show, otherwise the index of the last frame, as the animation
    // jumps to its end.
    int frame;
  } rows[] = {
      {"no frames", Animation::create(), 7},
      {"no frames, endless", Animation::create({}, 0.1f, Animation::kLoopForever), 7},
      {"zero delay", animation({1, 1}, 0), 1},
      {"zero delay, endless", animation({1, 1}, 0, Animation::kLoopForever), 1},
      {"NaN delay, endless", animation({1, 1}, kNaN, Animation::kLoopForever), 1},
      {"negative delay", animation({1, 1}, -1), 1},
      {"frames of no units", animation({0, 0, kNaN}, 0.1f, Animation::kLoopForever), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one sprite, so the picture left by the row before is wiped out first.
    sprite->setTextureRect(Rect(7, 0, 1, 1));
    Animate* a = Animate::create(row.animation);
    EXPECT_EQ(a->getDuration(), 0);
    a->startWithTarget(sprite);
    a->step(0);
    EXPECT_TRUE(a->isDone());
    EXPECT_EQ(shown(), row.frame);
  }
  EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, TheActionManagerDropsItAfterOneFrame) {
  Scene* scene = Scene::create();
  director()->runWithScene(scene);
  scene->addChild(sprite);
  sprite->runAction(Animate::create(Animation::create({}, kNaN, Animation::kLoopForever)));
  sprite->runAction(MoveBy::create(kNaN, Point(1, 1)));
  EXPECT_EQ(sprite->numberOfRunningActions(), 2u);
  // The scene comes on stage during the first frame, and actions wait until their node is there;
  // the second frame gives them time to run and be dropped.
  step(2);
  EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

TEST(AnimationCacheTest, ByNameWithReplacement) {
  AnimationCache* cache = AnimationCache::shared();
  Animation* a = Animation::create();
  Animation* b = Animation::create();
  cache->addAnimation(a, "walk");
  cache->addAnimation(b, "walk");
  EXPECT_EQ(cache->animationByName("walk"), b);
  EXPECT_EQ(cache->animationByName("Walk"), nullptr);
  cache->removeAnimationByName("walk");
  // Adding "walk" again replaced the first entry, so a single removal leaves nothing behind.
  EXPECT_EQ(cache->count(), 0u);
  cache->addAnimation(a, "x");
  AnimationCache::purgeSharedAnimationCache();
  EXPECT_EQ(AnimationCache::shared()->count(), 0u);
}

TEST(AnimationTest, FramesFromSpriteFramesAreOneUnitEach) {
  Texture2D t;
  SpriteFrame* f = SpriteFrame::createWithTexture(&t, Rect(0, 0, 1, 1));
  Animation* a = Animation::createWithSpriteFrames({f, f, f}, 0.2f);
  EXPECT_FLOAT_EQ(a->getTotalDelayUnits(), 3);
  EXPECT_FLOAT_EQ(a->getDuration(), 0.6f);
  EXPECT_EQ(a->getLoops(), 1u);
  // The frame and the animation wait in the release pool and refer to the texture on the stack, so
  // they must go before it does.
  ReleasePool::current().drain();
}

}  // namespace
