// Screen descriptions through the loader: the input is parsed as JSON and, when it parses,
// built into a screen with its nodes and then dropped. The frames, animation and fonts the
// sample names exist (the FreeType font "sans" installed, the bitmap font "font/b.fnt" and its
// page in the bundle), so the factories get past their lookups and build the text labels.
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/GameScheme/GameSchemeLoader.h"
#include "GameSource/GameScheme/SchemeSamples.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ReleasePool.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "fuzz/FuzzTarget.h"
#include "pelFont/FontFixture.h"
#include "pelFont/PelFontDelegate.h"
#include "support/JsonDictionary.h"

namespace {

// The sample with another text for its rich-text label.
std::string withPelLabelText(std::string screen, const std::string& text) {
  const std::string from = R"("Text": "Pel")";
  const size_t at = screen.find(from);
  return at == std::string::npos ? screen : screen.replace(at, from.size(), "\"Text\": \"" + text + "\"");
}

zorfuzz::Seeds seeds() {
  return {
      schemetest::everyElementScreen(),
      withPelLabelText(schemetest::everyElementScreen(),
                       "#<color>FF0000</color>a#<linke>7,Go,p</linke>\\n#<image>coin</image>#<reset>b"),
      R"({"ProjectInfo":{"Name":"S","Width":0,"Height":0},"Elements":[{"Name":"m","Type":"menu","MenuProperty":{},
          "ChildElements":[{"Name":"b","Type":"Button","BaseProperty":{"ContentSize":{},"AnchorPoint":{}},
          "ButtonProperty":{"NormalFrame":"f.png","SelectedFrame":"f.png","DisabledFrame":"f.png"}}]}]})",
      R"({"ProjectInfo":{"Name":1},"Elements":{"a":[]},"UsedResource":{"Textrue":[1,"t.png"]}})",
  };
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::GLView* view = eng::GLView::shared();
  view->setFrameSize(480, 320);
  view->setDesignResolutionSize(480, 320, eng::ResolutionPolicy::ExactFit);
  eng::Director::shared()->setOpenGLView(view);
  GameSchemeHelper::setCacheHook([](ResourceItemType, const std::string&, bool) {});
  fonttest::installSansForProcess();
  // As the client's scripts do at start-up: labels without a delegate of their own parse markup.
  PelFontAgent::shared()->setGlobalDelegate(CTextDelegate::shared());
  eng::Texture2D* texture = new eng::Texture2D;
  for (const char* name : {"f.png", "bar.png"})
    eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 8, 8)),
                                                    name);
  texture->release();
  eng::AnimationCache::shared()->addAnimation(
      eng::Animation::createWithSpriteFrames({eng::SpriteFrameCache::shared()->spriteFrameByName("f.png")}, 0.1f),
      "walk");
  eng::ReleasePool::current().drain();
}

// The bitmap font the sample names, and its page; per input, as the font manager may have
// been emptied by another target of the replay test.
void installBitmapFont() {
  static const std::string font = [] {
    zortest::PelfFont digits;
    for (uint32_t c = '0'; c <= '9'; ++c) digits.glyphs.push_back({c, 0, int(c - '0') * 6, 0, 5, 8, 0, 0, 0, 8, 6});
    for (uint32_t c : {'O', 'K'}) digits.glyphs.push_back({c, 0, c == 'O' ? 0 : 6, 8, 6, 8, 0, 0, 0, 8, 7});
    return zortest::writePelf(digits);
  }();
  static const std::string page = zortest::pngFromRgba(64, 16, std::vector<uint8_t>(64 * 16 * 4, 0xC0));
  zortest::MemoryResources* bundle = zortest::MemoryResources::install();
  bundle->files["font/b.fnt"] = font;
  bundle->files["font/b_0.png"] = page;
}

void one(const uint8_t* data, size_t size) {
  setUp();
  installBitmapFont();
  JsonDictionary description;
  std::string errors;
  if (description.Parse(reinterpret_cast<const char*>(data), size, false, errors))
    CGameSchemeLoader::loadScheme(description, nullptr);
  eng::ReleasePool::current().drain();
  zortest::MemoryResources::uninstall();
}

}  // namespace

ZOR_FUZZ_TARGET(SchemeDescription, seeds, one)
