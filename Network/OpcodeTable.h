// Names of the protocol's opcodes, filled once when the application has launched.
#pragma once
#include <cstddef>
#include <string>

class OpcodeTable {
public:
  // Assigns every name; a second call assigns the same values again.
  static void Init();
  // The name of `opcode` (owned by the table), or null when it has none.
  static const char* GetOpcodeString(int opcode);
  static size_t size();
};
