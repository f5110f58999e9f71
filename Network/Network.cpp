#include "Network/Network.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include "Network/SharedSecrets.h"
#include "support/Assert.h"
#include "support/Log.h"
#include "support/SSL/BigNumber.h"

namespace SocketOps {

namespace {
bool setFlag(int fd, int level, int option, int value) {
  return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}
bool setNonblocking(int fd, int on) { return ::ioctl(fd, FIONBIO, &on) == 0; }
ssize_t systemSend(int fd, const void* bytes, size_t n, int flags) { return ::send(fd, bytes, n, flags); }
ssize_t systemRecv(int fd, void* bytes, size_t n, int flags) { return ::recv(fd, bytes, n, flags); }
int systemPoll(struct pollfd* fds, nfds_t n, int timeout) { return ::poll(fds, n, timeout); }
int systemConnect(int fd, const sockaddr* to, socklen_t length) { return ::connect(fd, to, length); }
int systemGetaddrinfo(const char* host, const char* service, const addrinfo* hints, addrinfo** out) {
  return ::getaddrinfo(host, service, hints, out);
}
const Calls kSystemCalls = {systemSend, systemRecv, systemPoll, systemConnect, systemGetaddrinfo};
Calls s_calls = kSystemCalls;
}  // namespace

bool Nonblocking(int fd) { return setNonblocking(fd, 1); }
bool Blocking(int fd) { return setNonblocking(fd, 0); }
bool DisableBuffering(int fd) { return setFlag(fd, IPPROTO_TCP, TCP_NODELAY, 1); }
bool EnableBuffering(int fd) { return setFlag(fd, IPPROTO_TCP, TCP_NODELAY, 0); }
// The two names are swapped against the options they set; callers rely on the options.
bool SetRecvBufferSize(int fd, int bytes) { return setFlag(fd, SOL_SOCKET, SO_SNDBUF, bytes); }
bool SetSendBufferSize(int fd, int bytes) { return setFlag(fd, SOL_SOCKET, SO_RCVBUF, bytes); }

bool SetTimeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return false;
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

int CloseSocket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  // close() is not retried on EINTR: Linux has released the descriptor either way.
  return ::close(fd);
}

int ReuseAddr(int fd) {
  int on = 1;
  return ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

int GetError(int fd, int* out) {
  socklen_t len = sizeof *out;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, out, &len);
}

Calls& calls() { return s_calls; }
void restoreCalls() { s_calls = kSystemCalls; }

}  // namespace SocketOps

namespace {
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }
}  // namespace

CNetwork::CNetwork() {
  if (!m_recvBuffer.Initialize(kBufferSize) || !m_sendBuffer.Initialize(kBufferSize))
    Dov::XLogError("CNetwork: no memory for the connection buffers");
}

CNetwork::~CNetwork() { closeDescriptor(); }

int CNetwork::GetError() { return errno; }

void CNetwork::InitConnectWait(int flags) {
  m_waitEvents = 0;
  if (flags & 1) m_waitEvents |= POLLIN;
  if (flags & 2) m_waitEvents |= POLLOUT;
  if (flags & 4) m_waitEvents |= POLLPRI;
}

struct CNetwork::Lookup {
  std::mutex mutex;
  bool done = false;
  std::vector<SocketAddress> found;
};

namespace {

// The stream addresses of the host, IPv4 and IPv6 in the resolver's order. `numericOnly` keeps
// the lookup off the network: only a literal address is answered, at once.
using LookupCall = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
std::vector<SocketAddress> lookUp(LookupCall call, const std::string& host, int port, bool numericOnly) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  std::vector<SocketAddress> out;
  if (call(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
      continue;
    SocketAddress address{};
    std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
    address.length = static_cast<socklen_t>(a->ai_addrlen);
    out.push_back(address);
  }
  ::freeaddrinfo(found);
  return out;
}

}  // namespace

bool CNetwork::Connect(const char* host, int port, int /*flag*/) {
  Dov::XLog("IP %s PORT %d", host ? host : "(null)", port);
  // Whatever happens next, the old connection is gone: nothing may go on using or reporting it.
  m_state = NetState_Closed;
  closeDescriptor();
  m_lookup.reset();
  m_failurePending = false;
  m_addresses.clear();
  m_nextAddress = 0;
  // Bytes of an earlier connection mean nothing to this one.
  ++m_generation;
  m_recvBuffer.reset();
  m_sendBuffer.reset();
  m_header.reset();
  m_headerPending = false;
  if (!netsecrets::connectionKey("Connect") || !netsecrets::cipherSeed("Connect")) return false;
  if (!host || !*host || port < 0 || port > 65535) {
    Dov::XLogError("Connect refused: bad address %s:%d", host ? host : "(null)", port);
    return false;
  }
  m_connectTimeout = kConnectTimeoutSeconds;
  m_remainingTime = static_cast<float>(kConnectTimeoutSeconds);

  const LookupCall call = SocketOps::calls().getaddrinfo;
  m_addresses = lookUp(call, host, port, true);
  if (m_addresses.empty()) {
    // A name: looked up on a thread of its own, which may outlive this connection.
    auto lookup = std::make_shared<Lookup>();
    try {
      std::thread([lookup, call, name = std::string(host), port] {
        std::vector<SocketAddress> found = lookUp(call, name, port, false);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->found = std::move(found);
        lookup->done = true;
      }).detach();
    } catch (const std::system_error&) {
      Dov::XLogError("Connect: no thread for looking up %s", host);
      m_failurePending = true;
      return false;
    }
    m_lookup = std::move(lookup);
  } else if (!startNextAddress()) {
    m_failurePending = true;
    return false;
  }
  m_state = NetState_Connecting;
  OnNetworkConnect(host, port);
  return true;
}

bool CNetwork::startNextAddress() {
  closeDescriptor();
  while (m_nextAddress < m_addresses.size()) {
    const SocketAddress& to = m_addresses[m_nextAddress++];
    m_socket = ::socket(to.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
      m_socket = -1;
      PEL_ASSERT_AT(false, "Connect", 55);
      return false;
    }
    SocketOps::Nonblocking(m_socket);
    // Connected at once or not, the connecting step's readiness test reports it on a tick.
    if (SocketOps::calls().connect(m_socket, reinterpret_cast<const sockaddr*>(&to.address), to.length) == 0)
      break;
    // An interrupted non-blocking connect goes on in the background, like one in progress.
    const int err = errno;
    if (err == EINPROGRESS || err == EAGAIN || err == EINTR) break;
    closeDescriptor();
  }
  if (m_socket < 0) return false;
  InitConnectWait(7);
  return true;
}

bool CNetwork::SendPacket(const CNetPacket& packet) {
  if (m_state != NetState_Connected) return false;
  size_t length = packet.wpos();
  if (length > 0xFFFF) {
    // Nothing is enciphered: the send stream stays in step and the connection stays usable.
    Dov::XLogError("SendPacket refused: opcode %u carries %zu bytes, more than a frame's 65535",
                   packet.GetOpcode(), length);
    PEL_ASSERT(length <= 0xFFFF);
    return false;
  }
  size_t frame = 4 + length;
  if (m_sendBuffer.getSpace() < frame && m_sendBuffer.getFreeSpace() >= frame) m_sendBuffer.compact();
  if (m_sendBuffer.getSpace() < frame) {
    Dov::XLogError("SendPacket: opcode %u (%zu bytes) does not fit the send buffer; closing",
                   packet.GetOpcode(), length);
    lose();
    return false;
  }
  NetPacketHeader header;
  header.opcode = packet.GetOpcode();
  header.size = static_cast<uint16_t>(length);
  uint8_t bytes[4];
  header.toBytes(bytes);
  m_crypt.Encrypt(bytes, 4);
  m_sendBuffer.write(bytes, 4);
  if (length) m_sendBuffer.write(packet.contents(), length);
  return true;
}

void CNetwork::CloseSocket() {
  closeDescriptor();
  m_lookup.reset();  // an attempt still looking up its host ends with it
}

void CNetwork::closeDescriptor() {
  if (m_socket < 0) return;
  SocketOps::CloseSocket(m_socket);
  m_socket = -1;
}

void CNetwork::lose() {
  m_state = NetState_Closed;
  closeDescriptor();
  OnNetworkClose();
}

bool CNetwork::KeyHeaderCipher() {
  auto key = netsecrets::connectionKey("KeyHeaderCipher");
  bool keyed = false;
  if (key) {
    BigNumber number;
    number.SetBinary(reinterpret_cast<const uint8_t*>(key->data()), static_cast<int>(key->size()));
    keyed = m_crypt.Init(&number);
  }
  if (!keyed) {
    Dov::XLogError("Connect: the header cipher could not be keyed; the connection is closed");
    m_state = NetState_Closed;
    closeDescriptor();
  }
  return keyed;
}

void CNetwork::Tick(float dt) {
  if (m_failurePending) {
    m_failurePending = false;
    finishConnect(NetState_Closed, ConnectResult_Failed);
  } else if (m_state == NetState_Connecting) {
    if (m_lookup) lookupStep(dt);
    else connectingStep(dt);
  } else if (m_state == NetState_Connected) {
    connectedStep();
  }
}

void CNetwork::lookupStep(float dt) {
  bool done = false;
  {
    std::lock_guard<std::mutex> lock(m_lookup->mutex);
    done = m_lookup->done;
    if (done) m_addresses = std::move(m_lookup->found);
  }
  if (!done) {
    countDown(dt);
    return;
  }
  m_lookup.reset();
  if (m_addresses.empty()) Dov::XLogError("Connect: the host name could not be resolved");
  if (!startNextAddress()) finishConnect(NetState_Closed, ConnectResult_Failed);
}

bool CNetwork::countDown(float dt) {
  m_remainingTime -= dt;
  if (m_remainingTime > 0.0f) return false;
  m_remainingTime = 0.0f;
  m_lookup.reset();
  finishConnect(NetState_Closed, ConnectResult_TimedOut);
  return true;
}

void CNetwork::finishConnect(int state, emConnectRet result) {
  m_state = state;
  if (state == NetState_Closed) closeDescriptor();
  OnNetworkConnectResult(result);
}

void CNetwork::connectingStep(float dt) {
  if (m_socket < 0) {  // closed by its owner while connecting
    finishConnect(NetState_Closed, ConnectResult_Failed);
    return;
  }
  pollfd pfd{m_socket, m_waitEvents, 0};
  int ready = SocketOps::calls().poll(&pfd, 1, 0);
  if (ready < 0 && errno != EINTR) {
    finishConnect(NetState_Closed, ConnectResult_Failed);
    return;
  }
  if (ready > 0) {
    int err = 0;
    bool readable = pfd.revents & (POLLIN | POLLOUT);
    if (readable || (pfd.revents & (POLLERR | POLLHUP | POLLPRI | POLLNVAL))) {
      if (SocketOps::GetError(m_socket, &err) < 0) {
        finishConnect(NetState_Closed, readable ? ConnectResult_TimedOut : ConnectResult_Failed);
      } else if (err == ETIMEDOUT) {
        finishConnect(NetState_Closed, ConnectResult_TimedOut);
      } else if (err == 0 && readable) {
        finishConnect(NetState_Connected, ConnectResult_Connected);
      } else if (!startNextAddress()) {
        // A host with several addresses (IPv6 and IPv4) is refused only once all have been.
        finishConnect(NetState_Closed, ConnectResult_Failed);
      }
      return;
    }
  }
  countDown(dt);
}

void CNetwork::connectedStep() {
  if (m_socket < 0) {  // the owner closed it; this tick reports the loss
    lose();
    return;
  }
  if (!sendStep()) return;
  if (!receiveStep()) return;
  cutFrames();
}

bool CNetwork::sendStep() {
  if (m_sendBuffer.getSize() == 0) return true;
  // MSG_NOSIGNAL: a peer that reset the connection must not raise SIGPIPE in the process.
  ssize_t sent = SocketOps::calls().send(m_socket, m_sendBuffer.getBufferStart(),
                                         m_sendBuffer.getContiguiousBytes(), MSG_NOSIGNAL);
  if (sent > 0) {
    m_sendBuffer.remove(static_cast<size_t>(sent));
    return true;
  }
  if (sent < 0 && !wouldBlock(errno)) {
    lose();
    return false;
  }
  return true;
}

bool CNetwork::receiveStep() {
  // Bytes the buffer must hold before the next frame can be cut. Once region B exists, the
  // space after A is out of reach until A drains; a large frame would never complete, so the
  // data is moved together first.
  size_t need = m_headerPending ? m_header.size : 4;
  size_t space = m_recvBuffer.getSpace();
  if (m_recvBuffer.getSize() + space < need) {
    m_recvBuffer.compact();
    space = m_recvBuffer.getSpace();
  }
  // A zero-length recv returns 0, which would read as the peer closing.
  if (space == 0) return true;
  ssize_t got = SocketOps::calls().recv(m_socket, m_recvBuffer.getBuffer(), space, 0);
  if (got > 0) {
    m_recvBuffer.commit(static_cast<size_t>(got));
    return true;
  }
  if (got < 0 && wouldBlock(errno)) return false;
  lose();  // 0: the server closed the connection; anything else: it failed
  return false;
}

bool CNetwork::ReceiveBytes(const uint8_t* bytes, size_t n) {
  if (m_recvBuffer.getSpace() < n) m_recvBuffer.compact();
  if (!m_recvBuffer.write(bytes, n)) return false;
  cutFrames();
  return true;
}

void CNetwork::cutFrames() {
  uint32_t generation = m_generation;
  int socket = m_socket;
  int state = m_state;
  while (true) {
    if (!m_headerPending) {
      uint8_t bytes[4];
      if (!m_recvBuffer.read(bytes, 4)) return;
      m_crypt.Decrypt(bytes, 4);
      m_header = NetPacketHeader::fromBytes(bytes);
      m_headerPending = true;
    }
    size_t length = m_header.size;
    if (m_recvBuffer.getSize() < length) return;
    CNetPacket packet(m_header.opcode, length);
    if (length && packet.size() < length) {
      Dov::XLogError("CNetwork: no memory for a frame of %zu bytes; dropped", length);
      m_recvBuffer.remove(length);
    } else {
      if (length) m_recvBuffer.read(packet.contents(), length);
      packet.wpos(static_cast<uint32_t>(length));
    }
    m_header.reset();
    m_headerPending = false;
    if (packet.wpos() == length) OnNetworkRecv(packet);
    // A callback that reconnected or closed makes whatever is still buffered stale.
    if (generation != m_generation || socket != m_socket || state != m_state) return;
  }
}

void CNetwork::OnNetworkConnect(const char*, int) {}
void CNetwork::OnNetworkConnectResult(emConnectRet) {}
void CNetwork::OnNetworkRecv(CNetPacket&) {}
void CNetwork::OnNetworkClose() {}

uint32_t MakeVerifyCardUN(uint32_t a, uint32_t b, const uint8_t* /*key*/) {
  auto key = netsecrets::connectionKey("MakeVerifyCardUN");
  auto salt = netsecrets::passwordSalt("MakeVerifyCardUN");
  if (!key || !salt) return 0;
  uint8_t words[8];
  for (int i = 0; i < 4; ++i) {
    words[i] = static_cast<uint8_t>(a >> (8 * i));
    words[4 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, words, sizeof words);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(key->data()), static_cast<uInt>(key->size()));
  // The salt's terminating zero is part of the code.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(salt->c_str()), static_cast<uInt>(salt->size() + 1));
  return static_cast<uint32_t>(crc);
}
