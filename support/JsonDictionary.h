// A JSON value parsed from a text (a screen description, a resource). A text that does not
// parse gives the null value; the reason goes to the log.
#pragma once
#include <json/value.h>

class JsonDictionary : public Json::Value {
public:
  JsonDictionary() {}
  explicit JsonDictionary(const char* text);
  JsonDictionary(const Json::Value& value) : Json::Value(value) {}  // NOLINT

  // Writes the value as indented JSON; false when the file could not be written whole.
  bool Save(const char* path) const;
};
