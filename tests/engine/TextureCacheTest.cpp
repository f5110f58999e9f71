// Loads through the image loaders: keys, decode counts (a back-end that records every open),
// and textures that load at their first draw, drawn and read back.
#include <gtest/gtest.h>
#include <png.h>
#include <algorithm>
#include <string>
#include <vector>
#include "engine/ParticleSystemQuad.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RenderFixture.h"

using namespace eng;
using zortest::MemoryResources;

namespace {

// 2 x 2 pixels, rows from the top: red green / blue white, half-transparent white.
std::string quadPng() {
  return zortest::pngFromRgba(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
}

// Tests run on an in-memory file back-end and the shared cache. The back-end serves
// resources->files and lists the paths asked for in resources->asked, so a test can tell a cache
// hit from a second decode.
class TextureLoadTest : public enginetest::RenderTest {
protected:
  TextureLoadTest() : RenderTest(64, 48) {}
  void SetUp() override {
    RenderTest::SetUp();
    resources = MemoryResources::install();
    cache = TextureCache::shared();
  }
  void TearDown() override {
    TextureCache::purgeSharedTextureCache();
    MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  // The match is exact, so callers give the lower-case path that the loaders ask for. The list is
  // not cleared within a test, so counts add up.
  long opens(const std::string& path) const {
    return std::count(resources->asked.begin(), resources->asked.end(), path);
  }
  // A sprite of the texture with its lower-left corner at (x, y), ten pixels a texel.
  Sprite* show(Texture2D* texture, float x, float y) {
    texture->setAliasTexParameters();  // kept for the upload at the first draw
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Point(0, 0));
    sprite->setPosition(x, y);
    sprite->setScale(10);
    scene->addChild(sprite);
    return sprite;
  }
  MemoryResources* resources = nullptr;
  TextureCache* cache = nullptr;
};

TEST_F(TextureLoadTest, OrdinaryLoadDecodesOncePerSpelling) {
  resources->files["ui/a.png"] = quadPng();
  // The file is held under its lower-case name, so the path must be lowered for the file look-up,
  // while the cache key keeps the spelling given.
  Texture2D* first = cache->addImage("UI/a.png");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->getName(), 0u);
  EXPECT_EQ(first->getPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(first->getPixelsWide(), 2u);
  EXPECT_FALSE(first->hasPremultipliedAlpha());
  EXPECT_EQ(cache->addImageNew("UI/a.png"), first);
  EXPECT_EQ(opens("ui/a.png"), 1);
  // The same file under another spelling is a different key: it is opened again and becomes a
  // second texture.
  Texture2D* other = cache->addImage("ui/a.png", true);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(opens("ui/a.png"), 2);
  EXPECT_EQ(cache->count(), 2u);
}

TEST_F(TextureLoadTest, PvrPathsAreRefusedWithoutOpeningAFile) {
  // A readable file stands behind a.PvR.png, so a null there comes from the name and not from a
  // missing file.
  resources->files["a.pvr.png"] = quadPng();
  // The .pvr counts in any mix of case, and also when another extension follows it.
  for (const char* path : {"a.pvr", "UI/B.PVR", "a.PvR.png", "x.pvr.ccz"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(cache->addImage(path), nullptr);
    EXPECT_EQ(cache->addImagePel(path), nullptr);
    EXPECT_EQ(cache->addImagePel2(path), nullptr);
  }
  EXPECT_TRUE(resources->asked.empty());
}

TEST_F(TextureLoadTest, LowerCaseLookUpAndRemoval) {
  resources->files["ui/a.png"] = quadPng();
  Texture2D* mixed = cache->addImage("UI/a.png");
  EXPECT_EQ(cache->textureForKeyPel("UI/a.png"), nullptr);  // stored under a mixed-case key
  Texture2D* lower = cache->addImage("ui/a.png");
  // This look-up lowers its argument, so UI/A.PNG finds the entry stored as ui/a.png.
  EXPECT_EQ(cache->textureForKeyPel("UI/A.PNG"), lower);
  EXPECT_NE(lower, mixed);

  cache->removeTextureForKey("UI/a.png", true);  // removes the lower-case entry only
  EXPECT_EQ(cache->textureForKey("ui/a.png"), nullptr);
  EXPECT_EQ(cache->textureForKey("UI/a.png"), mixed);
  cache->removeTextureForKey(static_cast<const char*>(nullptr), false);
  // Without the flag the key is taken as spelled, so the mixed-case entry goes and the cache is
  // empty.
  cache->removeTextureForKey("UI/a.png");
  EXPECT_EQ(cache->count(), 0u);
}

TEST_F(TextureLoadTest, ScriptLoadTakesTheKindFromTheName) {
  zortest::JpegShape exifSpec;
  exifSpec.jfif = false;
  std::string exif = zortest::writeJpeg(exifSpec, zortest::jpegPattern(exifSpec));
  resources->files["p.jpeg"] = exif;
  resources->files["p2.jpeg"] = exif;
  resources->files["q.tif"] = quadPng();
  resources->files["r.png"] = exif;
  // The ordinary load knows no ".jpeg" and wants a JFIF marker; the script load does not.
  EXPECT_EQ(cache->addImage("p.jpeg"), nullptr);
  // The script load finds the file and the decoder through the lower-cased name, yet stores the
  // texture under the key as given.
  Texture2D* jpeg = cache->addImagePel("P2.JPEG");
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->getPixelFormat(), PixelFormat::RGB888);
  EXPECT_EQ(jpeg->getPixelsWide(), 16u);
  EXPECT_EQ(cache->textureForKey("P2.JPEG"), jpeg);
  // The bytes are a PNG under a .tif name, then a JPEG under a .png name. The name picks the
  // decoder, so both fail.
  EXPECT_EQ(cache->addImagePel("q.tif"), nullptr);
  EXPECT_EQ(cache->addImagePel("r.png"), nullptr);
  EXPECT_EQ(cache->addImagePel("missing.png"), nullptr);
}

TEST_F(TextureLoadTest, TiffFilesLoadThroughEveryEntry) {
  std::vector<uint8_t> expected;
  resources->files["ui/q.tif"] = zortest::writeTiff({}, &expected);
  resources->files["ui/q.tiff"] = resources->files["ui/q.tif"];
  for (const char* path : {"ui/q.tif", "ui/q.tiff"}) {
    SCOPED_TRACE(path);
    Texture2D* ordinary = cache->addImage(path);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(ordinary->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(ordinary->getPixelsWide(), 4u);
    // The key is emptied between loads, or the next entry could hand back this texture without
    // decoding the file itself.
    cache->removeTextureForKey(path);
    Texture2D* script = cache->addImagePel(path);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getPixelsHigh(), 4u);
    cache->removeTextureForKey(path);
    Texture2D* lazy = cache->addImagePel2(path);
    ASSERT_NE(lazy, nullptr);
    EXPECT_TRUE(lazy->checkTextrue());
    EXPECT_NE(lazy->getName(), 0u);
    cache->removeTextureForKey(path);
  }
  // Drawn: the top-left texel of the file is the top-left one on screen.
  show(cache->addImage("ui/q.tif"), 0, 0);
  enginetest::Frame frame = render();
  // Four texels at ten pixels fill 40 x 40 and screen y runs up, so the top row spans y 30 to 40
  // and its first texel is centred on (5, 35).
  EXPECT_PIXEL(frame, 5, 35, expected[0], expected[1], expected[2]);
}

TEST_F(TextureLoadTest, LazyTextureLoadsAtItsFirstDrawWithTheDecodedFormat) {
  // A palette with transparency: the header says RGB, the decoded pixels have alpha.
  std::vector<uint8_t> expected;
  zortest::PngShape shape{PNG_COLOR_TYPE_PALETTE, 2, false, true, 2, 2};
  resources->files["lazy.png"] = zortest::writePng(shape, &expected);
  Texture2D* lazy = cache->addImagePel2("lazy.png");
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->getName(), 0u);
  EXPECT_TRUE(lazy->isLoadOnDraw());
  // Until the pixels are decoded the format is the one the header suggests; the first draw
  // replaces it with RGBA8888.
  EXPECT_EQ(lazy->getPixelFormat(), PixelFormat::RGB888);
  EXPECT_EQ(lazy->getPixelsWide(), 2u);
  EXPECT_EQ(cache->addImagePel2("lazy.png"), lazy);
  show(lazy, 10, 10);
  enginetest::Frame frame = render();
  EXPECT_NE(lazy->getName(), 0u);
  EXPECT_EQ(lazy->getPixelFormat(), PixelFormat::RGBA8888);
  // Texel (0, 1) from the top-left is the lower-left one on screen, blended over the clear
  // colour by its alpha.
  const uint8_t* t = &expected[2 * 4];
  // Source-over with straight alpha: for c 255, clear 0 and alpha 128 this gives 255 * 128 / 255 =
  // 128. The tolerance of 3 below leaves room for rounding in the blend.
  auto over = [&](int c, int clear) { return (c * t[3] + clear * (255 - t[3])) / 255; };
  EXPECT_PIXEL_NEAR(frame, 15, 15, over(t[0], kClear.r), over(t[1], kClear.g), over(t[2], kClear.b), 3);
  long opened = opens("lazy.png");
  render();
  EXPECT_EQ(opens("lazy.png"), opened);  // loaded once
}

TEST_F(TextureLoadTest, MissingLazyFileIsTriedAtEveryDrawAndDrawsNothing) {
  resources->files["later.png"] = quadPng();
  Texture2D* lazy = cache->addImagePel2("later.png");
  ASSERT_NE(lazy, nullptr);
  // The file was there for the request to read its header; it is taken away before the first draw
  // has to read the pixels.
  resources->files.erase("later.png");
  show(lazy, 10, 10);
  // Counted after the request, which may open the file itself, so that the loop sees the opens of
  // the draws alone.
  long before = opens("later.png");
  for (int i = 1; i <= 3; ++i) {
    enginetest::Frame frame = render();
    EXPECT_EQ(opens("later.png"), before + i);
    EXPECT_EQ(frame.countDiffering(0, 0, 64, 48, kClear), 0);
  }
  resources->files["later.png"] = quadPng();
  enginetest::Frame frame = render();
  EXPECT_PIXEL(frame, 15, 15, 0, 0, 255);
  EXPECT_PIXEL(frame, 25, 25, 0, 255, 0);
}

TEST_F(TextureLoadTest, BatchNodeDrawsALazyTextureThroughItsAtlas) {
  resources->files["batch.png"] = quadPng();
  Texture2D* lazy = cache->addImagePel2("batch.png");
  ASSERT_NE(lazy, nullptr);
  lazy->setAliasTexParameters();
  SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(lazy, 4);
  scene->addChild(batch);
  Sprite* sprite = Sprite::createWithTexture(lazy);
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setPosition(30, 10);
  sprite->setScale(10);
  batch->addChild(sprite);
  enginetest::Frame frame = render();
  EXPECT_NE(lazy->getName(), 0u);
  // The sprite covers x 30 to 50 and y 10 to 30, so these points are the centres of its lower-left
  // blue and upper-right green texels.
  EXPECT_PIXEL(frame, 35, 15, 0, 0, 255);
  EXPECT_PIXEL(frame, 45, 25, 0, 255, 0);
}

TEST_F(TextureLoadTest, ParticleSystemDrawsALazyTextureOnceItLoads) {
  resources->files["dot.png"] = zortest::pngFromRgba(1, 1, {255, 255, 255, 255});
  Texture2D* lazy = cache->addImagePel2("dot.png");
  ASSERT_NE(lazy, nullptr);
  resources->files.erase("dot.png");
  ParticleSystemQuad* particles = ParticleSystemQuad::createWithTotalParticles(4);
  // 100 a second over 0.05 s makes five due, more than the four the system is created for, and the
  // long life keeps them for both frames.
  particles->emissionRate = 100;
  particles->life = 10;
  particles->startSize = 6;
  particles->setTexture(lazy);
  particles->setPosition(32, 24);
  scene->addChild(particles);
  render(0);
  enginetest::Frame missing = render(0.05f);
  // The simulation goes on without a texture. With particles alive, the blank frame below shows
  // the failed load and not an empty system.
  EXPECT_GT(particles->getParticleCount(), 0u);
  EXPECT_EQ(missing.countDiffering(0, 0, 64, 48, kClear), 0);
  resources->files["dot.png"] = zortest::pngFromRgba(1, 1, {255, 255, 255, 255});
  enginetest::Frame loaded = render(0.05f);
  EXPECT_NE(lazy->getName(), 0u);
  EXPECT_GT(loaded.countDiffering(26, 18, 38, 30, kClear), 0);
}

}  // namespace
