/*
 * Builds a tree of sessions and string leaves from XML. createWithConfigured loads the document,
 * takes the key mode from "ProjectInfo" and hands the top-level nodes to addChildren, which adds a
 * leaf directly or calls AddSession, and that calls addChildren again for the next level down. One
 * key mode holds for the whole tree, so entries must be looked up with the matching int or text
 * overload.
 */
#include "support/TreeNodeSet.h"

#include <strings.h>
#include <tinyxml2.h>

#include "ResourcesManager/ResourcesManager.h"

namespace {

bool isType(const char* type, const char* name) { return type && strcasecmp(type, name) == 0; }

// Stores an entry under the element's key; in text mode an element without "Key" is left out.
void storeUnderKey(CTreeNodeSession* parent, eng::Object* entry, bool integerKeys, const tinyxml2::XMLElement* e) {
  // A missing or non-numeric "Key" falls back to 0 in this mode.
  if (integerKeys) {
    parent->setObject(entry, static_cast<long long>(e->IntAttribute("Key", 0)));
  } else if (const char* key = e->Attribute("Key")) {
    parent->setObject(entry, std::string(key));
  }
}

void addLeaf(CTreeNodeSession* parent, bool integerKeys, const tinyxml2::XMLElement* e) {
  eng::StringObject* leaf = new eng::StringObject(e->Attribute("Value"));
  storeUnderKey(parent, leaf, integerKeys, e);
  leaf->release();
}

// Every child "Node" with both "Type" and "Value", in order.
void addChildren(CTreeNodeSession* into, bool integerKeys, tinyxml2::XMLElement* first) {
  // An element lacking either attribute is skipped together with everything below it.
  for (tinyxml2::XMLElement* child = first; child; child = child->NextSiblingElement("Node")) {
    const char* type = child->Attribute("Type");
    if (!type || !child->Attribute("Value")) continue;
    if (isType(type, "Session")) into->AddSession(integerKeys, child);
    else addLeaf(into, integerKeys, child);
  }
}

}  // namespace

CTreeNodeSession::~CTreeNodeSession() {
  if (m_value) m_value->release();
}

void CTreeNodeSession::setValue(eng::StringObject* value) {
  // Retained first, so that setting the value already held does not destroy it.
  if (value) value->retain();
  if (m_value) m_value->release();
  m_value = value;
}

bool CTreeNodeSession::AddSession(const char* key) {
  CTreeNodeSession* session = new CTreeNodeSession;
  setObject(session, std::string(key ? key : ""));
  session->release();
  return true;
}

bool CTreeNodeSession::AddSession(int key) {
  CTreeNodeSession* session = new CTreeNodeSession;
  setObject(session, static_cast<long long>(key));
  session->release();
  return true;
}

// Returns true even when a missing text key kept the session out of the parent.
bool CTreeNodeSession::AddSession(bool integerKeys, tinyxml2::XMLElement* element) {
  if (!element) return false;
  const char* text = element->Attribute("Value");
  eng::StringObject* value = new eng::StringObject(text ? text : "");
  CTreeNodeSession* session = new CTreeNodeSession;
  storeUnderKey(this, session, integerKeys, element);
  session->setValue(value);
  value->release();
  addChildren(session, integerKeys, element->FirstChildElement("Node"));
  // Released last because the children are still being added through this pointer; a session the
  // parent did not take goes away here with its subtree.
  session->release();
  return true;
}

// Gives null when the key holds a leaf rather than a session.
CTreeNodeSession* CTreeNodeSession::getSession(const char* key) const {
  return dynamic_cast<CTreeNodeSession*>(getNode(key));
}

CTreeNodeSession* CTreeNodeSession::getSession(int key) const { return dynamic_cast<CTreeNodeSession*>(getNode(key)); }

eng::Object* CTreeNodeSession::getNode(const char* key) const { return objectForKey(std::string(key ? key : "")); }

eng::Object* CTreeNodeSession::getNode(int key) const { return objectForKey(static_cast<long long>(key)); }

// Null when the document does not load. The reference from new passes to the caller, as nothing
// here releases it.
CTreeNodeSet* CTreeNodeSet::createWithConfigured(const char* path) {
  tinyxml2::XMLDocument document;
  if (!ResourcesManager::loadXml(path, document)) return nullptr;
  const tinyxml2::XMLElement* info = document.FirstChildElement("ProjectInfo");
  // Without "ProjectInfo", or with another type, keys are text.
  const bool integerKeys = info && isType(info->Attribute("Type"), "Number");
  CTreeNodeSet* root = new CTreeNodeSet;
  if (!root) return nullptr;
  addChildren(root, integerKeys, document.FirstChildElement("Node"));
  return root;
}

bool LoadXMLDocumentHelp(const char* path, tinyxml2::XMLDocument* document) {
  return document && ResourcesManager::loadXml(path, *document);
}
