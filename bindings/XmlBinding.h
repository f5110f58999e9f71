// The XML document types as the scripts see them: the dependency's classes under their own
// names, the two global functions, and the members whose library form would crash on a null or
// foreign node or a null text (it dereferences them unchecked): those are reached through the
// guarded forms below, which do nothing, or give null, 0 or false, instead. Only the generated
// bindings include this header.
#pragma once
#include <tinyxml2.h>

using XMLNode = tinyxml2::XMLNode;
using XMLDocument = tinyxml2::XMLDocument;
using XMLElement = tinyxml2::XMLElement;

// A new empty document (entities processed, white space kept). The scripts cannot free it: it
// lives until the process ends.
XMLDocument* createXMLDocument();

namespace zor {
namespace xml {

// A child may join the parent's tree when it is of the same document, not a document, and
// neither the parent nor one of its ancestors (which would make a cycle).
bool canAdopt(XMLNode* parent, XMLNode* child);

}  // namespace xml
}  // namespace zor

inline XMLNode* InsertEndChild(XMLNode* self, XMLNode* child) {
  return zor::xml::canAdopt(self, child) ? self->InsertEndChild(child) : nullptr;
}
inline XMLNode* LinkEndChild(XMLNode* self, XMLNode* child) { return InsertEndChild(self, child); }
inline XMLNode* InsertFirstChild(XMLNode* self, XMLNode* child) {
  return zor::xml::canAdopt(self, child) ? self->InsertFirstChild(child) : nullptr;
}
inline XMLNode* InsertAfterChild(XMLNode* self, XMLNode* after, XMLNode* child) {
  if (!after || after->Parent() != self || !zor::xml::canAdopt(self, child)) return nullptr;
  return self->InsertAfterChild(after, child);
}
inline void DeleteChild(XMLNode* self, XMLNode* child) {
  if (child && child->Parent() == self) self->DeleteChild(child);
}

inline int LoadFile(XMLDocument* self, const char* path) {
  return path ? self->LoadFile(path) : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
}
inline int SaveFile(XMLDocument* self, const char* path, bool compact) {
  return path ? self->SaveFile(path, compact) : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
}

// The name is always copied into the document: a script's string does not outlive the call.
inline void SetName(XMLElement* self, const char* name, bool) {
  if (name) self->SetName(name, false);
}
inline const char* Attribute(XMLElement* self, const char* name, const char* value) {
  return name ? self->Attribute(name, value) : nullptr;
}
inline int IntAttribute(XMLElement* self, const char* name) { return name ? self->IntAttribute(name) : 0; }
inline unsigned UnsignedAttribute(XMLElement* self, const char* name) {
  return name ? self->UnsignedAttribute(name) : 0;
}
inline double DoubleAttribute(XMLElement* self, const char* name) { return name ? self->DoubleAttribute(name) : 0; }
inline float FloatAttribute(XMLElement* self, const char* name) { return name ? self->FloatAttribute(name) : 0; }
inline bool BoolAttribute(XMLElement* self, const char* name) { return name && self->BoolAttribute(name); }
inline void SetAttribute(XMLElement* self, const char* name, const char* value) {
  if (name && value) self->SetAttribute(name, value);
}
inline void SetAttribute(XMLElement* self, const char* name, bool value) {
  if (name) self->SetAttribute(name, value);
}
inline void SetAttribute(XMLElement* self, const char* name, double value) {
  if (name) self->SetAttribute(name, value);
}
