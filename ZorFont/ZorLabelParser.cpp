/*
 * Translates "#<...>" markup into marker code points placed in the text itself. PraseStringCode
 * walks the source and hands each '#' to PraseElement, which reads the name and values, and then
 * to WriteElement, which appends the mark. Marks lie above the character range, so the font and
 * the label can step over them. A separate word list serves CheckFilter and plays no part in
 * parsing.
 */
#include "ZorFont/ZorLabelParser.h"
#include "pelFont/MarkupScan.h"

namespace {

// The order is relied on twice: getElementType returns a name's table index plus one, and isBare
// tests the range Under to ResetUnder.
enum Type { None, Color, Stroke, Under, ResetColor, ResetStroke, ResetUnder, Image, Linke, Replace };

bool isBare(int type) { return type >= Under && type <= ResetUnder; }

}  // namespace

ZorLabelParser* ZorLabelParser::m_pDefaultParser = nullptr;

ZorLabelParser::~ZorLabelParser() {
  // Keeps the shared default pointer from dangling once its parser is destroyed.
  if (m_pDefaultParser == this) m_pDefaultParser = nullptr;
}

void ZorLabelParser::AddFilterLetter(const char* word) {
  if (!word || !*word) return;
  String decoded = String::createWithUtf8(word);
  if (!decoded.empty()) m_filter.push_back(decoded);  // an empty word would match everywhere
}

bool ZorLabelParser::CheckFilter(std::string& text, String& out) const {
  out = String::createWithUtf8(text.c_str());
  const bool found = markup::starFirst(out, m_filter);
  // The text is written back even when no word was found, so it comes out as the decoded and
  // re-encoded form.
  text = out.c_str();
  return found;
}

void ZorLabelParser::PraseStringCode(const char* text, String& out, ZorLabel* label) {
  if (!text) return;
  const std::string source(text);
  markup::walk(source, out, [&](size_t hash) {
    ElementContent element;
    const int taken = PraseElement(source.c_str() + hash + 1, element);
    // npos reports that no element follows this '#'. Otherwise the result is the position just
    // past the element: a '#' at 4 that takes 8 characters gives 12.
    if (taken < 0) return std::string::npos;
    WriteElement(out, element, label);
    return hash + size_t(taken);
  });
}

int ZorLabelParser::PraseElement(const char* text, ElementContent& element) {
  if (!text) return -1;
  markup::Scanned scanned;
  if (!markup::scanElement(text, 0, getElementType, isBare, &scanned)) return -1;
  element.type = scanned.type;
  // A reused element would otherwise keep its earlier values. On failure the method has already
  // returned with the element untouched.
  element.values.clear();
  PraseValues(scanned.values, element.values);
  return int(scanned.end + 1);
}

int ZorLabelParser::getElementType(const std::string& name) {
  static const char* const kNames[] = {"color",   "stroke", "under", "reset_c", "reset_s",
                                       "reset_u", "image",  "linke", "replace"};
  for (int i = 0; i < 9; ++i)
    if (name == kNames[i]) return i + 1;
  return None;
}

void ZorLabelParser::PraseValues(const std::string& text, std::vector<std::string>& values) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    // Empty pieces are dropped, so "255,,0" yields two values, "255" and "0".
    if (comma > pos) values.push_back(text.substr(pos, comma - pos));
    pos = comma + 1;
  }
}

void ZorLabelParser::WriteElement(String& out, const ElementContent& element, ZorLabel*) {
  uint32_t rgb = 0;
  switch (element.type) {
    // The RGB value fills the low 24 bits under the mark's top byte: FF8000 becomes 0xF0FF8000 as
    // a colour and 0xF1FF8000 as a stroke.
    case Color:
    case Stroke:
      // Two values name no colour.
      if (markup::rgbOf(element.values, &rgb))
        out += static_cast<CEGUI::utf32>((element.type == Color ? kZorMarkColor : kZorMarkStroke) + (rgb & 0xFFFFFF));
      break;
    case Under: out += static_cast<CEGUI::utf32>(kZorMarkUnder); break;
    case ResetColor: out += static_cast<CEGUI::utf32>(kZorMarkResetColor); break;
    case ResetStroke: out += static_cast<CEGUI::utf32>(kZorMarkResetStroke); break;
    case ResetUnder: out += static_cast<CEGUI::utf32>(kZorMarkResetUnder); break;
    default: break;  // image, link and replace write nothing
  }
}
