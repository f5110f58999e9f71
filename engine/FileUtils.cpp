#include "engine/FileUtils.h"
#include <sys/stat.h>
#include "config/ClientSettings.h"

namespace eng {

std::string FileUtils::getWritablePath() {
  std::string dir = config::ClientSettings::writablePath();
  // Create each missing level; failures surface later as failed opens.
  for (size_t i = 1; i < dir.size(); ++i)
    if (dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
  return dir;
}

}  // namespace eng
