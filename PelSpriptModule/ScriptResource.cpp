#include "PelSpriptModule/ScriptResource.h"

namespace {
ScriptResourceReader& reader() {
  static ScriptResourceReader r;
  return r;
}
}  // namespace

bool LoadScriptResource(const char* path, ScriptResource& out) {
  return path && reader() && reader()(path, out);
}

void SetScriptResourceReader(ScriptResourceReader r) { reader() = std::move(r); }
