// The player's settings: one small XML file in the documents directory, one top-level element
// per section and one attribute per setting. Every setter saves the whole file at once, and a
// save never leaves a half-written file: the document goes to a temporary file that is then
// renamed over the old one. A broken file is moved aside (".broken"), never overwritten.
//
// Values are read strictly: a number is the whole attribute text and in range, otherwise the
// caller's default. Doubles and floats are written with as many digits as reading them back
// exactly needs. Section and key names must be XML names (the file could not be read back
// otherwise); setters refuse others and log it.
#pragma once
#include <string>
#include <tinyxml.h>

class CGameUserConfig : public TiXmlDocument {
public:
  // Created on first access, never freed; loadConfig reads the file.
  static CGameUserConfig* shared();
  CGameUserConfig() {}

  // The documents directory + fileName: loads it, or starts a new file holding only the
  // XML declaration (the first start, or after moving a broken file aside).
  void loadConfig(const char* fileName);
  const std::string& path() const { return m_path; }

  // The attribute's text (owned by the document, valid until it changes), or null.
  const char* getText(const char* section, const char* key);
  // "true", "yes", "1" and "false", "no", "0", any case; false otherwise.
  bool getBoolen(const char* section, const char* key);
  int getInt(const char* section, const char* key, int defaultValue);
  double getDouble(const char* section, const char* key, double defaultValue);
  float getFloat(const char* section, const char* key, float defaultValue);

  void setText(const char* section, const char* key, const char* text);
  void setBoolen(const char* section, const char* key, bool value);
  void setInt(const char* section, const char* key, int value);
  void setDouble(const char* section, const char* key, double value);
  void setFloat(const char* section, const char* key, float value);

  // The first top-level element of that name; appended at the end when missing and create
  // is set.
  TiXmlElement* getSession(const char* section, bool create);

  // Writes the document to the remembered path (nothing before loadConfig); false, logged,
  // when the file could not be replaced. The old file is then as it was.
  bool saveConfig();
  // Test seam: called after the new content is on disk and before it replaces the old file.
  static void setBeforeReplaceHook(void (*hook)(const char* temporaryPath));

  static bool isXmlName(const char* name);

private:
  void setValue(const char* section, const char* key, const char* text);
  void startEmpty();

  std::string m_path;
};
