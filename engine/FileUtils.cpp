/*
 * Routes the writable path and XML loading through two replaceable function pointers, which
 * default to the current directory and a plain file load.
 */
#include "engine/FileUtils.h"
#include <sys/stat.h>
#include <tinyxml2.h>
#include <atomic>

namespace eng {

namespace {

std::string currentDirectory() { return "./"; }

bool plainXmlFile(const char* path, tinyxml2::XMLDocument& document) {
  return path && document.LoadFile(path) == tinyxml2::XML_SUCCESS;
}

std::atomic<FileUtils::PathSource> g_writablePath{currentDirectory};
std::atomic<FileUtils::XmlReader> g_xmlReader{plainXmlFile};

}  // namespace

// Null restores the default, so the pointer called later is not null.
void FileUtils::setWritablePathSource(PathSource source) { g_writablePath = source ? source : currentDirectory; }
void FileUtils::setXmlReader(XmlReader reader) { g_xmlReader = reader ? reader : plainXmlFile; }

std::string FileUtils::getWritablePath() {
  // For "/a/b/" the loop below creates "/a", then "/a/b"; a last part without a closing slash is
  // not created.
  std::string dir = g_writablePath.load()();
  // Create each missing level; failures surface later as failed opens.
  for (size_t i = 1; i < dir.size(); ++i)
    if (dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
  return dir;
}

bool FileUtils::loadXml(const char* path, tinyxml2::XMLDocument& document) {
  return g_xmlReader.load()(path, document);
}

}  // namespace eng
