// Ends the process with an exit code, as the start-up alerts do after the player read them.
// Log lines are written straight to the file, so nothing is left to flush; the process then
// leaves without running static destructors, which would otherwise run under a frame in
// progress, a transfer worker or the Java VM still holding the library.
#pragma once

void ZorEndProcess(int code);

// Test hook: called instead of ending the process, which then goes on (ZorEndProcess returns);
// null restores the real end.
void ZorSetProcessEndForTests(void (*hook)(int code));
