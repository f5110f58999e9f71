// Where windows shown "in the screen" go: the node the game manager is running now. The game
// manager installs the source; without one there is no running node.
#pragma once

namespace eng {
class Node;
}

namespace zorui {
using RunningNodeSource = eng::Node* (*)();
void setRunningNodeSource(RunningNodeSource source);
eng::Node* currentRunNode();
}  // namespace zorui
