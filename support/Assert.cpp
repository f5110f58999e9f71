#include "support/Assert.h"
#include <cstdio>
#include "engine/Log.h"
#include "engine/MessageBox.h"

void PelAssertFailed(const char* file, const char* function, int line) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s function:%s line:%d", file ? file : "", function ? function : "", line);
  eng::MessageBox(text, "Assert error");
}

namespace {
// The engine's failed checks show the same box from the moment the library is loaded.
const bool g_engineAssertInstalled = (eng::setAssertHandler(PelAssertFailed), true);
}  // namespace
