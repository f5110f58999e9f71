// Counts the "Assert error" boxes raised since construction.
#pragma once
#include <string>
#include "engine/MessageBox.h"

namespace zortest {

class AssertBoxes {
public:
  AssertBoxes() { eng::clearMessageBoxes(); }
  int count() const {
    int n = 0;
    for (const auto& box : eng::shownMessageBoxes())
      if (box.title == "Assert error") ++n;
    return n;
  }
};

}  // namespace zortest
