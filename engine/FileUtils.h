// The engine's file utilities: the app's writable directory (a client setting).
#pragma once
#include <string>

namespace eng {

class FileUtils {
public:
  // Always ends with '/'; created on first use.
  static std::string getWritablePath();
};

}  // namespace eng
