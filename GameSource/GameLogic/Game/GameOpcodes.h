// Opcodes of the game server's messages (3 to 155), named as the protocol names them.
#pragma once
#include <cstdint>
#include "Network/Opcodes.h"

enum GameOpcode : uint16_t { ZOR_GAME_OPCODES(ZOR_OPCODE_ENUMERATOR) };
