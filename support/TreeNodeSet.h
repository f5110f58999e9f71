// Configuration trees read from XML resources: "Node" elements with "Type", "Value" and "Key"
// attributes become dictionaries (sessions) holding text leaves and sub-sessions. Keys are
// integers when the first "ProjectInfo" element says Type="Number", text otherwise.
#pragma once
#include "engine/Dictionary.h"
#include "engine/StringObject.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class CTreeNodeSession : public eng::Dictionary {
public:
  CTreeNodeSession() {}
  ~CTreeNodeSession() override;

  bool AddSession(const char* key);
  bool AddSession(int key);
  // Builds the session of one "Node" element into this one; false for a null element.
  bool AddSession(bool integerKeys, tinyxml2::XMLElement* element);

  CTreeNodeSession* getSession(const char* key) const;
  CTreeNodeSession* getSession(int key) const;
  eng::Object* getNode(const char* key) const;
  eng::Object* getNode(int key) const;
  eng::StringObject* getValue() const { return m_value; }
  void setValue(eng::StringObject* value);

private:
  eng::StringObject* m_value = nullptr;
};

class CTreeNodeSet : public CTreeNodeSession {
public:
  // The tree of an XML resource, holding one reference for the caller; null when the resource
  // cannot be loaded or parsed.
  static CTreeNodeSet* createWithConfigured(const char* path);
};

// Parses any XML resource into the document.
bool LoadXMLDocumentHelp(const char* path, tinyxml2::XMLDocument* document);
