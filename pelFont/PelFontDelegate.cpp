/*
 * Expands markup in UTF-8 text into code points and screens text against a list of banned words.
 * Prase hands each '#' to PraseElement, which splits out type and values, and WriteElement appends
 * the matching code or calls Prase again for link text and replace answers. Images must be added
 * before text naming them is parsed, since an unknown name writes nothing. The filter methods
 * share only the word list loaded by InitFilter and do not touch the parser.
 */
#include "pelFont/PelFontDelegate.h"
#include <tinyxml2.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Dictionary.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "support/ScriptVariant.h"
#include "engine/StringObject.h"
#include "pelFont/MarkupScan.h"
#include "support/Log.h"
#include "support/StringHelper_.h"

PelFontDelegate* PelFontDelegate::create() {
  PelFontDelegate* delegate = new PelFontDelegate;
  if (delegate) delegate->Init();
  return delegate;
}

// Both objects are held by the reference they are created with, which the destructor gives back.
PelFontDelegate::PelFontDelegate() : m_images(new eng::Dictionary), m_replaceResult(new eng::StringObject("")) {}

PelFontDelegate::~PelFontDelegate() {
  if (m_images) m_images->release();
  if (m_replaceResult) m_replaceResult->release();
}

void PelFontDelegate::PraseStringCode(const char* text, String& out, PelFontElementList* label) {
  if (text) Prase(text, out, label);
}

void PelFontDelegate::Prase(const std::string& text, String& out, PelFontElementList* label, int depth) {
  // The callback receives the index of a '#' and answers the position just past the element, or
  // npos when no element starts there. Output is written only after the whole element has been
  // recognised.
  markup::walk(text, out, [&](size_t hash) {
    ElementContent element;
    size_t end = 0;
    if (!PraseElement(text, hash + 1, element, &end)) return std::string::npos;
    WriteElement(element, out, label, depth);
    return end;
  });
}

// On false neither element nor end has been changed. A reset element carries no values, so its
// list is left empty.
bool PelFontDelegate::PraseElement(const std::string& text, size_t start, ElementContent& element, size_t* end) {
  markup::Scanned scanned;
  if (!markup::scanElement(text, start, getElementType, [](int type) { return type == ElementType_Reset; },
                           &scanned))
    return false;
  element.type = scanned.type;
  element.values.clear();
  if (element.type != ElementType_Reset) PraseValues(scanned.values, element.values);
  *end = scanned.end;
  return true;
}

// Empty values are dropped except the last, which is kept even when empty: "a,,b" gives a and b,
// "a," gives a and an empty string, and empty text gives one empty string. Since link and replace
// elements require an exact count, "id,,param" yields two values and is no link.
void PelFontDelegate::PraseValues(const std::string& text, std::vector<std::string>& values) {
  size_t pos = 0;
  for (;;) {
    const size_t comma = text.find(',', pos);
    if (comma == std::string::npos) {
      values.push_back(text.substr(pos));
      return;
    }
    if (comma > pos) values.push_back(text.substr(pos, comma - pos));
    pos = comma + 1;
  }
}

int PelFontDelegate::getElementType(const std::string& name) {
  // The order must follow the ElementType values, because the result is the index plus one:
  // "image" at index 2 gives ElementType_Image, 3.
  static const char* const kNames[] = {"color", "reset", "image", "linke", "replace"};
  for (int i = 0; i < 5; ++i)
    if (name == kNames[i]) return i + 1;
  return ElementType_None;
}

void PelFontDelegate::WriteElement(const ElementContent& element, String& out, PelFontElementList* label, int depth) {
  const std::vector<std::string>& v = element.values;
  switch (element.type) {
    case ElementType_Color: {
      uint32_t rgb;
      // The colour fills the low 24 bits: FF0000 becomes 0xFAFF0000.
      if (markup::rgbOf(v, &rgb)) out += static_cast<CEGUI::utf32>(kMarkupColor + rgb);  // two values name none
      break;
    }
    case ElementType_Reset: out += static_cast<CEGUI::utf32>(kMarkupReset); break;
    case ElementType_Image: {
      eng::SpriteFrame* frame = v.empty() ? nullptr : getImage(v[0].c_str());
      // Without a label there is nobody to number the image, so no code is written. Index 3 gives
      // 0xFC000003, and the mask keeps the index out of the type byte.
      if (frame && label) out += static_cast<CEGUI::utf32>(kMarkupImage + (label->addImageElement(frame) & 0xFFFF));
      break;
    }
    case ElementType_Linke: {
      // Values are split at commas, so link text containing one makes a fourth value and the whole
      // element is dropped.
      if (v.size() != 3) break;
      std::unique_ptr<tagElementLinke> link(new tagElementLinke);
      if (!link || !label) break;
      link->id = v[0];
      link->param = v[2];
      // The 16-bit mask also keeps a link code from ever equaling kMarkupLinkEnd.
      out += static_cast<CEGUI::utf32>(kMarkupLink + (label->addElementLinke(std::move(link)) & 0xFFFF));
      // The link text goes through the parser between the start and end codes, so markup inside it
      // works. Depth is not raised: the text is a shorter part of the input, so this recursion
      // ends by itself.
      Prase(v[1], out, label, depth);
      out += static_cast<CEGUI::utf32>(kMarkupLinkEnd);
      break;
    }
    case ElementType_Replace: {
      if (v.size() != 2) break;
      std::string result;
      HandleReplaceString(v[0].c_str(), v[1].c_str(), result);
      if (result.empty()) break;
      // An answer may contain its own replace element, which would recurse forever without this
      // check. Answers at depths 0 to 7 are parsed; one obtained at depth 8 is logged and dropped.
      if (depth >= kMaxReplaceDepth) {
        Dov::XLogError("text markup: a replace answer nested deeper than %d levels is dropped", kMaxReplaceDepth);
        break;
      }
      Prase(result, out, label, depth + 1);
      break;
    }
    default: break;
  }
}

void PelFontDelegate::HandleReplaceString(const char* key, const char* value, std::string& out) {
  if (!key || !value) return;
  if (std::strcmp(key, "NUMTIME") != 0) {
    // YYMMDDhhmm: every date from 2022 on is above 2^31.
    const long long n = std::strtoll(value, nullptr, 10);
    char text[96];
    std::snprintf(text, sizeof text, "%d年%d月%d日 %d:%d", int(2000 + (n / 100000000) % 100), int((n / 1000000) % 100),
                  int((n / 10000) % 100), int((n / 100) % 100), int(n % 100));
    out = text;
  }
  const int handler = m_replaceString.get();
  eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine();
  if (handler && engine) {
    eng::Retained keep(m_replaceResult);
    engine->executeFunction(handler, key, value, m_replaceResult);
    out = m_replaceResult->getString();
  }
}

void PelFontDelegate::onTouchLinked(const eng::Point& point, tagElementLinke* link) {
  const int handler = m_touchLinked.get();
  eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine();
  if (handler && engine && link) {
    engine->executeFunction(handler, point.x, point.y, link->id.c_str(), link->param.c_str());
  }
  Dov::XLog("onTouchLinked");
}

void PelFontDelegate::AddImage(const char* name, const char* frameName) {
  if (!frameName) return;
  // A null frame from the cache is ignored by the overload taking a frame.
  AddImage(name, eng::SpriteFrameCache::shared()->spriteFrameByName(frameName));
}

void PelFontDelegate::AddImage(const char* name, eng::SpriteFrame* frame) {
  if (!name || !frame) return;
  m_images->setObject(frame, name);
}

eng::SpriteFrame* PelFontDelegate::getImage(const char* name) const {
  if (!name) return nullptr;
  // The cast holds because AddImage is the only place that fills m_images, and it stores sprite
  // frames.
  return static_cast<eng::SpriteFrame*>(m_images->objectForKey(name));
}

void PelFontDelegate::InitFilter(const char* path) {
  if (!path) return;
  tinyxml2::XMLDocument document;
  if (!ResourcesManager::loadXml(path, document)) return;
  // Filter elements are looked for at the top level of the document, not below a root element.
  // Words are appended, so loading a second list extends the first.
  for (const tinyxml2::XMLElement* e = document.FirstChildElement("Filter"); e; e = e->NextSiblingElement("Filter")) {
    const char* value = e->Attribute("Value");
    if (!value) continue;
    String word = String::createWithUtf8(value);
    if (!word.empty()) m_filter.push_back(word);  // an empty word would match everywhere
  }
}

bool PelFontDelegate::replaceBanned(String& text) const { return markup::starFirst(text, m_filter); }

// True means the text is acceptable. Null and empty text are refused just like text holding a
// banned word.
bool PelFontDelegate::CheckFilter(const char* text) {
  if (!text || !*text) return false;
  const String decoded = String::createWithUtf8(text);
  for (const String& word : m_filter)
    if (decoded.find(word) != String::npos) return false;
  return true;
}

// The result has the opposite sense to the overload above: true means something was replaced. Both
// text and out are rewritten in either case, text with the UTF-8 form of out.
bool PelFontDelegate::CheckFilter(std::string& text, String& out) {
  String decoded = String::createWithUtf8(text.c_str());
  const bool replaced = replaceBanned(decoded);
  out = decoded;
  text = decoded.c_str();
  return replaced;
}

char* PelFontDelegate::CheckFilterReplace(char* buffer) {
  if (!buffer) return buffer;
  const size_t length = std::strlen(buffer);
  String decoded = String::createWithUtf8(buffer);
  if (replaceBanned(decoded)) {
    const char* result = decoded.c_str();
    // The pointer does not tell the buffer's real size, so the old text's length plus its
    // terminator is given as the room available. Text without a banned word is left untouched.
    StringHelper::PelStrncpy(buffer, static_cast<unsigned>(length + 1), result,
                             static_cast<unsigned>(std::strlen(result)));
  }
  return buffer;
}

CTextDelegate* CTextDelegate::shared() {
  static CTextDelegate* instance = nullptr;
  if (!instance) {
    // Init runs after construction because a virtual call from the base constructor would not
    // reach the override.
    instance = new CTextDelegate;
    if (instance) instance->Init();
  }
  return instance;
}
