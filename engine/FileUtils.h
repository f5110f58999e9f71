// The engine's file utilities: the app's writable directory and the reading of XML resources.
// Both come from the host: the library installs its settings and its resource facade when it
// loads; until then the current directory and plain files stand in.
#pragma once
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

namespace eng {

class FileUtils {
public:
  using PathSource = std::string (*)();
  using XmlReader = bool (*)(const char* path, tinyxml2::XMLDocument& document);

  // A null source or reader restores the stand-in.
  static void setWritablePathSource(PathSource source);
  static void setXmlReader(XmlReader reader);

  // Always ends with '/'; created on first use.
  static std::string getWritablePath();
  // False when the file is missing or not well-formed XML.
  static bool loadXml(const char* path, tinyxml2::XMLDocument& document);
};

}  // namespace eng
