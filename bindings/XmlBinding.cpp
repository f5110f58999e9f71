#include "bindings/XmlBinding.h"
#include <memory>
#include <vector>

XMLDocument* createXMLDocument() {
  // Kept here so that they are freed when the process ends.
  static std::vector<std::unique_ptr<XMLDocument>> documents;
  documents.push_back(std::make_unique<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE));
  return documents.back().get();
}

namespace zor {
namespace xml {

bool canAdopt(XMLNode* parent, XMLNode* child) {
  if (!child || child->ToDocument() || child->GetDocument() != parent->GetDocument()) return false;
  for (const XMLNode* n = parent; n; n = n->Parent()) {
    if (n == child) return false;
  }
  return true;
}

}  // namespace xml
}  // namespace zor
