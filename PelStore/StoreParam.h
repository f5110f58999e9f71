// The store's settings as the scripts give them: text values by text key ("GatewayUrl",
// "StoreType"). The caller of create() owns the set and deletes it.
#pragma once
#include <map>
#include <string>
#include "PelMemory/PelMemoryObject.h"

class StoreParam : public PelMemoryObject {
public:
  static StoreParam* create() { return new StoreParam(); }

  void AddParam(const char* key, const char* value);
  void AddParamInt(const char* key, int value);
  void AddParamDouble(const char* key, double value);
  // Null when the key is absent.
  const char* GetParam(const char* key) const;
  // As C's atoi and strtod read the text; 0 when the key is absent.
  int GetParamInt(const char* key) const;
  double GetParamDouble(const char* key) const;

private:
  StoreParam() = default;
  std::map<std::string, std::string> m_values;
};
