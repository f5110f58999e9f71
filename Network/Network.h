// One polled TCP client connection to the account server or the game server. Its owner ticks
// it once per frame on the main thread; connecting, sending, receiving, cutting frames and
// dispatching them all happen inside the tick and nothing blocks: a host name is looked up on a
// thread of its own, whose answer a later tick takes.
// Frames are a 4-byte header (opcode, payload length), enciphered with the connection's header
// cipher, then the plain payload.
#pragma once
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/socket.h>
#include <cstdint>
#include <memory>
#include <vector>
#include "Network/NetPacket.h"
#include "Network/NetworkBuffer.h"
#include "support/SSL/AuthCrypt.h"

enum emConnectRet {
  ConnectResult_Connected = 0,
  ConnectResult_Failed = 1,
  ConnectResult_TimedOut = 2,
};

enum {
  NetState_Closed = 0,
  NetState_Connecting = 1,
  NetState_Connected = 2,
};

namespace SocketOps {
bool Nonblocking(int fd);
bool Blocking(int fd);
bool DisableBuffering(int fd);
bool EnableBuffering(int fd);
bool SetRecvBufferSize(int fd, int bytes);
bool SetSendBufferSize(int fd, int bytes);
bool SetTimeout(int fd, int seconds);
int CloseSocket(int fd);
int ReuseAddr(int fd);
int GetError(int fd, int* out);

// The system calls the connection makes; tests replace entries to inject interruptions,
// failures and slow lookups.
struct Calls {
  ssize_t (*send)(int, const void*, size_t, int);
  ssize_t (*recv)(int, void*, size_t, int);
  int (*poll)(struct pollfd*, nfds_t, int);
  int (*connect)(int, const struct sockaddr*, socklen_t);
  int (*getaddrinfo)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
};
Calls& calls();
void restoreCalls();
}  // namespace SocketOps

// One address of a server, IPv4 or IPv6.
struct SocketAddress {
  sockaddr_storage address;
  socklen_t length;
};

class CNetwork {
public:
  static constexpr size_t kBufferSize = 65536;
  static constexpr int kConnectTimeoutSeconds = 30;

  CNetwork();
  // Closes a socket that is still open (its owner may be dropped while connected).
  virtual ~CNetwork();
  CNetwork(const CNetwork&) = delete;
  CNetwork& operator=(const CNetwork&) = delete;

  static void Init() {}
  static void Shutdown() {}

  // Starts an attempt (IPv4 or IPv6; a host name is looked up off the main thread) and
  // returns true, with OnNetworkConnect called; the result always comes from a later tick.
  // Refused (false, no callback) when the shared connection secrets are not configured or the
  // address is unusable; false, with the failure reported by the next tick, when a numeric
  // address fails at once. Any earlier connection is closed first (state closed, buffers
  // empty, its pending results dropped). `flag` is not read.
  bool Connect(const char* host, int port, int flag);
  // Frames and queues one packet for the next tick; false when not connected or refused.
  bool SendPacket(const CNetPacket& packet);
  // Closes the socket without a callback; the next tick reports the loss (OnNetworkClose), or a
  // failed connect when an attempt (its host lookup included) was under way.
  void CloseSocket();
  bool IsValid() const { return m_state == NetState_Connected; }
  int GetState() const { return m_state; }
  AuthCrypt* GetAuthCrypt() { return &m_crypt; }
  static int GetError();
  void InitConnectWait(int flags);
  void _Close() { CloseSocket(); }

  // Keys the header cipher with the shared connection key, as every owner does when a connect
  // succeeds. On failure the connection is closed (state closed, no callback) and false comes
  // back: the owner then reports a failed connect rather than talk with headers in the clear.
  bool KeyHeaderCipher();

  virtual void Tick(float dt);
  virtual void OnNetworkConnect(const char* host, int port);
  virtual void OnNetworkConnectResult(emConnectRet result);
  virtual void OnNetworkRecv(CNetPacket& packet);
  virtual void OnNetworkClose();

protected:
  // Hands bytes to the frame cutter as if the socket had received them (benchmarks feed a
  // recorded stream this way); false, and nothing taken, when they do not fit.
  bool ReceiveBytes(const uint8_t* bytes, size_t n);

private:
  struct Lookup;

  // Opens a socket to the next address that does not refuse at once; false when none is left.
  bool startNextAddress();
  void lookupStep(float dt);
  bool countDown(float dt);
  void connectingStep(float dt);
  void connectedStep();
  bool sendStep();
  bool receiveStep();
  void cutFrames();
  void finishConnect(int state, emConnectRet result);
  void lose();
  void closeDescriptor();

  int m_socket = -1;
  std::vector<SocketAddress> m_addresses;
  size_t m_nextAddress = 0;
  // The host lookup under way; its thread keeps the shared answer alive on its own.
  std::shared_ptr<Lookup> m_lookup;
  // A numeric address refused at once: reported by the next tick, never from inside Connect.
  bool m_failurePending = false;
  short m_waitEvents = 0;
  int m_connectTimeout = 0;
  float m_remainingTime = 0.0f;
  AuthCrypt m_crypt;
  CNetworkBuffer m_recvBuffer;
  NetPacketHeader m_header;
  bool m_headerPending = false;
  CNetworkBuffer m_sendBuffer;
  int m_state = NetState_Closed;
  // Advanced by every Connect: a callback that reconnects makes the frames still buffered stale.
  uint32_t m_generation = 0;
};

// Verification code of the game server's check: CRC-32 over a, b (4 bytes each,
// little-endian), the shared connection key and the password salt with its terminating zero.
// `key` is not read. 0 (after an error line) when the secrets are not configured.
uint32_t MakeVerifyCardUN(uint32_t a, uint32_t b, const uint8_t* key);
