/*
 * Tests the font service that installs fonts under a name, keeps their faces and passes size
 * settings to FreeType's cache. Each test fills a memory back-end with two font files, installs
 * from it into an agent of its own and looks the font up again by name. Glyph indices and metrics
 * are then compared with a FreeType face opened straight from the same file. The last test leaves
 * the agent without Init.
 */
#include <gtest/gtest.h>
#include <string>
#include "engine/ReleasePool.h"
#include "pelFont/PelFontAgent.h"
#include "pelFont/PelFontCache.h"
#include "tests/pelFont/FontFixture.h"

namespace {

class FontService : public ::testing::Test {
protected:
  void SetUp() override {
    resources = fonttest::installFontResources();
    ASSERT_TRUE(agent.Init());
  }
  void TearDown() override {
    // Pending releases run while the back-end is still installed.
    eng::ReleasePool::current().drain();
    zortest::MemoryResources::uninstall();
  }
  zortest::MemoryResources* resources = nullptr;
  PelFontAgent agent;  // a fresh one per test, so names do not carry over
};

// The name is what follows the last slash, without the extension. A dot in a directory does not
// count ("a.b/font" gives "font"), and a path without a slash is refused.
TEST_F(FontService, InstallingByPathTakesTheNameFromTheFileName) {
  struct Case {
    const char* path;
    bool installed;
    const char* name;
  } cases[] = {
      {"Font/abc.ttf", true, "abc"},
      {"abc.ttf", false, nullptr},
      {"Font/abd", true, "abd"},
      {"a.b/font", true, "font"},
  };
  for (const Case& c : cases) {
    std::string lower(c.path);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The file is stored under the lower-case path while the install call gets the mixed case. It
    // is also there for "abc.ttf", so that refusal comes from the path and not from a missing
    // file.
    resources->files[lower] = fonttest::fileBytes(fonttest::kDejaVuFile);
    EXPECT_EQ(agent.InstallFont(c.path), c.installed) << c.path;
    if (c.name) {
      EXPECT_NE(agent.getFont(c.name), nullptr) << c.path;
    }
  }
  EXPECT_EQ(agent.getFont("abc.ttf"), nullptr);
  EXPECT_FALSE(agent.InstallFont(static_cast<const char*>(nullptr)));
}

TEST_F(FontService, ANameAlreadyTakenKeepsItsFont) {
  ASSERT_TRUE(agent.InstallFont("ui", "font/dejavu.ttf"));
  PelFont* first = agent.getFont("ui");
  EXPECT_TRUE(agent.InstallFont("ui", "font/wqy.ttc"));
  EXPECT_EQ(agent.getFont("ui"), first);
  // The second install reports success but loads nothing: the collection would have given two
  // faces.
  EXPECT_EQ(first->getFaceCount(), 1u);
}

TEST_F(FontService, AFileThatIsNoFontIsReportedAndNothingIsStored) {
  resources->files["font/broken.ttf"] = "not a font at all";
  EXPECT_FALSE(agent.InstallFont("broken", "font/broken.ttf"));
  EXPECT_FALSE(agent.InstallFont("missing", "font/missing.ttf"));
  EXPECT_EQ(agent.getFont("broken"), nullptr);
  EXPECT_EQ(agent.getFont("missing"), nullptr);
}

TEST_F(FontService, ACollectionKeepsEveryFaceAndDrawsWithTheFirst) {
  ASSERT_TRUE(agent.InstallFont("cjk", "font/wqy.ttc"));
  PelFont* font = agent.getFont("cjk");
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->getFaceCount(), 2u);
  EXPECT_EQ(font->getFace(0)->faceIndex, 0);
  EXPECT_EQ(font->getFace(1)->faceIndex, 1);
  EXPECT_EQ(font->getFace(0)->stream, font->getFace(1)->stream);
  // The scaler names face 0, so drawing and index look-up go through the first face.
  EXPECT_EQ(font->GetScaler()->face_id, font->getFace(0));
  EXPECT_NE(font->GetIndex(0x4E2D), 0u);  // 中
}

TEST_F(FontService, GlyphIndicesAgreeWithFreeTypeOnTheFile) {
  ASSERT_TRUE(agent.InstallFont("sans", "font/dejavu.ttf"));
  PelFont* font = agent.getFont("sans");
  fonttest::ReferenceFace reference(fonttest::kDejaVuFile, 20);
  ASSERT_NE(reference.face, nullptr);
  for (unsigned cp : {0x41u, 0x67u, 0x20ACu}) EXPECT_EQ(font->GetIndex(cp), FT_Get_Char_Index(reference.face, cp)) << cp;
  EXPECT_EQ(font->GetIndex(0x4E2D), 0u);  // no Chinese in DejaVu
  // The reference face was opened at 20 pixels, so the metrics can only agree at the same size.
  font->SetSize(20);
  FT_Size size = font->GetSize();
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->metrics.ascender, reference.face->size->metrics.ascender);
  EXPECT_NE(font->GetGlyph(font->GetIndex('A')), nullptr);
}

TEST_F(FontService, ScalerSettings) {
  ASSERT_TRUE(agent.InstallFont("sans", "font/dejavu.ttf"));
  PelFont* font = agent.getFont("sans");
  // 2097152 is above 0xFFFFF (1048575), so both sides are clamped to that. With pixel at 0,
  // FreeType reads them as 1/64 points at the given resolution.
  font->SetCharsSize(2097152, 96);
  EXPECT_EQ(font->GetScaler()->width, 0xFFFFFu);
  EXPECT_EQ(font->GetScaler()->height, 0xFFFFFu);
  EXPECT_EQ(font->GetScaler()->pixel, 0);
  EXPECT_EQ(font->GetScaler()->x_res, 96u);
  EXPECT_EQ(font->GetScaler()->y_res, 96u);
  // A pixel size also puts the resolution back to 72, so the 96 of the call before does not
  // linger.
  font->SetSize(30);
  EXPECT_EQ(font->GetScaler()->width, 30u);
  EXPECT_EQ(font->GetScaler()->pixel, 1);
  EXPECT_EQ(font->GetScaler()->x_res, 72u);
  EXPECT_EQ(agent.getLoadFlags(), FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_LIGHT);
}

TEST_F(FontService, EveryCallSurvivesAServiceWhoseStartFailed) {
  PelFontAgent unstarted;
  EXPECT_FALSE(unstarted.isStarted());
  // The font file does exist in the back-end, so the failure comes from the missing Init alone.
  EXPECT_FALSE(unstarted.InstallFont("sans", "font/dejavu.ttf"));
  EXPECT_FALSE(unstarted.InstallFont("Font/dejavu.ttf"));
  EXPECT_EQ(unstarted.getFont("sans"), nullptr);
  EXPECT_EQ(PelFont::Create("font/dejavu.ttf", &unstarted), nullptr);
  FTC_ScalerRec scaler{};
  EXPECT_EQ(unstarted.GetSize(&scaler), nullptr);
  EXPECT_EQ(unstarted.GetGlyph(&scaler, 1), nullptr);
  EXPECT_EQ(unstarted.GetSBit(&scaler, 1), nullptr);
  EXPECT_EQ(unstarted.GetIndex(nullptr, 'A'), 0u);
}

}  // namespace
