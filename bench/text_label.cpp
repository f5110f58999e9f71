// The rich-text label over a 200-character mixed Chinese and Latin text with colours and a link:
// laid out and drawn into a headless GLES 2 surface with the glyph atlas cold (a pixel size no
// label used yet) and warm (every glyph already in the atlas); and rasterising one new glyph
// into an atlas. Fonts come from the machine's WenQuanYi Micro Hei through the file back-end.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include "ResourcesManager/ResourcesManagerNative.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ReleasePool.h"
#include "engine/RenderContext.h"
#include "engine/Scene.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontAgent.h"
#include "pelFont/PelFontCache.h"

namespace {

// 200 code points once the markup is parsed (two colours, a reset and a link).
std::string richText() {
  const std::string chinese = "欢迎来到游戏世界，勇士们集结吧！城池需要守护，英雄等待招募。";
  const std::string latin = "Level 42 hero gains 1500 gold and 30 gems; ";
  std::string text = "#<color>FFCC00</color>" + chinese + latin + "#<reset>";
  text += "#<linke>7,点击查看详情 Details,hero42</linke>";
  text += "#<color>00FF88</color>" + latin + chinese + latin + chinese;
  return text;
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

void BM_RichTextColdAtlas(benchmark::State& state) {
  Stage& s = stage();
  const std::string text = richText();
  int round = 0;
  for (auto _ : state) {
    // Every round a font of its own: its faces, sizes and atlas start empty.
    state.PauseTiming();
    const std::string name = "cold" + std::to_string(round++);
    PelFontAgent::shared()->InstallFont(name.c_str(), "wqy/wqy-microhei.ttc");
    state.ResumeTiming();
    s.layOutAndDraw(24, text, name.c_str());
  }
  state.counters["characters"] = 200;
}
BENCHMARK(BM_RichTextColdAtlas)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_RichTextWarmAtlas(benchmark::State& state) {
  Stage& s = stage();
  const std::string text = richText();
  s.layOutAndDraw(24, text);
  for (auto _ : state) s.layOutAndDraw(24, text);
}
BENCHMARK(BM_RichTextWarmAtlas)->Unit(benchmark::kMicrosecond);

// Layout alone, warm: one label alternating between two texts of the same glyphs.
void BM_RichTextWarmLayoutOnly(benchmark::State& state) {
  Stage& s = stage();
  const std::string a = richText(), b = richText() + " ";
  s.layOutAndDraw(24, a);
  LabelPelFont* label = LabelPelFont::Create("wqy");
  label->SetFontSize(24);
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
  const char* name = outlined ? "raster-outlined" : "raster";
  PelFontAgent::shared()->InstallFont(name, "wqy/wqy-microhei.ttc");
  PelFont* font = PelFontAgent::shared()->getFont(name);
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
