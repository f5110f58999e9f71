// The connection's receive path and one loopback round trip.
//   FramesFromMemory: frames of mixed sizes (0 to 2,000 bytes, as the protocol's replies are)
//     cut from a recorded byte stream, their headers deciphered and dispatched; items = frames.
//   LoopbackRoundTrip: one 64-byte request to an echo server on 127.0.0.1 and its reply,
//     through the polled ticks.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <random>
#include <thread>
#include <vector>
#include "Network/Network.h"
#include "config/ClientSettings.h"
#include "support/SSL/BigNumber.h"

namespace {

// Has to run before keyLikeAPeer(), which reads the cipher key back from the settings; both
// benchmarks call it first.
void installSecrets() {
  config::ClientSettings::set(config::kConnectionCipherKey, "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  config::ClientSettings::set(config::kConnectionCipherSeed, "00112233445566778899aabbccddeeff");
}

// Gives a peer's cipher the same 16-byte key the settings hold (32 hex digits). The result of
// secretBytes() is used without a check, so the setting must already be there.
void keyLikeAPeer(AuthCrypt& crypt) {
  auto key = config::ClientSettings::secretBytes(config::kConnectionCipherKey, 16);
  BigNumber k;
  k.SetBinary(reinterpret_cast<const uint8_t*>(key->data()), 16);
  crypt.Init(&k);
}

class Counter : public CNetwork {
public:
  size_t frames = 0;
  size_t bytes = 0;
  void OnNetworkRecv(CNetPacket& packet) override {
    ++frames;
    bytes += packet.wpos();
    benchmark::DoNotOptimize(packet.contents());
  }
  using CNetwork::ReceiveBytes;
};

void FramesFromMemory(benchmark::State& state) {
  installSecrets();
  std::mt19937 rng(7);
  std::vector<uint8_t> stream;
  AuthCrypt sender;
  keyLikeAPeer(sender);
  size_t frameCount = 2000;
  for (size_t i = 0; i < frameCount; ++i) {
    // Every tenth frame carries 2,000 bytes and the others 0 to 199, so empty bodies occur too.
    // The fixed seed makes the stream the same in each run.
    size_t length = (i % 10 == 0) ? 2000 : rng() % 200;
    NetPacketHeader h;
    h.opcode = static_cast<uint16_t>(13 + i % 140);
    h.size = static_cast<uint16_t>(length);
    uint8_t header[4];
    h.toBytes(header);
    // Only the four header bytes are enciphered, in the order the frames are sent. The cipher is a
    // running stream, so the receiver has to decipher the headers in this same order. The body
    // goes in as plain bytes.
    sender.Encrypt(header, 4);
    stream.insert(stream.end(), header, header + 4);
    stream.insert(stream.end(), length, static_cast<uint8_t>(i));
  }
  Counter net;
  const size_t chunk = 16384;  // what one receive typically brings
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration replays the same enciphered bytes from the first header on, so the receiving
    // cipher has to be put back to its start. Without this the second pass would decipher wrong
    // lengths. The rekeying stays outside the measured time.
    net.KeyHeaderCipher();
    net.frames = 0;
    state.ResumeTiming();
    // The chunks are cut without regard to frame borders, so a header or a body can be split
    // between two calls and ReceiveBytes() must carry the rest over. The last chunk is shorter.
    for (size_t at = 0; at < stream.size(); at += chunk)
      net.ReceiveBytes(stream.data() + at, std::min(chunk, stream.size() - at));
    // The stream ends on a frame border, so one pass has to deliver exactly 2,000 frames.
    if (net.frames != frameCount) state.SkipWithError("frames lost");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frameCount));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(FramesFromMemory);

// Echo server with its own header cipher streams: deciphers each header, enciphers it again.
class EchoServer {
public:
  // The port is left at 0, so the system picks a free one and getsockname() tells which. The
  // socket listens before the constructor returns, so a client may connect at once, even before
  // the thread reaches accept().
  EchoServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listener, 1);
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~EchoServer() {
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_thread.join();
  }
  int port() const { return m_port; }

private:
  // TCP may deliver fewer bytes than asked for, so this loops until n bytes are in. It returns
  // false when the peer closes or on an error. With n at 0 it succeeds without a recv(), which a
  // frame without a body needs.
  static bool readAll(int fd, uint8_t* p, size_t n) {
    while (n) {
      ssize_t got = ::recv(fd, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  void serve() {
    int fd = ::accept(m_listener, nullptr, nullptr);
    if (fd < 0) return;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    AuthCrypt crypt;
    keyLikeAPeer(crypt);
    // Room for the header and the longest body a 16-bit length can announce.
    std::vector<uint8_t> frame(4 + 65535);
    while (readAll(fd, frame.data(), 4)) {
      crypt.Decrypt(frame.data(), 4);
      size_t length = NetPacketHeader::fromBytes(frame.data()).size;
      if (!readAll(fd, frame.data() + 4, length)) break;
      // The header was deciphered in place to learn the length; the same plain header is now
      // enciphered for the way back. The body is returned as it came.
      crypt.Encrypt(frame.data(), 4);
      if (::send(fd, frame.data(), 4 + length, MSG_NOSIGNAL) < 0) break;
    }
    ::close(fd);
  }
  int m_listener;
  int m_port = 0;
  std::thread m_thread;
};

class Client : public CNetwork {
public:
  size_t replies = 0;
  void OnNetworkConnectResult(emConnectRet result) override {
    // The header cipher is keyed as soon as the connection stands, before the first request is
    // sent.
    if (result == ConnectResult_Connected) KeyHeaderCipher();
  }
  void OnNetworkRecv(CNetPacket&) override { ++replies; }
};

void LoopbackRoundTrip(benchmark::State& state) {
  installSecrets();
  EchoServer server;
  Client net;
  net.Connect("127.0.0.1", server.port(), 0);
  while (net.GetState() == NetState_Connecting) net.Tick(0.0f);
  if (!net.IsValid()) {
    state.SkipWithError("no connection");
    return;
  }
  CNetPacket request(40, 200);
  // 16 values of four bytes make the 64-byte body.
  for (int i = 0; i < 16; ++i) request << uint32_t(i);
  for (auto _ : state) {
    size_t before = net.replies;
    net.SendPacket(request);
    while (net.replies == before && net.IsValid()) net.Tick(0.0f);
  }
  // Ends the connection before the server is destroyed: ~EchoServer() joins the serving thread,
  // which leaves its loop when its read finds the connection closed.
  net.CloseSocket();
}
BENCHMARK(LoopbackRoundTrip)->UseRealTime();

}  // namespace
