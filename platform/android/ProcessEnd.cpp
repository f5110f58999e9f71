/*
 * Logs the exit code, then hands it to an installed hook or else leaves the process through _exit.
 */
#include "platform/android/ProcessEnd.h"
#include <unistd.h>
#include <cstdlib>
#include "support/Log.h"

namespace {
void (*s_hook)(int) = nullptr;
}

void ZorSetProcessEndForTests(void (*hook)(int code)) { s_hook = hook; }

void ZorEndProcess(int code) {
  Dov::XLog("process ends with exit code %d", code);
  if (s_hook) {
    s_hook(code);
    return;
  }
  ::_exit(code);
}
