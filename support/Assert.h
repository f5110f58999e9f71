// Internal checks: a failed check shows "<file> function:<function> line:<line>" in the
// engine's message box titled "Assert error" and carries on.
#pragma once

void PelAssertFailed(const char* file, const char* function, int line);

#define PEL_ASSERT(cond) \
  do { \
    if (!(cond)) PelAssertFailed(__FILE__, __func__, __LINE__); \
  } while (0)

// For checks whose reported line is part of the contract (the scripts' error texts).
#define PEL_ASSERT_AT(cond, function, line) \
  do { \
    if (!(cond)) PelAssertFailed(__FILE__, function, line); \
  } while (0)
