// The hashed texture manager: ids against Python's zlib and hashlib, textures described from
// headers and uploaded on request (read back from GL), a colliding id, and the loader registry
// shared with the texture cache.
#include <gtest/gtest.h>
#include <GLES2/gl2.h>
#include <png.h>
#include <algorithm>
#include <string>
#include <vector>
#include "engine/ShaderCache.h"
#include "engine/TextureCache.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RenderFixture.h"
#include "image/PelTexture.h"
#include "image/PelTextureHash.h"
#include "image/PelTextureManager.h"

using zortest::MemoryResources;

namespace {

TEST(PelTextureHashTest, IdsAreTheStandardCrc32) {
  // Expected values from Python: zlib.crc32(text) and zlib.crc32(hashlib.md5(text).digest()).
  const struct {
    const char* text;
    uint32_t id;
  } paths[] = {{"", 0u}, {"123456789", 0xcbf43926u}}, data[] = {{"", 0xd671172cu}, {"hello", 0xe6bf3670u}};
  for (const auto& c : paths) EXPECT_EQ(PelTextureHash::hashFormPath(c.text), c.id) << c.text;
  for (const auto& c : data) EXPECT_EQ(PelTextureHash::hashFormData(c.text, std::string(c.text).size()), c.id) << c.text;
  // Case counts in texture paths: the path is hashed as it is given, so two spellings are two
  // textures.
  EXPECT_NE(PelTextureHash::hashFormPath("ui/A.png"), PelTextureHash::hashFormPath("ui/a.png"));

  // The list of ids in use is static and shared by the whole process, so it is emptied here and
  // again at the end to keep this test apart from others.
  PelTextureHash::m_Hashs.clear();
  const uint32_t a = PelTextureHash::hashFormRandom();
  // The test records the id itself. From here isExist has to report it and hashFormRandom must not
  // hand it out again.
  PelTextureHash::m_Hashs.push_back(a);
  EXPECT_TRUE(PelTextureHash::isExist(a));
  for (int i = 0; i < 50; ++i) EXPECT_NE(PelTextureHash::hashFormRandom(), a);
  PelTextureHash::m_Hashs.clear();
}

// Gives each test a GL context and files served from memory, and can count how often a path was
// opened and read a texture back from GL.
class PelTextureTest : public enginetest::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    resources = MemoryResources::install();
  }
  // Undoes SetUp in reverse order: the memory files go before the render fixture they were
  // installed on top of.
  void TearDown() override {
    MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  // Counts exact matches in the log of requested paths, which is how the tests tell a cached
  // answer from another read.
  long opens(const std::string& path) const {
    return std::count(resources->asked.begin(), resources->asked.end(), path);
  }
  // The texture's pixels as RGBA, in the order they were uploaded, through a framebuffer.
  static std::vector<uint8_t> readBack(const PelTexture* texture) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    // Four bytes per pixel whatever the texture's own format, because the read asks for RGBA. Such
    // rows are multiples of four bytes, so GL's default pack alignment adds no padding: 3 pixels
    // give 12 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(texture->getPixelsWide() * texture->getPixelsHigh() * 4));
    // If the framebuffer is incomplete nothing is read and the zeros stay, so the caller's
    // comparison decides the test.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      glReadPixels(0, 0, texture->getPixelsWide(), texture->getPixelsHigh(), GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out;
  }
  MemoryResources* resources = nullptr;
};

TEST_F(PelTextureTest, CreatedFromTheHeaderUploadedWhenAsked) {
  // 3 x 2 RGB: rows of 9 bytes, which only an unpack alignment of 1 reads right.
  std::vector<uint8_t> rgba;
  // writePng also fills rgba with the pixels expected after decoding, which the loop below
  // compares with what GL holds.
  resources->files["tex/rgb.png"] = zortest::writePng(zortest::PngShape{PNG_COLOR_TYPE_RGB, 8, false, false, 3, 2}, &rgba);
  PelTextureManager manager;
  PelTexture* texture = manager.createTexture("tex/rgb.png");
  ASSERT_NE(texture, nullptr);
  // The second request has to return the same object without opening the file, so the count below
  // stays at 1.
  EXPECT_EQ(manager.createTexture("tex/rgb.png"), texture);
  EXPECT_EQ(opens("tex/rgb.png"), 1);
  EXPECT_EQ(texture->getId(), PelTextureHash::hashFormPath("tex/rgb.png"));
  EXPECT_EQ(manager.getTexture(texture->getId()), texture);
  EXPECT_EQ(texture->getState(), 1);
  EXPECT_EQ(texture->getFormat(), PelPixelFormat_RGB888);
  EXPECT_EQ(texture->getBytesPerPixel(), 3);
  EXPECT_EQ(texture->getRowBytes(), 9);
  EXPECT_EQ(texture->getContentSizeInPixels(), eng::Size(3, 2));
  // Creation makes no GL texture, so the name is 0 until doLoad, yet CheckTexture already answers
  // true.
  EXPECT_EQ(texture->getName(), 0u);
  EXPECT_TRUE(texture->CheckTexture());

  // Set before the upload, while there is no GL texture to receive them, so the getters must
  // report values kept in the object.
  texture->setAntiAlias(false);
  texture->setRepeat(false);
  EXPECT_EQ(texture->getMinFilter(), unsigned(GL_NEAREST));
  EXPECT_EQ(texture->getWrapT(), unsigned(GL_CLAMP_TO_EDGE));
  texture->doLoad();
  ASSERT_NE(texture->getName(), 0u);
  EXPECT_EQ(texture->getShaderProgram(), eng::ShaderCache::shared()->programForKey(eng::kShaderPositionTexture));
  std::vector<uint8_t> pixels = readBack(texture);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint8_t* want = &rgba[static_cast<size_t>((y * 3 + x) * 4)];
      // Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. Only three bytes are compared because
      // the RGB source carries no alpha.
      const uint8_t* got = &pixels[static_cast<size_t>((y * 3 + x) * 4)];  // the first row uploaded is row 0
      EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3));
    }
  }
  const uint32_t name = texture->getName();
  // A second doLoad on a loaded texture must change nothing: the GL name stays, and the file is
  // not opened a third time.
  texture->doLoad();
  EXPECT_EQ(texture->getName(), name);
  EXPECT_EQ(opens("tex/rgb.png"), 2);  // the header, then the pixels once
}

TEST_F(PelTextureTest, TheUploadFollowsTheDecodedImageNotTheHeader) {
  // A palette with transparency: the header says RGB, the decoded pixels have alpha.
  std::vector<uint8_t> rgba;
  resources->files["tex/pal.png"] = zortest::writePng(zortest::PngShape{PNG_COLOR_TYPE_PALETTE, 4, false, true, 2, 2}, &rgba);
  PelTextureManager manager;
  PelTexture* texture = manager.createTexture("tex/pal.png");
  ASSERT_NE(texture, nullptr);
  // This format is the header's view only. doLoad replaces it with the decoded one, and the row
  // size follows: 2 x 4 = 8 bytes instead of 2 x 3 = 6.
  EXPECT_EQ(texture->getFormat(), PelPixelFormat_RGB888);
  texture->doLoad();
  ASSERT_NE(texture->getName(), 0u);
  EXPECT_EQ(texture->getFormat(), PelPixelFormat_RGBA8888);
  EXPECT_EQ(texture->getRowBytes(), 8);
  std::vector<uint8_t> pixels = readBack(texture);
  // All four channels are compared here, so a lost transparency would show.
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()), rgba);
}

TEST_F(PelTextureTest, UnreadableFilesAndCollidingIdsGiveNothing) {
  PelTextureManager manager;
  EXPECT_EQ(manager.createTexture("tex/missing.png"), nullptr);
  // A failed creation must leave no entry behind under the path's id.
  EXPECT_EQ(manager.getTexture(PelTextureHash::hashFormPath("tex/missing.png")), nullptr);
  EXPECT_EQ(manager.createTexture(nullptr), nullptr);

  // Two paths of one CRC-32 (found with Python's zlib): the second does not get the first's texture.
  const std::string png = zortest::pngFromRgba(1, 1, {1, 2, 3, 255});
  resources->files["img/29685295.png"] = png;
  resources->files["img/32060020.png"] = png;
  // Both ids are asserted first, since without a real collision the checks below would prove
  // nothing.
  ASSERT_EQ(PelTextureHash::hashFormPath("img/29685295.png"), 0x144f8303u);
  ASSERT_EQ(PelTextureHash::hashFormPath("img/32060020.png"), 0x144f8303u);
  PelTexture* first = manager.createTexture("img/29685295.png");
  ASSERT_NE(first, nullptr);
  // The id alone is not enough for a match. The second path gets null instead of the wrong
  // picture, and the first texture stays registered.
  EXPECT_EQ(manager.createTexture("img/32060020.png"), nullptr);
  EXPECT_EQ(manager.getTexture(0x144f8303u), first);

  // The header reads but the pixels do not: no GL name.
  std::string cut = zortest::pngFromRgba(8, 8, std::vector<uint8_t>(8 * 8 * 4, 200));
  // The cut takes the 12-byte IEND chunk that closes a PNG and the 18 bytes before it. The IHDR
  // chunk at the front, with size and colour type, is untouched, so creation still succeeds.
  resources->files["tex/cut.png"] = cut.substr(0, cut.size() - 30);
  PelTexture* broken = manager.createTexture("tex/cut.png");
  ASSERT_NE(broken, nullptr);
  broken->doLoad();
  EXPECT_EQ(broken->getName(), 0u);
}

TEST_F(PelTextureTest, TheLoaderRegistryOutlivesEitherOwner) {
  resources->files["a.png"] = zortest::pngFromRgba(1, 1, {1, 2, 3, 255});
  resources->files["b.png"] = resources->files["a.png"];
  // The cache is fetched before the inner manager exists, so it lives through that manager's
  // destruction and must still find a loader for a.png afterwards.
  eng::TextureCache* cache = eng::TextureCache::shared();
  {
    PelTextureManager manager;
    ASSERT_NE(manager.createTexture("a.png"), nullptr);
  }
  EXPECT_NE(cache->addImage("a.png"), nullptr);
  PelTextureManager manager;
  // The other way round: the cache goes while a manager is alive, and that manager must still read
  // a path it has not seen. The cache pointer is not used after this line.
  eng::TextureCache::purgeSharedTextureCache();
  EXPECT_NE(manager.createTexture("b.png"), nullptr);
}

}  // namespace
