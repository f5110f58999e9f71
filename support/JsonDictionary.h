// A JSON value parsed from a text (a screen description, a resource). A text that does not
// parse gives the null value; the reason goes to the log.
#pragma once
#include <json/value.h>
#include <cstddef>
#include <string>

class JsonDictionary : public Json::Value {
public:
  JsonDictionary() {}
  explicit JsonDictionary(const char* text);
  JsonDictionary(const Json::Value& value) : Json::Value(value) {}  // NOLINT

  // Parses `length` bytes (not a zero-terminated text) into this value, keeping the comments
  // when asked. On failure the value is null, `errors` says why, and nothing is logged.
  bool Parse(const char* bytes, size_t length, bool keepComments, std::string& errors);

  // Writes the value as indented JSON; false when the file could not be written whole.
  bool Save(const char* path) const;
};
