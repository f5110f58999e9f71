// The rich-text label over a 200-character mixed Chinese and Latin text with colours and a link:
// laid out and drawn into a headless GLES 2 surface with the glyph atlas cold (a font no label
// used yet, in every round of every repetition) and warm (every glyph already in the atlas);
// and rasterising new glyphs into an atlas. Fonts come from the machine's WenQuanYi Micro Hei
// through the file back-end. Floors: FreeType rendering the same glyphs into one bitmap that
// is uploaded and drawn as one quad (cold), and that one quad alone (warm).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <benchmark/benchmark.h>
#include <utf8.h>
#include <memory>
#include <string>
#include <vector>
#include "ResourcesManager/ResourcesManagerNative.h"
#include "bench/floor.h"
#include "bench/gl_floor.h"
#include "engine/Director.h"
#include "engine/GLStateCache.h"
#include "engine/GLView.h"
#include "engine/ReleasePool.h"
#include "engine/RenderContext.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontAgent.h"
#include "pelFont/PelFontCache.h"

namespace {

const char kFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::string kChinese = "欢迎来到游戏世界，勇士们集结吧！城池需要守护，英雄等待招募。";
const std::string kLatin = "Level 42 hero gains 1500 gold and 30 gems; ";
const std::string kLink = "点击查看详情 Details";
constexpr int kSize = 24, kWrapWidth = 900, kHeight = 600;

// 233 code points once the markup is parsed (two colours, a reset and a link).
std::string richText() {
  std::string text = "#<color>FFCC00</color>" + kChinese + kLatin + "#<reset>";
  text += "#<linke>7," + kLink + ",hero42</linke>";
  text += "#<color>00FF88</color>" + kLatin + kChinese + kLatin + kChinese;
  return text;
}

// What the label shows of it.
std::vector<uint32_t> shownText() {
  const std::string text = kChinese + kLatin + kLink + kLatin + kChinese + kLatin + kChinese;
  std::vector<uint32_t> codePoints;
  utf8::utf8to32(text.begin(), text.end(), std::back_inserter(codePoints));
  return codePoints;
}

// A name no font has had in this process: every round of every repetition starts cold.
std::string freshFontName(const char* prefix) {
  static int made = 0;
  return prefix + std::to_string(made++);
}

struct Stage {
  Stage() {
    ResourcesManager::SetResourcesManager(ResourcesManagerNative::create("/usr/share/fonts/truetype/"));
    ResourcesManager::SetScheme(ResourceScheme_A);
    PelFontAgent::shared()->InstallFont("wqy", "wqy/wqy-microhei.ttc");
    PelFontAgent::shared()->setGlobalDelegate(CTextDelegate::shared());
    context = eng::RenderContext::createOffscreen(960, 640);
    eng::GLView* view = eng::GLView::shared();
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::ExactFit);
    eng::Director::shared()->setOpenGLView(view);
    scene = eng::Scene::create();
    eng::Director::shared()->runWithScene(scene);
    eng::Director::shared()->stepFrame(0.016f);
  }
  // One label laid out at the size, drawn once, taken off again.
  void layOutAndDraw(int size, const std::string& text, const char* font = "wqy") {
    LabelPelFont* label = LabelPelFont::Create(font);
    label->SetFontSize(size);
    label->setWarppedEnabled(true);
    label->setMaxSize(eng::Size(900, 600), true);
    label->setPosition(30, 300);
    label->SetText(text.c_str());
    scene->addChild(label);
    label->release();
    eng::Director::shared()->stepFrame(0.016f);
    label->removeFromParent();
  }
  std::unique_ptr<eng::RenderContext> context;
  eng::Scene* scene = nullptr;
};

Stage& stage() {
  static Stage* s = new Stage;
  return *s;
}

// The floor's text: the shown glyphs rendered by FreeType, line by line, into one 8-bit
// bitmap of the label's box.
struct FloorText {
  FloorText() { FT_Init_FreeType(&library); }
  ~FloorText() { FT_Done_FreeType(library); }
  // False when the font does not load.
  bool render(const std::vector<uint32_t>& codePoints) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, kFontFile, 0, &face) != 0) return false;
    FT_Set_Pixel_Sizes(face, 0, kSize);
    bitmap.assign(static_cast<size_t>(kWrapWidth) * kHeight, 0);
    const long ascender = face->size->metrics.ascender >> 6, lineHeight = face->size->metrics.height >> 6;
    long x = 0, baseline = ascender;
    for (uint32_t c : codePoints) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      const long advance = g->advance.x >> 6;
      if (x + advance > kWrapWidth) {
        x = 0;
        baseline += lineHeight;
      }
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const long y = baseline - g->bitmap_top + static_cast<long>(r);
        if (y < 0 || y >= kHeight) continue;
        for (unsigned col = 0; col < g->bitmap.width; ++col) {
          const long xx = x + g->bitmap_left + static_cast<long>(col);
          if (xx >= 0 && xx < kWrapWidth)
            bitmap[static_cast<size_t>(y) * kWrapWidth + static_cast<size_t>(xx)] =
                g->bitmap.buffer[static_cast<long>(r) * g->bitmap.pitch + col];
        }
      }
      x += advance;
    }
    FT_Done_Face(face);
    return true;
  }
  FT_Library library = nullptr;
  std::vector<uint8_t> bitmap;
};

// The label's box as one quad at the label's place.
std::vector<benchfloor::FloorVertex> boxQuad() {
  const float x0 = 30, y0 = 300, x1 = x0 + kWrapWidth, y1 = y0 + kHeight;
  const float corners[4][4] = {{x0, y0, 0, 1}, {x1, y0, 1, 1}, {x0, y1, 0, 0}, {x1, y1, 1, 0}};
  std::vector<benchfloor::FloorVertex> quad;
  for (const auto& c : corners) quad.push_back({c[0], c[1], {255, 255, 255, 255}, c[2], c[3]});
  return quad;
}

// The floors draw into the stage's context, past the engine's state cache.
void BM_FloorFreeTypeAndOneBlit(benchmark::State& state) {
  stage();
  const std::vector<uint32_t> codePoints = shownText();
  FloorText freetype;
  benchfloor::GlFloor gl(960, 640);
  gl.setQuads(boxQuad());
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) {
    if (!freetype.render(codePoints)) {
      state.SkipWithError("the font does not load");
      break;
    }
    gl.setTexture(GL_ALPHA, kWrapWidth, kHeight, freetype.bitmap.data());
    gl.frame();
  }
  benchfloor::setFloor(state, "cold label", timer);
  state.counters["characters"] = static_cast<double>(codePoints.size());
  eng::glstate::invalidate();
}
BENCHMARK(BM_FloorFreeTypeAndOneBlit)->Unit(benchmark::kMillisecond);

void BM_FloorOneBlit(benchmark::State& state) {
  stage();
  FloorText freetype;
  if (!freetype.render(shownText())) {
    state.SkipWithError("the font does not load");
    return;
  }
  benchfloor::GlFloor gl(960, 640);
  gl.setQuads(boxQuad());
  gl.setTexture(GL_ALPHA, kWrapWidth, kHeight, freetype.bitmap.data());
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) gl.frame();
  benchfloor::setFloor(state, "warm label", timer);
  eng::glstate::invalidate();
}
BENCHMARK(BM_FloorOneBlit)->Unit(benchmark::kMicrosecond);

void BM_RichTextColdAtlas(benchmark::State& state) {
  Stage& s = stage();
  const std::string text = richText();
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) {
    // Every round a font of its own: its faces, sizes and atlas start empty.
    timer.pause();
    const std::string name = freshFontName("cold");
    PelFontAgent::shared()->InstallFont(name.c_str(), "wqy/wqy-microhei.ttc");
    timer.resume();
    s.layOutAndDraw(kSize, text, name.c_str());
  }
  benchfloor::compareWithFloor(state, "cold label", timer);
  state.counters["characters"] = static_cast<double>(shownText().size());
}
BENCHMARK(BM_RichTextColdAtlas)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_RichTextWarmAtlas(benchmark::State& state) {
  Stage& s = stage();
  const std::string text = richText();
  s.layOutAndDraw(kSize, text);
  const unsigned draws = eng::Renderer::drawCallCount();
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) s.layOutAndDraw(kSize, text);
  benchfloor::compareWithFloor(state, "warm label", timer);
  state.counters["draws"] = benchmark::Counter(eng::Renderer::drawCallCount() - draws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RichTextWarmAtlas)->Unit(benchmark::kMicrosecond);

// Layout alone, warm: one label alternating between two texts of the same glyphs.
void BM_RichTextWarmLayoutOnly(benchmark::State& state) {
  Stage& s = stage();
  const std::string a = richText(), b = richText() + " ";
  s.layOutAndDraw(kSize, a);
  LabelPelFont* label = LabelPelFont::Create("wqy");
  label->SetFontSize(kSize);
  label->setWarppedEnabled(true);
  label->setMaxSize(eng::Size(900, 600), true);
  bool flip = false;
  for (auto _ : state) {
    label->SetText((flip = !flip) ? a.c_str() : b.c_str());
  }
  label->release();
}
BENCHMARK(BM_RichTextWarmLayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_GlyphRasterisation(benchmark::State& state) {
  stage();
  const bool outlined = state.range(0) != 0;
  const std::string name = freshFontName(outlined ? "raster-outlined" : "raster");  // no glyph made yet
  PelFontAgent::shared()->InstallFont(name.c_str(), "wqy/wqy-microhei.ttc");
  PelFont* font = PelFontAgent::shared()->getFont(name.c_str());
  uint32_t cp = 0x4E00;
  int made = 0, size = 24;
  PelFontCache* atlas = font->getFontCache(size);
  for (auto _ : state) {
    if (++made % 200 == 0) atlas = font->getFontCache(++size);  // a fresh atlas before this one fills
    benchmark::DoNotOptimize(outlined ? atlas->getStrokerGlyph(cp++) : atlas->getGlyph(cp++));
  }
}
BENCHMARK(BM_GlyphRasterisation)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
