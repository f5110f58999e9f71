// The engine's message box. On the desktop it never blocks: the box is logged and recorded
// so that tests can see which boxes a run raised.
#pragma once
#include <string>
#include <vector>

namespace eng {

struct MessageBoxEvent {
  std::string title;
  std::string text;
};

void MessageBox(const char* text, const char* title);

std::vector<MessageBoxEvent> shownMessageBoxes();
void clearMessageBoxes();

}  // namespace eng
