// The rich-text label's text delegate: it turns UTF-8 markup ("#<color>FF0000</color>",
// "#<reset>", "#<image>name</image>", "#<linke>id,text,param</linke>", "#<replace>key,value
// </replace>") into the label's code points, where markup becomes code points at or above
// 0x1000000; it keeps the images markup may name, the banned-word list with its filter, and the
// script handlers told about tapped links and asked for replaced values. CTextDelegate is the
// process-wide one the scripts install.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "PelMemory/PelMemoryObject.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/ScriptEngineInterface.h"
#include "support/String.h"

namespace eng {
class Dictionary;
class SpriteFrame;
class StringObject;
}  // namespace eng

// Markup code points in a label's text.
enum : uint32_t {
  kMarkupFirst = 0x1000000,
  kMarkupColor = 0xFA000000,   // + 0xRRGGBB
  kMarkupReset = 0xFB000000,
  kMarkupImage = 0xFC000000,   // + image index
  kMarkupLink = 0xFE000000,    // + link index
  kMarkupLinkEnd = 0xFEFFFFFF,
};

enum ElementType {
  ElementType_None = 0,
  ElementType_Color = 1,
  ElementType_Reset = 2,
  ElementType_Image = 3,
  ElementType_Linke = 4,
  ElementType_Replace = 5,
};

struct ElementContent {
  int type = ElementType_None;
  std::vector<std::string> values;
};

struct tagElementLinke : public PelMemoryObject {
  std::string id;
  std::string param;
};

// What the parser hands the images and links it meets to (the label); both answer the new
// element's index.
class PelFontElementList {
public:
  virtual ~PelFontElementList() {}
  virtual int addImageElement(eng::SpriteFrame* frame) = 0;
  virtual int addElementLinke(std::unique_ptr<tagElementLinke> link) = 0;
};

class PelFontDelegate : public eng::Object {
public:
  // The caller owns the reference (not pending release).
  static PelFontDelegate* create();
  PelFontDelegate();
  ~PelFontDelegate() override;

  virtual PelFontDelegate* Init() { return this; }
  // Fills out with the text a replace element stands for.
  virtual void HandleReplaceString(const char* key, const char* value, std::string& out);
  virtual void onTouchLinked(const eng::Point& point, tagElementLinke* link);

  // Appends the parsed text to out; images and links go to the label.
  void PraseStringCode(const char* text, String& out, PelFontElementList* label);

  void AddImage(const char* name, const char* frameName);
  void AddImage(const char* name, eng::SpriteFrame* frame);
  eng::SpriteFrame* getImage(const char* name) const;
  void registerScriptTouchLinked(int handler) { m_touchLinked.set(handler); }
  void registerScriptReplaceString(int handler) { m_replaceString.set(handler); }

  void InitFilter(const char* path);
  bool CheckFilter(const char* text);
  bool CheckFilter(std::string& text, String& out);
  char* CheckFilterReplace(char* buffer);
  const std::vector<String>& getFilterWords() const { return m_filter; }

  // The parser's steps.
  void Prase(const std::string& text, String& out, PelFontElementList* label, int depth = 0);
  // The element after a '#' at start; end is just past it.
  static bool PraseElement(const std::string& text, size_t start, ElementContent& element, size_t* end);
  static void PraseValues(const std::string& text, std::vector<std::string>& values);
  static int getElementType(const std::string& name);
  void WriteElement(const ElementContent& element, String& out, PelFontElementList* label, int depth);

  // A replace answer may hold replace elements itself; this many levels are followed.
  static const int kMaxReplaceDepth = 8;

private:
  bool replaceBanned(String& text) const;

  eng::Dictionary* m_images;
  eng::StringObject* m_replaceResult;
  eng::ScriptHandlerRef m_touchLinked;
  eng::ScriptHandlerRef m_replaceString;
  std::vector<String> m_filter;
};

class CTextDelegate : public PelFontDelegate {
public:
  static CTextDelegate* shared();
  PelFontDelegate* Init() override { return PelFontDelegate::Init(); }
};
