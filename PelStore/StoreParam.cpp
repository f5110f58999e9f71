/*
 * Keeps settings as text in one map: number setters format and call AddParam, number getters parse
 * what GetParam returns, and a null key means the empty key.
 */
#include "PelStore/StoreParam.h"
#include <cstdio>
#include <cstdlib>

void StoreParam::AddParam(const char* key, const char* value) { m_values[key ? key : ""] = value ? value : ""; }

void StoreParam::AddParamInt(const char* key, int value) { AddParam(key, std::to_string(value).c_str()); }

void StoreParam::AddParamDouble(const char* key, double value) {
  // The longest double prints as 317 characters under %f, so 512 always holds it.
  char text[512];
  std::snprintf(text, sizeof(text), "%f", value);
  AddParam(key, text);
}

const char* StoreParam::GetParam(const char* key) const {
  auto it = m_values.find(key ? key : "");
  return it == m_values.end() ? nullptr : it->second.c_str();
}

int StoreParam::GetParamInt(const char* key) const {
  const char* value = GetParam(key);
  return value ? std::atoi(value) : 0;
}

double StoreParam::GetParamDouble(const char* key) const {
  const char* value = GetParam(key);
  return value ? std::strtod(value, nullptr) : 0;
}
