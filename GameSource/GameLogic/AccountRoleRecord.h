// The role record the account server's role reply and the game server's role list share:
// uint32 value, four uint16 values, then a text that runs to its zero or to the payload's end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "Network/PacketBuffer.h"

struct AccountRoleRecord {
  static constexpr size_t kFixedSize = 12;  // the part before the text

  uint32_t value = 0;
  uint16_t values[4] = {0, 0, 0, 0};
  std::string text;
};

// Reads the record at `at`, field by field; false when its fixed part does not fit.
inline bool ReadAccountRoleRecord(const CPacketBuffer& packet, size_t at, AccountRoleRecord& out) {
  if (!packet.fits(at, AccountRoleRecord::kFixedSize)) return false;
  out.value = packet.peek<uint32_t>(at);
  for (size_t i = 0; i < 4; ++i) out.values[i] = packet.peek<uint16_t>(at + 4 + 2 * i);
  size_t textAt = at + AccountRoleRecord::kFixedSize;
  out.text = packet.peekText(textAt, packet.size() - textAt);
  return true;
}
