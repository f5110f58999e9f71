// The opcode names the client looks up (for the log), built from the protocol's opcode list.
#include "Network/OpcodeTable.h"
#include <map>
#include "Network/Opcodes.h"

namespace {

struct OpcodeName {
  int opcode;
  const char* name;  // null: the opcode has no name in the table
};

// The table has no names for the game messages after 147: their rows carry none.
constexpr int kLastNamedGameOpcode = 147;
#define ZOR_OPCODE_NAME(name, number) {number, (number) <= kLastNamedGameOpcode ? #name : nullptr},

// Key 1 first names the start of the numbering, then the timer message, which stays.
const OpcodeName kOpcodeNames[] = {
    {1, "CMD_MSG_ENUM_BEGIN"},
    ZOR_SERVER_OPCODES(ZOR_OPCODE_NAME)
    ZOR_GAME_OPCODES(ZOR_OPCODE_NAME)
    {1111, "CMD_C2A2C_TEST"},
    {1112, "CMD_MSG_ENUM_END"},
};

#undef ZOR_OPCODE_NAME

std::map<int, std::string> s_opcodeNameMap;

}  // namespace

void OpcodeTable::Init() {
  for (const OpcodeName& row : kOpcodeNames)
    if (row.name) s_opcodeNameMap[row.opcode] = row.name;
}

const char* OpcodeTable::GetOpcodeString(int opcode) {
  auto it = s_opcodeNameMap.find(opcode);
  return it == s_opcodeNameMap.end() ? nullptr : it->second.c_str();
}

size_t OpcodeTable::size() { return s_opcodeNameMap.size(); }
