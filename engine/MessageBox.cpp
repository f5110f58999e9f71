/*
 * Writes each message box to the log and appends it to a mutex-guarded list of the latest 1024.
 */
#include "engine/MessageBox.h"
#include <mutex>
#include "androidhost/AndroidLog.h"

namespace eng {

namespace {
constexpr size_t kKept = 1024;
std::mutex g_mutex;
std::vector<MessageBoxEvent>& events() {
  // Built on first use, so it is ready even during static initialisation.
  static std::vector<MessageBoxEvent> v;
  return v;
}
}  // namespace

void MessageBox(const char* text, const char* title) {
  std::string line = std::string(title ? title : "") + ": " + (text ? text : "");
  androidhost::logWrite(androidhost::LOG_ERROR, "MessageBox", line.c_str());
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& v = events();
  // At 1024 entries the oldest goes before the new one is added.
  if (v.size() >= kKept) v.erase(v.begin());
  v.push_back(MessageBoxEvent{title ? title : "", text ? text : ""});
}

std::vector<MessageBoxEvent> shownMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The copy is made while the lock is held.
  return events();
}

void clearMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  events().clear();
}

}  // namespace eng
