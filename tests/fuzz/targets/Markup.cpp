// Text markup and the banned-word list: the input up to its first NUL is the list file, the rest
// is a label's text, parsed into code points and run through the filter three ways.
#include <cstring>
#include <memory>
#include <vector>
#include "engine/ReleasePool.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "fixtures/MemoryResources.h"
#include "fuzz/FuzzTarget.h"
#include "pelFont/PelFontDelegate.h"

namespace {

struct Elements : PelFontElementList {
  int addImageElement(eng::SpriteFrame*) override { return ++images; }
  int addElementLinke(std::unique_ptr<tagElementLinke> link) override {
    links.push_back(std::move(link));
    return int(links.size()) - 1;
  }
  int images = 0;
  std::vector<std::unique_ptr<tagElementLinke>> links;
};

std::string input(const std::string& filter, const std::string& text) { return filter + std::string(1, '\0') + text; }

zorfuzz::Seeds seeds() {
  const std::string filter = "<Filter Value=\"bad\"/>\n<Filter/>\n<Filter Value=\"\"/>\n<Filter Value=\"坏蛋\"/>\n";
  return {
      input(filter, "#<color>FF0000</color>red#<reset>x bad 坏蛋"),
      input(filter, "#<color>255,128,0</color>#<color>1,,2,3</color>#<bold>b</bold>a#<color"),
      input("", "a#<linke>7,Go,p1</linke>b#<linke>8,#<color>00FF00</color>Hi,p2</linke>"),
      input("<Filter Value=\"x\">", "#<image>coin</image>x#<image>gem</image>#<replace>T,2601021705</replace>"),
      input(filter, "#<replace>NUMTIME,1</replace>#<replace>T</replace>50#中文#<reset>字"),
  };
}

void one(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(bytes, 0, size);
  const size_t split = nul ? static_cast<const char*>(nul) - bytes : size;
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  resources->files["filter.xml"] = std::string(bytes, split);
  const std::string text = split < size ? std::string(bytes + split + 1, size - split - 1) : std::string();

  PelFontDelegate* delegate = PelFontDelegate::create();
  delegate->InitFilter("filter.xml");
  eng::Texture2D* texture = new eng::Texture2D;
  delegate->AddImage("coin", eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 8, 8)));
  texture->release();

  Elements elements;
  String out;
  delegate->PraseStringCode(text.c_str(), out, &elements);
  delegate->CheckFilter(text.c_str());
  std::string filtered = text;
  String decoded;
  delegate->CheckFilter(filtered, decoded);
  std::vector<char> buffer(text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
  delegate->CheckFilterReplace(buffer.data());

  delegate->release();
  eng::ReleasePool::current().drain();
  zortest::MemoryResources::uninstall();
}

}  // namespace

ZOR_FUZZ_TARGET(Markup, seeds, one)
