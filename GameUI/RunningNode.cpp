/*
 * Keeps one replaceable callback and asks it anew on every query.
 */
#include "GameUI/RunningNode.h"

namespace zorui {
namespace {
RunningNodeSource g_source = nullptr;
}
void setRunningNodeSource(RunningNodeSource source) { g_source = source; }
eng::Node* currentRunNode() { return g_source ? g_source() : nullptr; }
}  // namespace zorui
