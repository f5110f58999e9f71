// Text markup and the banned-word list: the input up to its first NUL is the list file, the next
// byte sets a rich-text label's options and the rest is the label's text. The text goes through
// the filter three ways and into a label of the installed font "sans" with the delegate, as a
// screen sets it: markup, sprites, line cutting, single-line shortening and link hit tests.
#include <cstring>
#include <vector>
#include "engine/ReleasePool.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "fixtures/MemoryResources.h"
#include "fuzz/FuzzTarget.h"
#include "pelFont/FontFixture.h"
#include "pelFont/LabelPelFont.h"
#include "pelFont/PelFontDelegate.h"

namespace {

std::string input(const std::string& filter, uint8_t options, const std::string& text) {
  return filter + std::string(1, '\0') + std::string(1, char(options)) + text;
}

zorfuzz::Seeds seeds() {
  const std::string filter = "<Filter Value=\"bad\"/>\n<Filter/>\n<Filter Value=\"\"/>\n<Filter Value=\"坏蛋\"/>\n";
  return {
      input(filter, 0x00, "#<color>FF0000</color>red#<reset>x bad 坏蛋"),
      input(filter, 0x13, "#<color>255,128,0</color>#<color>1,,2,3</color>#<bold>b</bold>a#<color"),
      input("", 0x46, "a#<linke>7,Go,p1</linke>b#<linke>8,#<color>00FF00</color>Hi,p2</linke>"),
      input("<Filter Value=\"x\">", 0x2D, "#<image>coin</image>x#<image>gem</image>#<replace>T,2601021705</replace>"),
      input(filter, 0x9A, "#<replace>NUMTIME,1</replace>#<replace>T</replace>50#中文#<reset>字"),
  };
}

// A label of the input's options: bit 0 wrap, 1 single line, 2 outline, 3 filter, bits 4-5
// the horizontal alignment, 6 a maximum size (else none), 7 the small font size.
void label(PelFontDelegate* delegate, uint8_t options, const std::string& text) {
  const eng::Size maxSize = options & 0x40 ? eng::Size(120, 40) : eng::Size();
  LabelPelFont* label = LabelPelFont::Create(delegate, "", (options >> 4) & 3, 1, options & 1, maxSize, false, "sans");
  if (!label) return;
  label->SetFontSize(options & 0x80 ? 12 : 20);
  label->setSingleLineEnabled(options & 2);
  label->setStrokerEnabled(options & 4);
  if (options & 8) label->OpenCheckFilter();
  label->SetText(text.c_str());
  for (int i = 0, n = int(label->getCodePointText().length()); i < n && i < 512; ++i)
    if (LabelPelFont::FontSprite* sprite = label->getFontSprite(i)) {
      const eng::Rect box = sprite->getBoundingBox();
      label->isTouchLinked(eng::Point(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
    }
  label->getLines();
}

void one(const uint8_t* data, size_t size) {
  static const bool fontInstalled = fonttest::installSansForProcess();
  (void)fontInstalled;
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(bytes, 0, size);
  const size_t split = nul ? static_cast<const char*>(nul) - bytes : size;
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  resources->files["filter.xml"] = std::string(bytes, split);
  const uint8_t options = split + 1 < size ? uint8_t(bytes[split + 1]) : 0;
  const std::string text = split + 2 < size ? std::string(bytes + split + 2, size - split - 2) : std::string();

  PelFontDelegate* delegate = PelFontDelegate::create();
  delegate->InitFilter("filter.xml");
  eng::Texture2D* texture = new eng::Texture2D;
  delegate->AddImage("coin", eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 8, 8)));
  texture->release();

  label(delegate, options, text);
  delegate->CheckFilter(text.c_str());
  std::string filtered = text;
  String decoded;
  delegate->CheckFilter(filtered, decoded);
  std::vector<char> buffer(text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
  delegate->CheckFilterReplace(buffer.data());

  eng::ReleasePool::current().drain();
  delegate->release();
  zortest::MemoryResources::uninstall();
}

}  // namespace

ZOR_FUZZ_TARGET(Markup, seeds, one)
