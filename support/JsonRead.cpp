/*
 * Wraps jsoncpp so that bad input gives a plain result: parse catches what the reader throws, and
 * the typed reads find the key through member and check its type before converting.
 */
#include "support/JsonRead.h"
#include <json/reader.h>
#include <cmath>
#include <exception>
#include <memory>

namespace jsonread {

bool parse(const char* bytes, size_t length, Json::Value& out, std::string* errors, bool keepComments) {
  std::string why;
  bool parsed = false;
  try {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = keepComments;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Null bytes become an empty text, which fails to parse like any other.
    const char* begin = bytes ? bytes : "";
    parsed = reader->parse(begin, begin + (bytes ? length : 0), &out, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  // The reader may have filled part of the value before it failed.
  if (!parsed) out = Json::Value();
  if (errors) *errors = why;
  return parsed;
}

const Json::Value* member(const Json::Value& value, const char* key) {
  if (!value.isObject() || !key) return nullptr;
  return value.find(key, key + std::char_traits<char>::length(key));
}

std::optional<int64_t> asInt(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  if (!m) return std::nullopt;
  if (m->isInt64()) return m->asInt64();
  if (m->isDouble()) {
    const double d = m->asDouble();
    // 2.5 fails the floor test and counts as absent. The bound lies just under 2^63, about
    // 9.223e18, which keeps the cast defined.
    if (std::isfinite(d) && d == std::floor(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> asDouble(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  // Integers qualify too, so 5 reads as 5.0.
  if (!m || !m->isNumeric()) return std::nullopt;
  return m->asDouble();
}

std::optional<std::string> asString(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  // jsoncpp would convert a number to text; here it counts as absent.
  if (!m || !m->isString()) return std::nullopt;
  return m->asString();
}

std::optional<bool> asBool(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  if (!m || !m->isBool()) return std::nullopt;
  return m->asBool();
}

}  // namespace jsonread
