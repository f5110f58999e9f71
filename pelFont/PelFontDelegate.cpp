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
#include "engine/StringObject.h"
#include "support/Log.h"
#include "support/StringHelper_.h"

namespace {

// Up to six hexadecimal digits; anything else ends the number.
uint32_t readHexColor(const std::string& text) {
  uint32_t value = 0;
  for (size_t i = 0; i < text.size() && i < 6; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

uint32_t channel(const std::string& text) { return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10)) & 0xFF; }

}  // namespace

PelFontDelegate* PelFontDelegate::create() {
  PelFontDelegate* delegate = new PelFontDelegate;
  if (delegate) delegate->Init();
  return delegate;
}

PelFontDelegate::PelFontDelegate() : m_images(new eng::Dictionary), m_replaceResult(new eng::StringObject("")) {}

PelFontDelegate::~PelFontDelegate() {
  if (m_images) m_images->release();
  if (m_replaceResult) m_replaceResult->release();
}

void PelFontDelegate::PraseStringCode(const char* text, String& out, PelFontElementList* label) {
  if (text) Prase(text, out, label);
}

void PelFontDelegate::Prase(const std::string& text, String& out, PelFontElementList* label, int depth) {
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t hash = text.find('#', pos);
    const size_t stop = hash == std::string::npos ? text.size() : hash;
    if (stop > pos) out += String::createWithUtf8(text.substr(pos, stop - pos).c_str());
    if (hash == std::string::npos) return;
    ElementContent element;
    size_t end = 0;
    if (PraseElement(text, hash + 1, element, &end)) {
      WriteElement(element, out, label, depth);
      pos = end;
    } else {
      pos = hash + 1;  // the '#' alone goes; the rest reads as text
    }
  }
}

bool PelFontDelegate::PraseElement(const std::string& text, size_t start, ElementContent& element, size_t* end) {
  if (start >= text.size() || text[start] != '<') return false;
  const size_t close = text.find('>', start + 1);
  if (close == std::string::npos) return false;
  const std::string name = text.substr(start + 1, close - start - 1);
  element.type = getElementType(name);
  if (element.type == ElementType_None) return false;
  element.values.clear();
  if (element.type == ElementType_Reset) {
    *end = close + 1;
    return true;
  }
  const std::string closing = "</" + name + ">";
  const size_t tail = text.find(closing, close);
  if (tail == std::string::npos) return false;
  PraseValues(text.substr(close + 1, tail - close - 1), element.values);
  *end = tail + closing.size();
  return true;
}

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
  static const char* const kNames[] = {"color", "reset", "image", "linke", "replace"};
  for (int i = 0; i < 5; ++i)
    if (name == kNames[i]) return i + 1;
  return ElementType_None;
}

void PelFontDelegate::WriteElement(const ElementContent& element, String& out, PelFontElementList* label, int depth) {
  const std::vector<std::string>& v = element.values;
  switch (element.type) {
    case ElementType_Color:
      if (v.size() == 1) {
        out += static_cast<CEGUI::utf32>(kMarkupColor + readHexColor(v[0]));
      } else if (v.size() >= 3) {
        out += static_cast<CEGUI::utf32>(kMarkupColor + (channel(v[0]) << 16) + (channel(v[1]) << 8) + channel(v[2]));
      }  // two values name no colour
      break;
    case ElementType_Reset: out += static_cast<CEGUI::utf32>(kMarkupReset); break;
    case ElementType_Image: {
      eng::SpriteFrame* frame = v.empty() ? nullptr : getImage(v[0].c_str());
      if (frame && label) out += static_cast<CEGUI::utf32>(kMarkupImage + (label->addImageElement(frame) & 0xFFFF));
      break;
    }
    case ElementType_Linke: {
      if (v.size() != 3) break;
      std::unique_ptr<tagElementLinke> link(new tagElementLinke);
      if (!link || !label) break;
      link->id = v[0];
      link->param = v[2];
      out += static_cast<CEGUI::utf32>(kMarkupLink + (label->addElementLinke(std::move(link)) & 0xFFFF));
      Prase(v[1], out, label, depth);
      out += static_cast<CEGUI::utf32>(kMarkupLinkEnd);
      break;
    }
    case ElementType_Replace: {
      if (v.size() != 2) break;
      std::string result;
      HandleReplaceString(v[0].c_str(), v[1].c_str(), result);
      if (result.empty()) break;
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
  AddImage(name, eng::SpriteFrameCache::shared()->spriteFrameByName(frameName));
}

void PelFontDelegate::AddImage(const char* name, eng::SpriteFrame* frame) {
  if (!name || !frame) return;
  m_images->setObject(frame, name);
}

eng::SpriteFrame* PelFontDelegate::getImage(const char* name) const {
  if (!name) return nullptr;
  return static_cast<eng::SpriteFrame*>(m_images->objectForKey(name));
}

void PelFontDelegate::InitFilter(const char* path) {
  if (!path) return;
  tinyxml2::XMLDocument document;
  if (!ResourcesManager::loadXml(path, document)) return;
  for (const tinyxml2::XMLElement* e = document.FirstChildElement("Filter"); e; e = e->NextSiblingElement("Filter")) {
    const char* value = e->Attribute("Value");
    if (!value) continue;
    String word = String::createWithUtf8(value);
    if (!word.empty()) m_filter.push_back(word);  // an empty word would match everywhere
  }
}

bool PelFontDelegate::replaceBanned(String& text) const {
  bool replaced = false;
  for (const String& word : m_filter) {
    const String::size_type at = text.find(word);
    if (at == String::npos) continue;
    text.replace(at, word.length(), word.length(), static_cast<CEGUI::utf32>('*'));
    replaced = true;
  }
  return replaced;
}

bool PelFontDelegate::CheckFilter(const char* text) {
  if (!text || !*text) return false;
  const String decoded = String::createWithUtf8(text);
  for (const String& word : m_filter)
    if (decoded.find(word) != String::npos) return false;
  return true;
}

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
    StringHelper::PelStrncpy(buffer, static_cast<unsigned>(length + 1), result,
                             static_cast<unsigned>(std::strlen(result)));
  }
  return buffer;
}

CTextDelegate* CTextDelegate::shared() {
  static CTextDelegate* instance = nullptr;
  if (!instance) {
    instance = new CTextDelegate;
    if (instance) instance->Init();
  }
  return instance;
}
