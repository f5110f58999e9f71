// Demonstration of what the library does so far.
#include <cstdio>
#include "config/ClientSettings.h"
#include "engine/Array.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"
#include "support/Log.h"

int main() {
  std::printf("writable directory: %s\n", config::ClientSettings::writablePath().c_str());
  eng::Array* list = eng::Array::create();
  list->addObject(eng::StringObject::create("hello"));
  Dov::XLogInfo("demo: %u object(s) in the list", list->count());
  eng::ReleasePool::current().drain();
  return 0;
}
