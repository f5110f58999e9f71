/*
 * Checks textures from upload to screen by reading back drawn pixels, and the raw image wrapper
 * that can feed them. The drawing tests fill a texture with packed bytes, hang a quad node for it
 * in the scene and look at points inside known texels of the rendered frame. Byte rows run from
 * the top while screen y runs up, so the first row is expected in the upper part of the picture.
 * The default alpha format and the content scale factor are shared settings, so the tests that
 * change them put them back.
 */
#include <gtest/gtest.h>
#include <GLES2/gl2.h>
#include <cstring>
#include <vector>
#include "androidhost/AndroidLog.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "fixtures/RenderFixture.h"
#include "fixtures/TempDir.h"

using namespace eng;
using enginetest::Frame;

namespace {

// Draws a whole texture stretched over the node's content size.
class TextureNode : public Node {
public:
  // The node takes its own reference, because the textures here are autoreleased and the pool may
  // let go of them while the node still draws.
  explicit TextureNode(Texture2D* t) : texture(t) { texture->retain(); }
  ~TextureNode() override { texture->release(); }
  void draw() override {
    TexQuad q;
    const float w = m_contentSize.width, h = m_contentSize.height;
    const float s = texture->getMaxS(), t = texture->getMaxT();
    // The bottom corners take the largest t and the top ones 0, as the first uploaded row lies at
    // t = 0. Stopping at getMaxS and getMaxT leaves out padding beyond the content size.
    q.bl = {0, 0, Color4B(255, 255, 255, 255), 0, t};
    q.br = {w, 0, Color4B(255, 255, 255, 255), s, t};
    q.tl = {0, h, Color4B(255, 255, 255, 255), 0, 0};
    q.tr = {w, h, Color4B(255, 255, 255, 255), s, 0};
    Renderer::drawQuads(texture, nullptr, BlendFunc::alphaNonPremultiplied(), &q, 1);
  }
  Texture2D* texture;
};

Texture2D* newTexture() { return autoreleased(new Texture2D); }

bool containsLog(const char* needle) {
  for (const auto& line : androidhost::recentLogLines())
    if (line.text.find(needle) != std::string::npos) return true;
  return false;
}

// 3 x 2 texels, rows from the top: red green white / black red green. Rows of 3 pixels are
// never a multiple of 4 bytes (except RGBA), so a wrong unpack alignment skews the second row.
const uint8_t kTexels[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {255, 255, 255}},
                                  {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}};

std::vector<uint8_t> pixelsIn(PixelFormat f) {
  std::vector<uint8_t> out;
  for (auto& row : kTexels)
    for (auto& p : row) {
      switch (f) {
        case PixelFormat::RGBA8888: out.insert(out.end(), {p[0], p[1], p[2], 255}); break;
        case PixelFormat::RGB888: out.insert(out.end(), {p[0], p[1], p[2]}); break;
        case PixelFormat::RGB565: {
          // Red becomes 31 << 11 = 0xF800 and green 63 << 5 = 0x07E0. The copy keeps the host's
          // byte order, which GL expects for 16-bit texels, and channels of 0 or 255 lose nothing
          // in fewer bits.
          uint16_t v = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
          uint8_t b[2];
          std::memcpy(b, &v, 2);
          out.insert(out.end(), {b[0], b[1]});
          break;
        }
        case PixelFormat::A8: out.push_back(p[1]); break;  // the green channel as coverage
      }
    }
  return out;
}

class TextureTest : public enginetest::RenderTest {
protected:
  TextureNode* show(Texture2D* t, float w, float h) {
    TextureNode* n = autoreleased(new TextureNode(t));
    n->setContentSize(Size(w, h));
    scene->addChild(n);
    return n;
  }
};

struct FormatRow {
  const char* name;
  PixelFormat format;
  unsigned bits;
  size_t uploadBytes;  // for 3 x 2
};

const FormatRow kFormats[] = {
    {"RGBA8888", PixelFormat::RGBA8888, 32, 24},
    {"RGB888", PixelFormat::RGB888, 24, 18},
    {"RGB565", PixelFormat::RGB565, 16, 12},
    {"A8", PixelFormat::A8, 8, 6},
};

TEST_F(TextureTest, EachFormatUploadsPackedRowsAndDrawsItsTexels) {
  for (const FormatRow& row : kFormats) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Texture2D::bitsPerPixel(row.format), row.bits);
    EXPECT_EQ(Texture2D::dataSize(row.format, 3, 2), row.uploadBytes);
    std::vector<uint8_t> data = pixelsIn(row.format);
    ASSERT_EQ(data.size(), row.uploadBytes);
    Texture2D* t = newTexture();
    // The vector holds exactly the packed rows: nothing past them may be read.
    ASSERT_TRUE(t->initWithData(data.data(), data.size(), row.format, 3, 2, Size(3, 2)));
    EXPECT_NE(t->getName(), 0u);
    EXPECT_EQ(t->getPixelFormat(), row.format);
    // Nearest sampling keeps neighbours from mixing, so a texel's centre shows its exact colour.
    t->setAliasTexParameters();
    TextureNode* node = show(t, 30, 20);  // 10 x 10 pixels a texel
    Frame f = render();
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 3; ++tx) {
        SCOPED_TRACE(testing::Message() << "texel " << tx << "," << ty);
        const uint8_t* p = kTexels[ty][tx];
        // Texel (2, 0) is read at (25, 15): row 0 of the data is the upper row on screen.
        int x = tx * 10 + 5, y = (1 - ty) * 10 + 5;
        // Coverage 255 gives white and 0 leaves blue (0, 0, 255), so red and green follow the
        // coverage while blue stays 255.
        if (row.format == PixelFormat::A8)  // white over the blue clear colour by coverage
          EXPECT_PIXEL(f, x, y, p[1], p[1], 255);
        else
          EXPECT_PIXEL(f, x, y, p[0], p[1], p[2]);
      }
    // Otherwise this format's quad would still be in the scene when the next one is drawn and
    // read.
    node->removeFromParent();
  }
}

TEST_F(TextureTest, InitialisingAgainKeepsTheObjectAndNameAndShowsTheNewPixels) {
  Texture2D* t = newTexture();
  std::vector<uint8_t> red = {255, 0, 0, 255};
  ASSERT_TRUE(t->initWithData(red.data(), red.size(), PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  unsigned name = t->getName();
  show(t, 20, 20);
  EXPECT_PIXEL(render(), 10, 10, 255, 0, 0);

  std::vector<uint8_t> grown = pixelsIn(PixelFormat::RGB888);
  // The node already in the scene holds the same object, so it shows the new pixels without being
  // told.
  ASSERT_TRUE(t->initWithData(grown.data(), grown.size(), PixelFormat::RGB888, 3, 2, Size(3, 2)));
  EXPECT_EQ(t->getName(), name);
  EXPECT_EQ(t->getPixelsWide(), 3u);
  EXPECT_EQ(t->getPixelsHigh(), 2u);
  t->setAliasTexParameters();
  Frame f = render();
  // On 20 x 20 a column is about 6.7 wide and a row 10 high: (3, 15) lies in texel (0, 0), (10,
  // 15) in (1, 0) and (10, 5) in (1, 1).
  EXPECT_PIXEL(f, 3, 15, 255, 0, 0);
  EXPECT_PIXEL(f, 10, 15, 0, 255, 0);
  EXPECT_PIXEL(f, 10, 5, 255, 0, 0);
}

TEST_F(TextureTest, RefusedUploadsLeaveTheTextureAsItWas) {
  Texture2D* t = newTexture();
  std::vector<uint8_t> red = {255, 0, 0, 255};
  ASSERT_TRUE(t->initWithData(red.data(), red.size(), PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  unsigned name = t->getName();
  int maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  ASSERT_GT(maxSize, 0);
  // One past the driver's own limit, tried in width and then in height. Null data is passed with
  // it, so no buffer of that size is needed.
  unsigned above = static_cast<unsigned>(maxSize) + 1;

  androidhost::clearLogLines();
  EXPECT_FALSE(t->initWithData(nullptr, 0, PixelFormat::RGBA8888, above, 1, Size(float(above), 1)));
  EXPECT_TRUE(containsLog("above the GL limit"));
  EXPECT_FALSE(t->initWithData(nullptr, 0, PixelFormat::A8, 1, above, Size(1, float(above))));
  // Next come a zero width, a buffer one byte short, and 2 x 1 RGB888, which needs 6 bytes where 4
  // are given.
  EXPECT_FALSE(t->initWithData(red.data(), red.size(), PixelFormat::RGBA8888, 0, 1, Size(0, 1)));
  EXPECT_FALSE(t->initWithData(red.data(), red.size() - 1, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  EXPECT_FALSE(t->initWithData(red.data(), red.size(), PixelFormat::RGB888, 2, 1, Size(2, 1)));
  EXPECT_EQ(t->getName(), name);
  EXPECT_EQ(t->getPixelsWide(), 1u);
  show(t, 20, 20);
  EXPECT_PIXEL(render(), 10, 10, 255, 0, 0);

  Texture2D* fresh = newTexture();
  EXPECT_FALSE(fresh->initWithData(nullptr, 0, PixelFormat::RGBA8888, above, 4, Size(float(above), 4)));
  EXPECT_EQ(fresh->getName(), 0u);  // refused, not created empty
  EXPECT_EQ(fresh->getPixelsWide(), 0u);
}

TEST_F(TextureTest, ContentSizeAndTextureCoordinates) {
  Texture2D* t = newTexture();
  // The texture is 64 x 32 and the part in use 48 x 20, so the largest coordinates are 48 / 64 =
  // 0.75 and 20 / 32 = 0.625.
  ASSERT_TRUE(t->initWithData(nullptr, 0, PixelFormat::RGBA8888, 64, 32, Size(48, 20)));
  EXPECT_FLOAT_EQ(t->getMaxS(), 0.75f);
  EXPECT_FLOAT_EQ(t->getMaxT(), 0.625f);
  EXPECT_EQ(t->getContentSize(), Size(48, 20));
  director()->setContentScaleFactor(2);
  // Points are pixels over the scale, 48 / 2 by 20 / 2, while the size in pixels does not change.
  EXPECT_EQ(t->getContentSize(), Size(24, 10));
  EXPECT_EQ(t->getContentSizeInPixels(), Size(48, 20));
  director()->setContentScaleFactor(1);
}

TEST_F(TextureTest, ImagesGoUpInTheDefaultAlphaFormat) {
  const uint8_t rgba[] = {255, 0, 0, 128, 0, 255, 0, 255};
  Image* image = autoreleased(new Image);
  ASSERT_TRUE(image->initWithRawData(rgba, sizeof rgba, 2, 1, 8, true));
  struct Row {
    PixelFormat format;
  } rows[] = {{PixelFormat::RGBA8888}, {PixelFormat::RGB888}, {PixelFormat::RGB565}, {PixelFormat::A8}};
  for (const Row& row : rows) {
    Texture2D::setDefaultAlphaPixelFormat(row.format);
    Texture2D* t = newTexture();
    EXPECT_TRUE(t->initWithImage(image));
    EXPECT_EQ(t->getPixelFormat(), row.format);
    // The flag comes from the image, whatever format the pixels end in.
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->getContentSizeInPixels(), Size(2, 1));
  }
  // The setting is class-wide and would otherwise reach later tests in the same process.
  Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
  EXPECT_FALSE(newTexture()->initWithImage(nullptr));
}

TEST_F(TextureTest, LosingTheContextDropsEveryName) {
  Texture2D* t = newTexture();
  ASSERT_TRUE(t->initWithData(nullptr, 0, PixelFormat::RGB565, 4, 4, Size(4, 4)));
  ASSERT_NE(t->getName(), 0u);
  // The test's own reference keeps the object alive across the reset; it is given back at the end.
  t->retain();
  context.reset();
  EXPECT_EQ(t->getName(), 0u);
  // Without a context the size is still described; nothing is on the GPU.
  ASSERT_TRUE(t->initWithData(nullptr, 0, PixelFormat::RGB565, 8, 2, Size(8, 2)));
  EXPECT_EQ(t->getName(), 0u);
  EXPECT_EQ(t->getPixelsWide(), 8u);
  t->release();
}

// The state cache once failed to switch the texture-coordinate attribute back on after a
// colour-only draw, so textures drawn in a later frame came out empty.
TEST_F(TextureTest, ATextureDrawsInTheFrameAfterAColourOnlyDraw) {
  LayerColor* layer = LayerColor::create(Color4B(255, 255, 0, 255), 10, 10);
  scene->addChild(layer);
  render();
  // With the layer gone, the second frame holds the texture alone and so has to recover from the
  // state the colour-only frame left behind.
  layer->removeFromParent();
  const uint8_t texels[] = {255, 0, 255, 255, 0, 255, 0, 255};  // magenta, green
  Texture2D* t = newTexture();
  ASSERT_TRUE(t->initWithData(texels, sizeof texels, PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
  t->setAliasTexParameters();
  show(t, 20, 10);
  Frame f = render();
  EXPECT_PIXEL(f, 5, 5, 255, 0, 255);
  EXPECT_PIXEL(f, 15, 5, 0, 255, 0);
}

TEST(ImageTest, WrapsRawRGBAAndSavesIt) {
  const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Image image;
  // 2 x 2 RGBA would need 16 bytes; the array has 12, which is what 3 x 1 takes. The refusals
  // leave the image fit for a later try.
  EXPECT_FALSE(image.initWithRawData(rgba, sizeof rgba, 2, 2));     // too few bytes
  EXPECT_FALSE(image.initWithRawData(rgba, sizeof rgba, 3, 1, 16));  // only 8 bits a channel
  EXPECT_FALSE(image.initWithRawData(nullptr, 0, 0, 0));
  ASSERT_TRUE(image.initWithRawData(rgba, sizeof rgba, 3, 1));
  EXPECT_EQ(image.getWidth(), 3);
  EXPECT_EQ(image.getDataLen(), sizeof rgba);
  EXPECT_FALSE(image.isPremultipliedAlpha());
  zortest::TempDir dir;
  EXPECT_TRUE(image.saveToFile(dir.file("i.png")));
  // The PNG signature has these letters as its second to fourth bytes.
  EXPECT_EQ(zortest::readFile(dir.file("i.png")).substr(1, 3), "PNG");
  EXPECT_FALSE(image.saveToFile(dir.file("no/such/dir/i.png")));
}

}  // namespace
