// The connection against the independent loopback peer (tests/peers/login_peer.py): framing,
// header cipher, frame cutting across ticks, connect results and the failures of an
// established connection.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Network/Network.h"
#include "fixtures/LoginPeer.h"
#include "fixtures/Loopback.h"
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "engine/MessageBox.h"

namespace {

using zortest::LoginPeerTest;

struct Frame {
  uint16_t opcode;
  std::vector<uint8_t> payload;
};

// Records what the connection tells its owner; keys the cipher as every owner does.
class Recorder : public CNetwork {
public:
  std::vector<std::string> events;
  std::vector<Frame> frames;
  std::function<void(CNetPacket&)> onRecv;

  void OnNetworkConnect(const char*, int port) override { events.push_back("connect " + std::to_string(port > 0)); }
  void OnNetworkConnectResult(emConnectRet result) override {
    if (result == ConnectResult_Connected && !KeyHeaderCipher()) result = ConnectResult_Failed;
    events.push_back("result " + std::to_string(result));
  }
  void OnNetworkRecv(CNetPacket& packet) override {
    Frame f{packet.GetOpcode(), {}};
    if (packet.wpos()) f.payload.assign(packet.contents(), packet.contents() + packet.wpos());
    frames.push_back(f);
    if (onRecv) onRecv(packet);
  }
  void OnNetworkClose() override { events.push_back("close"); }

  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
};

bool tickUntil(CNetwork& net, const std::function<bool()>& done, int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    net.Tick(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Our descriptor connected to `port` (the peer is another process: only our end is listed).
int socketTo(int port) {
  int found = -1;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (dirent* entry = ::readdir(dir)) {
      int fd = std::atoi(entry->d_name);
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
          ntohs(peer.sin_port) == port)
        found = fd;
    }
    ::closedir(dir);
  }
  return found;
}

// Waits until `bytes` sit unread on our end of the connection to `port`, so that the next tick
// takes them all in one receive however long the peer took to write them.
bool awaitUnread(int port, size_t bytes, int ms = 5000) {
  int fd = socketTo(port);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int unread = 0;
  while (fd >= 0 && (::ioctl(fd, FIONREAD, &unread) != 0 || static_cast<size_t>(unread) < bytes)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return fd >= 0;
}

std::vector<uint8_t> pattern(uint16_t opcode, size_t length) {
  std::vector<uint8_t> v(length);
  for (size_t i = 0; i < length; ++i) v[i] = static_cast<uint8_t>(i + opcode);
  return v;
}

bool command(CNetwork& net, const std::string& text) {
  CNetPacket p(1111, 200);
  p << text;
  return net.SendPacket(p);
}

// A tick sends before it receives, and the woken peer often runs (and answers) in between: the
// tick that sends a command then takes the answer the test means to watch a later tick take.
// The receive seam stays shut while a command leaves.
bool g_holdReceive = false;
ssize_t (*g_systemRecv)(int, void*, size_t, int) = nullptr;
ssize_t heldRecv(int fd, void* buffer, size_t n, int flags) {
  if (g_holdReceive) {
    errno = EAGAIN;
    return -1;
  }
  return g_systemRecv(fd, buffer, n, flags);
}

// A lookup seam that holds name lookups (not numeric ones) until released, noting the threads
// they run on.
std::mutex g_lookupMutex;
std::condition_variable g_lookupWake;
bool g_lookupHeld = false;
std::vector<std::thread::id> g_lookupThreads;
int heldLookup(const char* host, const char* service, const addrinfo* hints, addrinfo** out) {
  if (!(hints->ai_flags & AI_NUMERICHOST)) {
    std::unique_lock<std::mutex> lock(g_lookupMutex);
    g_lookupThreads.push_back(std::this_thread::get_id());
    g_lookupWake.wait(lock, [] { return !g_lookupHeld; });
  }
  return ::getaddrinfo(host, service, hints, out);
}
void holdLookups(bool held) {
  {
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookupHeld = held;
  }
  g_lookupWake.notify_all();
}

class Connection : public LoginPeerTest {
protected:
  Recorder net;

  void SetUp() override {
    LoginPeerTest::SetUp();
    SocketOps::restoreCalls();
    g_systemRecv = SocketOps::calls().recv;
    SocketOps::calls().recv = heldRecv;
  }
  void TearDown() override {
    holdLookups(false);
    SocketOps::restoreCalls();
    LoginPeerTest::TearDown();
  }

  void connect() {
    ASSERT_TRUE(net.Connect("127.0.0.1", peerPort(), 0));
    ASSERT_TRUE(tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }));
    ASSERT_TRUE(net.IsValid());
  }
  // Sends a command in a tick of its own that receives nothing.
  void tell(const std::string& text) {
    ASSERT_TRUE(command(net, text));
    g_holdReceive = true;
    net.Tick(0.016f);
    g_holdReceive = false;
  }
  // Waits for the peer's answer of `bytes` (headers included).
  void awaitAnswer(size_t bytes) { ASSERT_TRUE(awaitUnread(peerPort(), bytes)); }
};

TEST_F(Connection, EchoedFramesComeBackThroughBothCipherStreams) {
  connect();
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 0"}));
  tell("echo");
  for (size_t length : {0u, 1u, 200u, 5000u}) {
    CNetPacket p(static_cast<uint16_t>(20 + length % 7), 200);
    std::vector<uint8_t> bytes = pattern(3, length);
    if (length) p.append(bytes.data(), length);
    ASSERT_TRUE(net.SendPacket(p));
  }
  ASSERT_TRUE(tickUntil(net, [&] { return net.frames.size() == 4; }));
  size_t i = 0;
  for (size_t length : {0u, 1u, 200u, 5000u}) {
    EXPECT_EQ(net.frames[i].opcode, 20 + length % 7);
    EXPECT_EQ(net.frames[i].payload, pattern(3, length));
    ++i;
  }
}

TEST_F(Connection, FramesOfOneReceiveAreDispatchedInOrderInOneTick) {
  connect();
  tell("frames 9:0,10:5,65535:0,11:300");
  awaitAnswer(4 * 4 + 5 + 300);
  net.Tick(0.016f);
  ASSERT_EQ(net.frames.size(), 4u);
  EXPECT_EQ(net.frames[0].opcode, 9);
  EXPECT_TRUE(net.frames[0].payload.empty());
  EXPECT_EQ(net.frames[1].payload, pattern(10, 5));
  EXPECT_EQ(net.frames[2].opcode, 0xFFFF);  // the "no header" marker is an opcode like any other
  EXPECT_EQ(net.frames[3].payload, pattern(11, 300));
}

TEST_F(Connection, EmptyFrameArrivesAsAnEmptyPacket) {
  connect();
  size_t capacity = 99;
  const uint8_t* storage = reinterpret_cast<const uint8_t*>(1);
  net.onRecv = [&](CNetPacket& p) {
    capacity = p.size();
    storage = p.contents();
  };
  tell("frames 9:0");
  ASSERT_TRUE(tickUntil(net, [&] { return !net.frames.empty(); }));
  EXPECT_EQ(net.frames[0].opcode, 9);
  EXPECT_EQ(capacity, 0u);
  EXPECT_EQ(storage, nullptr);
}

TEST_F(Connection, HeaderSplitOverTicksIsDecipheredOnce) {
  connect();
  tell("split 9 5");
  awaitAnswer(2);
  net.Tick(0.016f);  // two header bytes
  EXPECT_TRUE(net.frames.empty());
  tell("go");
  awaitAnswer(2);
  net.Tick(0.016f);  // the header is complete, the payload is not
  EXPECT_TRUE(net.frames.empty());
  tell("go");
  ASSERT_TRUE(tickUntil(net, [&] { return !net.frames.empty(); }));
  net.Tick(0.016f);
  ASSERT_EQ(net.frames.size(), 1u);
  EXPECT_EQ(net.frames[0].opcode, 9);
  EXPECT_EQ(net.frames[0].payload, pattern(9, 5));
  EXPECT_TRUE(net.IsValid());
}

// The receive buffer wraps: after the 40,000-byte frame is cut, 20,000 bytes of the large frame
// sit in region A and new bytes go to region B. The large frame only completes when the buffer
// is compacted; a full split buffer must not end in a zero-byte receive read as a close.
TEST_F(Connection, LargeFrameCompletesAfterTheBufferHasWrapped) {
  connect();
  tell("wrap 40000 65000 20000");
  awaitAnswer(4 + 40000 + 4 + 20000);
  net.Tick(0.016f);
  ASSERT_EQ(net.frames.size(), 1u);
  EXPECT_EQ(net.frames[0].payload, pattern(1, 40000));
  tell("go");
  ASSERT_TRUE(tickUntil(net, [&] { return net.frames.size() == 2 || !net.IsValid(); }));
  EXPECT_TRUE(net.IsValid());
  ASSERT_EQ(net.frames.size(), 2u);
  EXPECT_EQ(net.frames[1].opcode, 2);
  EXPECT_EQ(net.frames[1].payload, pattern(2, 65000));
}

TEST_F(Connection, LargestFrameFitsTheReceiveBuffer) {
  connect();
  tell("frames 3:65535,4:1");
  ASSERT_TRUE(tickUntil(net, [&] { return net.frames.size() == 2 || !net.IsValid(); }));
  ASSERT_EQ(net.frames.size(), 2u);
  EXPECT_EQ(net.frames[0].payload, pattern(3, 65535));
}

// A payload beyond 16 bits is refused as a whole and reported; nothing is enciphered, so the
// send stream stays in step with the peer and the connection carries on.
TEST_F(Connection, OversizedPacketIsRefusedAndTheStreamStaysInStep) {
  connect();
  tell("echo");
  androidhost::clearLogLines();
  eng::clearMessageBoxes();
  CNetPacket big(30, 70000);
  std::vector<uint8_t> bytes(70000, 0x5A);
  big.append(bytes.data(), bytes.size());
  EXPECT_FALSE(net.SendPacket(big));
  EXPECT_TRUE(net.IsValid());
  EXPECT_EQ(eng::shownMessageBoxes().size(), 1u);
  bool reported = false;
  for (const auto& line : androidhost::recentLogLines())
    reported |= line.text.find("SendPacket refused: opcode 30 carries 70000 bytes") != std::string::npos;
  EXPECT_TRUE(reported);
  CNetPacket small(31, 200);
  small << uint32_t(7);
  ASSERT_TRUE(net.SendPacket(small));
  ASSERT_TRUE(tickUntil(net, [&] { return !net.frames.empty(); }));
  EXPECT_EQ(net.frames[0].opcode, 31);
  EXPECT_EQ(net.frames[0].payload, (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST_F(Connection, FrameBeyondTheSendBufferClosesTheConnection) {
  connect();
  std::vector<uint8_t> bytes(40000, 1);
  CNetPacket p(5, 40000);
  p.append(bytes.data(), bytes.size());
  EXPECT_TRUE(net.SendPacket(p));
  EXPECT_FALSE(net.SendPacket(p));  // 80,008 bytes in all do not fit 65,536
  EXPECT_FALSE(net.IsValid());
  EXPECT_EQ(net.count("close"), 1);
}

// With region B open the contiguous space is split; the frame still goes in after compaction.
TEST_F(Connection, FrameFitsTheSendBufferAfterCompaction) {
  connect();
  tell("echo");
  std::vector<uint8_t> bytes(30000, 2);
  CNetPacket p(6, 30000);
  p.append(bytes.data(), bytes.size());
  ASSERT_TRUE(net.SendPacket(p));
  net.Tick(0.016f);
  ASSERT_TRUE(net.SendPacket(p));
  ASSERT_TRUE(net.SendPacket(p));
  ASSERT_TRUE(tickUntil(net, [&] { return net.frames.size() == 3 || !net.IsValid(); }));
  EXPECT_TRUE(net.IsValid());
}

TEST_F(Connection, ReconnectStartsFreshCipherStreamsAndCleanBuffers) {
  connect();
  tell("split 9 5");
  awaitAnswer(2);
  net.Tick(0.016f);
  tell("go");
  awaitAnswer(2);
  net.Tick(0.016f);  // a header is pending, its payload never comes
  ASSERT_TRUE(net.frames.empty());
  connect();  // a new session of the peer with new streams
  tell("frames 12:3");
  ASSERT_TRUE(tickUntil(net, [&] { return !net.frames.empty(); }));
  EXPECT_EQ(net.frames[0].opcode, 12);
  EXPECT_EQ(net.frames[0].payload, pattern(12, 3));
  EXPECT_EQ(net.count("close"), 0);
}

TEST_F(Connection, CallbackThatReconnectsStopsTheStaleFrames) {
  connect();
  net.onRecv = [&](CNetPacket& p) {
    if (p.GetOpcode() == 9) net.Connect("127.0.0.1", peerPort(), 0);
  };
  tell("frames 9:0,10:0,11:0");
  awaitAnswer(3 * 4);
  net.Tick(0.016f);
  ASSERT_EQ(net.frames.size(), 1u);
  net.onRecv = nullptr;
  ASSERT_TRUE(tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }));
  tell("frames 13:1");
  ASSERT_TRUE(tickUntil(net, [&] { return net.frames.size() == 2; }));
  EXPECT_EQ(net.frames[1].opcode, 13);
}

TEST_F(Connection, CallbackThatClosesStopsTheStaleFramesAndTheNextTickReportsIt) {
  connect();
  net.onRecv = [&](CNetPacket&) { net.CloseSocket(); };
  tell("frames 9:0,10:0");
  awaitAnswer(2 * 4);
  net.Tick(0.016f);
  EXPECT_EQ(net.frames.size(), 1u);
  EXPECT_TRUE(net.IsValid());  // the loss is reported by the next tick
  EXPECT_EQ(net.count("close"), 0);
  net.Tick(0.016f);
  EXPECT_FALSE(net.IsValid());
  EXPECT_EQ(net.count("close"), 1);
  net.Tick(0.016f);
  EXPECT_EQ(net.count("close"), 1);
}

// Once the reset has been taken in, a further send meets EPIPE, which raises SIGPIPE (and ends
// the process) unless the send says otherwise. The wrapped send takes the pending reset away
// first, as a receive racing with the reset would, so the real send sees EPIPE.
TEST_F(Connection, PeerResetWhileSendingEndsInOneClose) {
  static ssize_t (*s_send)(int, const void*, size_t, int);
  static int epipes;
  epipes = 0;
  s_send = SocketOps::calls().send;
  SocketOps::calls().send = [](int fd, const void* b, size_t n, int f) -> ssize_t {
    int pending = 0;
    SocketOps::GetError(fd, &pending);
    ssize_t r = s_send(fd, b, n, f);
    if (r < 0 && errno == EPIPE) ++epipes;
    return r;
  };
  connect();
  tell("reset");
  std::vector<uint8_t> bytes(8000, 3);
  CNetPacket p(7, 8000);
  p.append(bytes.data(), bytes.size());
  for (int i = 0; i < 200 && net.IsValid(); ++i) {
    net.SendPacket(p);
    net.Tick(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SocketOps::restoreCalls();
  EXPECT_FALSE(net.IsValid());
  EXPECT_EQ(net.count("close"), 1);
  EXPECT_FALSE(net.SendPacket(p));
  net.Tick(0.016f);
  EXPECT_EQ(net.count("close"), 1);
  EXPECT_LE(epipes, 1);
}

TEST_F(Connection, PeerClosingIsReportedOnce) {
  connect();
  tell("close");
  ASSERT_TRUE(tickUntil(net, [&] { return !net.IsValid(); }));
  net.Tick(0.016f);
  EXPECT_EQ(net.count("close"), 1);
}

// poll has no descriptor limit; FD_SET of a descriptor >= 1024 would write past the set.
TEST_F(Connection, WorksWithADescriptorAbove1023) {
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 1100) GTEST_SKIP() << "descriptor limit below 1100";
  rlimit raised = limit;
  raised.rlim_cur = limit.rlim_max < 4096 ? limit.rlim_max : 4096;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  std::vector<int> filler;
  while (true) {
    int fd = ::dup(0);
    if (fd < 0) break;
    filler.push_back(fd);
    if (fd >= 1030) break;
  }
  ::close(filler.back());  // the connection's socket takes the freed number
  filler.pop_back();
  connect();
  tell("frames 9:4");
  bool got = tickUntil(net, [&] { return !net.frames.empty(); });
  net.CloseSocket();
  for (int fd : filler) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_TRUE(got);
}

// Interrupted system calls are retried on a later tick, never taken for a failure.
TEST_F(Connection, InterruptedCallsAreNotFatal) {
  // Every other call of each kind is interrupted.
  static int sends = 0, recvs = 0, polls = 0;
  SocketOps::Calls& sys = SocketOps::calls();
  auto realSend = sys.send;
  auto realRecv = sys.recv;
  auto realPoll = sys.poll;
  static decltype(realSend) s_send;
  static decltype(realRecv) s_recv;
  static decltype(realPoll) s_poll;
  s_send = realSend;
  s_recv = realRecv;
  s_poll = realPoll;
  sys.send = [](int fd, const void* b, size_t n, int f) -> ssize_t {
    if (++sends % 2) { errno = EINTR; return -1; }
    return s_send(fd, b, n, f);
  };
  sys.recv = [](int fd, void* b, size_t n, int f) -> ssize_t {
    if (++recvs % 2) { errno = EINTR; return -1; }
    return s_recv(fd, b, n, f);
  };
  sys.poll = [](pollfd* p, nfds_t n, int t) -> int {
    if (++polls % 2) { errno = EINTR; return -1; }
    return s_poll(p, n, t);
  };
  ASSERT_TRUE(net.Connect("127.0.0.1", peerPort(), 0));
  bool connected = tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }) && net.IsValid();
  bool echoed = false;
  if (connected) {
    command(net, "echo");
    CNetPacket p(40, 200);
    p << uint16_t(0xBEEF);
    net.SendPacket(p);
    echoed = tickUntil(net, [&] { return !net.frames.empty(); });
  }
  SocketOps::restoreCalls();
  EXPECT_TRUE(connected);
  EXPECT_TRUE(echoed);
  EXPECT_EQ(net.count("close"), 0);
  EXPECT_GE(sends, 2);  // at least one interrupted and one retried call of each
  EXPECT_GE(recvs, 2);
}

TEST_F(Connection, CloseSocketKeepsTheStateUntilTheNextTick) {
  connect();
  net.CloseSocket();
  EXPECT_TRUE(net.IsValid());
  net.Tick(0.016f);
  EXPECT_FALSE(net.IsValid());
  EXPECT_EQ(net.count("close"), 1);
}

TEST_F(Connection, SendPacketBeforeConnectingQueuesNothing) {
  CNetPacket p(5, 200);
  EXPECT_FALSE(net.SendPacket(p));
  net.Tick(1.0f);  // never connected: nothing happens
  EXPECT_TRUE(net.events.empty());
}

// A port where nothing listens: the refusal comes on a later tick, after the start callback.
TEST_F(Connection, RefusedPortReportsFailed) {
  int port = zortest::unusedLoopbackPort();
  ASSERT_GT(port, 0);
  bool started = net.Connect("127.0.0.1", port, 0);
  ASSERT_TRUE(tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }));
  EXPECT_FALSE(net.IsValid());
  if (started) EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 1"}));
  else EXPECT_EQ(net.events, (std::vector<std::string>{"result 1"}));
}

// A listener whose accept queue is full drops new SYNs: the connect stays in progress.
class Blackhole {
public:
  Blackhole() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    m_port = zortest::bindLoopback(m_listener);
    ::listen(m_listener, 0);
    sockaddr_in addr = zortest::loopbackAddress(m_port);
    for (int i = 0; i < 3; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      m_fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Blackhole() {
    for (int fd : m_fillers) ::close(fd);
    ::close(m_listener);
  }
  int port() const { return m_port; }

private:
  int m_listener;
  int m_port = 0;
  std::vector<int> m_fillers;
};

TEST_F(Connection, ConnectTimesOutAtThirtySecondsOfTickTime) {
  Blackhole hole;
  ASSERT_TRUE(net.Connect("127.0.0.1", hole.port(), 0));
  ASSERT_EQ(net.GetState(), NetState_Connecting);
  CNetPacket p(5, 200);
  EXPECT_FALSE(net.SendPacket(p));  // connecting: nothing is queued
  for (int i = 0; i < 59; ++i) net.Tick(0.5f);
  EXPECT_EQ(net.GetState(), NetState_Connecting);
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1"}));
  net.Tick(0.5f);
  EXPECT_EQ(net.GetState(), NetState_Closed);
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 2"}));
}

TEST_F(Connection, CloseSocketWhileConnectingEndsTheAttempt) {
  Blackhole hole;
  ASSERT_TRUE(net.Connect("127.0.0.1", hole.port(), 0));
  net.CloseSocket();
  net.Tick(0.016f);
  EXPECT_EQ(net.GetState(), NetState_Closed);
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 1"}));
}

TEST_F(Connection, ConnectRefusesWithoutTheSharedSecrets) {
  struct Case {
    const char* setting;
    const char* value;  // null: unset
  } cases[] = {
      {config::kConnectionCipherKey, nullptr},
      {config::kConnectionCipherKey, "00112233"},
      {config::kConnectionCipherSeed, nullptr},
      {config::kConnectionCipherSeed, "zz112233445566778899aabbccddeeff"},
  };
  for (const Case& c : cases) {
    installSecrets();
    if (c.value) config::ClientSettings::set(c.setting, c.value);
    else config::ClientSettings::unset(c.setting);
    androidhost::clearLogLines();
    Recorder fresh;
    EXPECT_FALSE(fresh.Connect("127.0.0.1", peerPort(), 0)) << c.setting;
    EXPECT_TRUE(fresh.events.empty());
    bool named = false;
    for (const auto& line : androidhost::recentLogLines())
      named |= line.text.find(std::string("Connect refused: the client setting ") + c.setting) != std::string::npos;
    EXPECT_TRUE(named) << c.setting;
  }
}

TEST_F(Connection, UnusableAddressIsRefusedWithoutCallback) {
  EXPECT_FALSE(net.Connect("127.0.0.1", 70000, 0));
  EXPECT_FALSE(net.Connect("", 80, 0));
  EXPECT_FALSE(net.Connect(nullptr, 80, 0));
  net.Tick(0.016f);
  EXPECT_TRUE(net.events.empty());
}

// Host names are looked up off the main thread: Connect and the ticks go on while the lookup
// takes its time, and a later tick connects to what it found.
TEST_F(Connection, HostNamesAreLookedUpOffTheMainThread) {
  SocketOps::calls().getaddrinfo = heldLookup;
  g_lookupThreads.clear();
  holdLookups(true);
  ASSERT_TRUE(net.Connect("localhost", peerPort(), 0));
  EXPECT_EQ(net.GetState(), NetState_Connecting);
  for (int i = 0; i < 20; ++i) net.Tick(0.016f);
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1"}));
  holdLookups(false);
  ASSERT_TRUE(tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }));
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 0"}));
  ASSERT_TRUE(command(net, "echo"));
  CNetPacket p(40, 200);
  p << uint16_t(0xBEEF);
  ASSERT_TRUE(net.SendPacket(p));
  EXPECT_TRUE(tickUntil(net, [&] { return !net.frames.empty(); }));
  std::lock_guard<std::mutex> lock(g_lookupMutex);
  ASSERT_EQ(g_lookupThreads.size(), 1u);
  EXPECT_NE(g_lookupThreads[0], std::this_thread::get_id());
}

// The lookup's answer comes on a tick: a name that does not resolve is a failed connect then,
// and a lookup that outlasts the connect timeout is a timed-out one.
TEST_F(Connection, LookupFailuresAndTimeoutsAreReportedByATick) {
  // The resolver's answer for an unknown name, without asking a name server.
  SocketOps::calls().getaddrinfo = [](const char* host, const char* service, const addrinfo* hints,
                                      addrinfo** out) -> int {
    return hints->ai_flags & AI_NUMERICHOST ? ::getaddrinfo(host, service, hints, out) : EAI_NONAME;
  };
  ASSERT_TRUE(net.Connect("no-such-host.invalid", 80, 0));
  ASSERT_TRUE(tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }));
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 1"}));

  net.events.clear();
  SocketOps::calls().getaddrinfo = heldLookup;
  holdLookups(true);
  ASSERT_TRUE(net.Connect("localhost", peerPort(), 0));
  for (int i = 0; i < 60; ++i) net.Tick(0.5f);
  EXPECT_EQ(net.GetState(), NetState_Closed);
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 2"}));
  holdLookups(false);  // the late answer reaches nothing
  for (int i = 0; i < 20; ++i) net.Tick(0.016f);
  EXPECT_EQ(net.events.size(), 2u);
}

TEST(ConnectionIPv6, ConnectsToAnIPv6Address) {
  zortest::SharedSecrets::random().install();
  int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
    ::close(listener);
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  Recorder net;
  ASSERT_TRUE(net.Connect("::1", ntohs(address.sin6_port), 0));
  EXPECT_TRUE(tickUntil(net, [&] { return net.GetState() != NetState_Connecting; }));
  EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 0"}));
  int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  CNetPacket p(7, 200);
  p << uint16_t(1);
  ASSERT_TRUE(net.SendPacket(p));
  net.Tick(0.016f);
  uint8_t frame[16];
  size_t got = 0;
  for (int i = 0; i < 100 && got < 6; ++i) {
    ssize_t n = ::recv(accepted, frame + got, sizeof frame - got, MSG_DONTWAIT);
    if (n > 0) got += static_cast<size_t>(n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, 6u);  // the enciphered header and the 2-byte payload
  net.CloseSocket();
  ::close(accepted);
  ::close(listener);
}

// A reconnect that is refused leaves nothing of the connection it replaced: not connected,
// nothing queued, and no later close for it.
TEST_F(Connection, RefusedReconnectLeavesTheOldConnectionClosed) {
  struct Case {
    const char* name;
    std::function<bool(Recorder&)> reconnect;
  } cases[] = {
      {"bad port", [](Recorder& r) { return r.Connect("127.0.0.1", 70000, 0); }},
      {"no key", [](Recorder& r) {
         config::ClientSettings::unset(config::kConnectionCipherKey);
         return r.Connect("127.0.0.1", 80, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installSecrets();
    net.events.clear();
    connect();
    EXPECT_FALSE(c.reconnect(net));
    EXPECT_FALSE(net.IsValid());
    EXPECT_EQ(net.GetState(), NetState_Closed);
    CNetPacket p(5, 200);
    EXPECT_FALSE(net.SendPacket(p));
    net.Tick(0.016f);
    EXPECT_EQ(net.events, (std::vector<std::string>{"connect 1", "result 0"}));
  }
}

// A connect that fails at once reports it on the next tick, never from inside Connect: a
// handler that reconnects (as a script does when the phone is offline) does not recurse.
TEST_F(Connection, ImmediateFailureIsReportedByTheNextTick) {
  SocketOps::calls().connect = [](int, const sockaddr*, socklen_t) -> int {
    errno = ENETUNREACH;
    return -1;
  };
  struct Retrying : Recorder {
    int depth = 0, deepest = 0, retries = 0;
    void OnNetworkConnectResult(emConnectRet result) override {
      deepest = std::max(deepest, ++depth);
      Recorder::OnNetworkConnectResult(result);
      if (retries-- > 0) Connect("127.0.0.1", 80, 0);
      --depth;
    }
  } retrying;
  retrying.retries = 3;
  EXPECT_FALSE(retrying.Connect("127.0.0.1", 80, 0));
  EXPECT_TRUE(retrying.events.empty());
  for (int i = 0; i < 6; ++i) retrying.Tick(0.016f);
  EXPECT_EQ(retrying.deepest, 1);
  EXPECT_EQ(retrying.events, (std::vector<std::string>(4, "result 1")));
}

// Expected codes from an independent bitwise CRC-32 over a, b, the key and the salt with its zero.
TEST(VerifyCard, MixesTheSharedKeyAndSaltNotTheKeyArgument) {
  config::ClientSettings::set(config::kConnectionCipherKey, "000102030405060708090a0b0c0d0e0f");
  config::ClientSettings::set(config::kPasswordSalt, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
  uint8_t other[16] = {9};
  EXPECT_EQ(MakeVerifyCardUN(1, 2, nullptr), 0x1d598b80u);
  EXPECT_EQ(MakeVerifyCardUN(1, 2, other), 0x1d598b80u);
  EXPECT_EQ(MakeVerifyCardUN(0xFFFFFFFFu, 0x80000000u, other), 0x2936424bu);
  config::ClientSettings::unset(config::kPasswordSalt);
  EXPECT_EQ(MakeVerifyCardUN(1, 2, nullptr), 0u);
}

}  // namespace
