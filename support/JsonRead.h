// Typed reads of JSON that came from outside (downloads, servers, bundle files): a key as an
// int, a text or a bool, or absent when the value is not an object, the key is missing or its
// value has another type. Never throws, unlike jsoncpp's own accessors.
#pragma once
#include <json/value.h>
#include <cstdint>
#include <optional>
#include <string>

namespace jsonread {

// The member, or null when `value` is not an object or has no such key.
const Json::Value* member(const Json::Value& value, const char* key);
// Integral numbers in range (a double counts when it is a whole number).
std::optional<int64_t> asInt(const Json::Value& value, const char* key);
std::optional<double> asDouble(const Json::Value& value, const char* key);
std::optional<std::string> asString(const Json::Value& value, const char* key);
std::optional<bool> asBool(const Json::Value& value, const char* key);

}  // namespace jsonread
