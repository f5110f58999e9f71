// One server message: a packet buffer that carries its 16-bit opcode, and the 4-byte frame
// header the connection keeps while it waits for a frame's payload.
#pragma once
#include <cstdint>
#include "Network/PacketBuffer.h"

class CNetPacket : public CPacketBuffer {
public:
  CNetPacket(uint16_t opcode, size_t reserveSize) : CPacketBuffer(reserveSize), m_opcode(opcode) {}
  ~CNetPacket() override {}
  uint16_t GetOpcode() const { return m_opcode; }
  void SetOpcode(uint16_t opcode) { m_opcode = opcode; }

private:
  uint16_t m_opcode;
};

// Frame header as it travels: opcode then payload length, both little-endian.
struct NetPacketHeader {
  static constexpr uint16_t kNoOpcode = 0xFFFF;
  uint16_t opcode = kNoOpcode;
  uint16_t size = 0;

  void reset() { opcode = kNoOpcode; size = 0; }
  void toBytes(uint8_t out[4]) const {
    out[0] = static_cast<uint8_t>(opcode);
    out[1] = static_cast<uint8_t>(opcode >> 8);
    out[2] = static_cast<uint8_t>(size);
    out[3] = static_cast<uint8_t>(size >> 8);
  }
  static NetPacketHeader fromBytes(const uint8_t in[4]) {
    NetPacketHeader h;
    h.opcode = static_cast<uint16_t>(in[0] | in[1] << 8);
    h.size = static_cast<uint16_t>(in[2] | in[3] << 8);
    return h;
  }
};
