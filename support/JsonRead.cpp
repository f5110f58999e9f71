#include "support/JsonRead.h"
#include <cmath>

namespace jsonread {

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
    if (std::isfinite(d) && d == std::floor(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> asDouble(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  if (!m || !m->isNumeric()) return std::nullopt;
  return m->asDouble();
}

std::optional<std::string> asString(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  if (!m || !m->isString()) return std::nullopt;
  return m->asString();
}

std::optional<bool> asBool(const Json::Value& value, const char* key) {
  const Json::Value* m = member(value, key);
  if (!m || !m->isBool()) return std::nullopt;
  return m->asBool();
}

}  // namespace jsonread
