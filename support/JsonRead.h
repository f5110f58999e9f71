// JSON that came from outside (downloads, servers, bundle files): the one parse every reader
// uses, and typed reads (a key as an int, a text or a bool, or absent when the value is not an
// object, the key is missing or its value has another type). Never throws, unlike jsoncpp's
// own reader and accessors.
#pragma once
#include <json/value.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace jsonread {

// Parses `length` bytes (no terminating zero needed) into `out`: true, or false with `out`
// null and the reason in `errors` when given. jsoncpp's reader throws on nesting deeper than its
// stack limit (2,000 bytes of '[' do it); that is a failure here like any other.
bool parse(const char* bytes, size_t length, Json::Value& out, std::string* errors = nullptr,
           bool keepComments = false);
inline bool parse(const std::string& text, Json::Value& out, std::string* errors = nullptr) {
  return parse(text.data(), text.size(), out, errors);
}

// The member, or null when `value` is not an object or has no such key.
const Json::Value* member(const Json::Value& value, const char* key);
// Integral numbers in range (a double counts when it is a whole number).
std::optional<int64_t> asInt(const Json::Value& value, const char* key);
std::optional<double> asDouble(const Json::Value& value, const char* key);
std::optional<std::string> asString(const Json::Value& value, const char* key);
std::optional<bool> asBool(const Json::Value& value, const char* key);

}  // namespace jsonread
