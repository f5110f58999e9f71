// The general download queue against a real HTTP server (Python's standard library).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "Network/Downloads.h"
#include "fixtures/SyncProbe.h"
#include "fixtures/TempDir.h"
#include "support/AssertBoxes.h"
#include "peers/HttpPeer.h"

using namespace zortest;

namespace {

// Keeps results in the order updateDownTick hands them over, so tests can check both order and
// number.
class RecordingDownloads : public CDownloads {
public:
  struct Result {
    unsigned long long key;
    std::string address;
    emDownLoadRet result;
  };
  std::vector<Result> results;
  void OnDownloadResult(unsigned long long key, const char* address, emDownLoadRet result) override {
    results.push_back({key, address, result});
  }
  // Ticks until `count` results arrived (or a few seconds passed).
  void tickUntil(size_t count) {
    // The limit only keeps a broken queue from hanging the test. When it passes, the caller's
    // check on the number of results fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
      updateDownTick();
      // A short sleep leaves the processor to the worker and the server.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

class Downloads : public ::testing::Test {
protected:
  TempDir root, out;
  // Declared after root because it is built from root's path, and members are initialised in order
  // of declaration.
  HttpPeer peer{root.path()};
  void SetUp() override {
    ASSERT_TRUE(peer.started());
    // 100000 bytes against the 3 of the other file: one body arrives in many pieces, the other
    // fits in any write buffer.
    writeFile(root.file("one.bin"), std::string(100000, '1'));
    writeFile(root.file("two.bin"), "two");
    // These settings are static and some tests raise the read timeout to 60, so both are set
    // afresh before each test.
    CDownloads::m_timeoutForConnect = 5;
    CDownloads::m_timeoutForRead = 1;
  }
  std::string url(const std::string& path) const { return peer.baseAddress() + "/" + path; }
};

TEST_F(Downloads, ResultsArriveInRequestOrderOnePerTick) {
  RecordingDownloads q;
  ASSERT_TRUE(q.DownLoadFile(1, url("one.bin").c_str(), out.file("one").c_str()));
  ASSERT_TRUE(q.DownLoadFile(2, url("two.bin").c_str(), out.file("two").c_str()));
  // Give the worker time to finish both, then one result per tick.
  for (int i = 0; i < 2000 && peer.requests().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The server's log shows that the second request arrived, not that its body was stored, so a
  // little more time is given.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  q.updateDownTick();
  // Both downloads should be finished by now, yet one tick delivers a single result.
  ASSERT_EQ(q.results.size(), 1u);
  q.updateDownTick();
  ASSERT_EQ(q.results.size(), 2u);
  q.updateDownTick();  // nothing left: nothing happens
  EXPECT_EQ(q.results.size(), 2u);
  EXPECT_EQ(q.results[0].key, 1u);
  EXPECT_EQ(q.results[0].address, url("one.bin"));
  EXPECT_EQ(q.results[0].result, DownLoadRet_Succeeded);
  EXPECT_EQ(q.results[1].key, 2u);
  EXPECT_EQ(readFile(out.file("one")), std::string(100000, '1'));
  EXPECT_EQ(readFile(out.file("two")), "two");
  EXPECT_EQ(q.outstanding(), 0u);
}

// The body goes to "target.part" and replaces the target only when complete. A failure removes the
// partial file and leaves the old content alone.
TEST_F(Downloads, FailuresKeepTheExistingTarget) {
  struct Case {
    const char* name;
    std::string rules;
    std::string path;
  };
  const Case cases[] = {
      {"404", "", "missing.bin"},
      {"server error", "/one.bin status:503\n", "one.bin"},
      {"truncated body", "/one.bin truncate\n", "one.bin"},
      {"stalled body", "/one.bin stall\n", "one.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the rules of the round before; the 404 case needs none. The stalled body fails
    // through the read timeout of 1 s.
    peer.setRules(c.rules);
    writeFile(out.file("target"), "previous content");
    RecordingDownloads q;
    ASSERT_TRUE(q.DownLoadFile(7, url(c.path).c_str(), out.file("target").c_str()));
    q.tickUntil(1);
    ASSERT_EQ(q.results.size(), 1u);
    EXPECT_EQ(q.results[0].result, DownLoadRet_Failed);
    EXPECT_EQ(readFile(out.file("target")), "previous content");
    EXPECT_FALSE(std::filesystem::exists(out.file("target.part")));
  }
}

// A full disk, whether the body fills the write buffer or only its close fails: a failure
// like any other, never an assertion from the worker thread.
TEST_F(Downloads, AFullDiskFailsTheDownloadQuietlyAndKeepsTheTarget) {
  // The 100000 bytes overflow the write buffer during the transfer, while the 3 bytes stay in it
  // until the file is closed. The two paths meet the full disk at different moments.
  for (const char* path : {"one.bin", "two.bin"}) {
    SCOPED_TRACE(path);
    writeFile(out.file("target"), "previous content");
    // The download opens its partial file through this link, and on Linux writes to /dev/full fail
    // for lack of space.
    ASSERT_EQ(::symlink("/dev/full", out.file("target.part").c_str()), 0);
    // Declared before the queue and so destroyed after it, which lets it count assertions for as
    // long as the worker may run.
    AssertBoxes boxes;
    RecordingDownloads q;
    ASSERT_TRUE(q.DownLoadFile(7, url(path).c_str(), out.file("target").c_str()));
    q.tickUntil(1);
    ASSERT_EQ(q.results.size(), 1u);
    EXPECT_EQ(q.results[0].result, DownLoadRet_Failed);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(readFile(out.file("target")), "previous content");
    ::unlink(out.file("target.part").c_str());
  }
}

TEST_F(Downloads, AFinishedBodyIsSyncedBeforeItReplacesTheTarget) {
  // Resolves symbolic links in the temporary path, so the expected lines below are built from the
  // real one.
  const std::string dir = std::filesystem::canonical(out.path()).string();
  SyncProbe probe;
  probe.watch(dir + "/two");
  RecordingDownloads q;
  ASSERT_TRUE(q.DownLoadFile(2, url("two.bin").c_str(), out.file("two").c_str()));
  q.tickUntil(1);
  ASSERT_EQ(q.results.size(), 1u);
  EXPECT_EQ(q.results[0].result, DownLoadRet_Succeeded);
  // The partial file is synced while the target does not exist yet, and the directory once the
  // target reads "two". Without the first sync a crash could leave the final name on incomplete
  // data; without the second the rename itself could be lost.
  EXPECT_EQ(probe.callsUnder(dir), std::vector<std::string>({dir + "/two.part sees <none>", dir + " sees two"}));
}

TEST_F(Downloads, TargetInAMissingDirectoryFailsWithoutTraffic) {
  RecordingDownloads q;
  // The request is accepted all the same, and the failure arrives later as an ordinary result.
  ASSERT_TRUE(q.DownLoadFile(3, url("two.bin").c_str(), out.file("no/such/dir/two").c_str()));
  q.tickUntil(1);
  ASSERT_EQ(q.results.size(), 1u);
  EXPECT_EQ(q.results[0].result, DownLoadRet_Failed);
  // No request was made, so the target's place is tried before the server is contacted.
  EXPECT_TRUE(peer.requests().empty());
}

TEST_F(Downloads, TwoQueuesWorkSideBySideAndStopWhenDestroyed) {
  RecordingDownloads a, b;
  ASSERT_TRUE(a.DownLoadFile(1, url("one.bin").c_str(), out.file("a").c_str()));
  ASSERT_TRUE(b.DownLoadFile(2, url("two.bin").c_str(), out.file("b").c_str()));
  // Ticking one queue does not deliver the other's results, so each is ticked on its own.
  a.tickUntil(1);
  b.tickUntil(1);
  ASSERT_EQ(a.results.size(), 1u);
  ASSERT_EQ(b.results.size(), 1u);
  EXPECT_EQ(a.results[0].result, DownLoadRet_Succeeded);
  EXPECT_EQ(b.results[0].result, DownLoadRet_Succeeded);

  // A queue destroyed in the middle of a stalled transfer stops its worker promptly.
  peer.setRules("/one.bin stall\n");
  // Far longer than the 5 s allowed below, so a quick stop cannot come from the timeout.
  CDownloads::m_timeoutForRead = 60;
  auto* stalled = new RecordingDownloads;
  ASSERT_TRUE(stalled->DownLoadFile(9, url("one.bin").c_str(), out.file("c").c_str()));
  // Waits behind the stalled transfer, so the destructor also meets a request that has not
  // started.
  ASSERT_TRUE(stalled->DownLoadFile(10, url("two.bin").c_str(), out.file("d").c_str()));
  // Gives the worker time to get into the stalled transfer before the queue is deleted.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  delete stalled;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(std::filesystem::exists(out.file("c")));
}

// A shut-down drops the queued requests: after a restart only the new one is fetched.
TEST_F(Downloads, ShutDownDropsQueuedRequests) {
  peer.setRules("/one.bin stall\n");
  CDownloads::m_timeoutForRead = 60;
  RecordingDownloads q;
  ASSERT_TRUE(q.DownLoadFile(1, url("one.bin").c_str(), out.file("a").c_str()));
  ASSERT_TRUE(q.DownLoadFile(2, url("two.bin").c_str(), out.file("b").c_str()));
  // Once the server has seen a request, the first download is under way and only the second is
  // still queued.
  for (int i = 0; i < 2000 && peer.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  q.ShutDownloadThread();  // the stalled transfer gives up and reports a failure
  peer.setRules("");
  // A new request after the shut-down starts the work again.
  ASSERT_TRUE(q.DownLoadFile(3, url("two.bin").c_str(), out.file("c").c_str()));
  q.tickUntil(2);
  std::vector<unsigned long long> keys;
  for (const auto& r : q.results) keys.push_back(r.key);
  // Key 1 comes from the transfer that was broken off and key 3 from the new request. Key 2 was
  // dropped without any result.
  EXPECT_EQ(keys, (std::vector<unsigned long long>{1, 3}));
  EXPECT_EQ(readFile(out.file("c")), "two");
  EXPECT_FALSE(std::filesystem::exists(out.file("b")));
}

TEST(DownloadsHandle, SettingsAndHeadersNeedAHandle) {
  char errorText[CURL_ERROR_SIZE];
  // Filled with 'x' so that the terminator found at the start further down must have been written
  // by configureCURL.
  std::fill_n(errorText, sizeof errorText, 'x');
  curl_slist* headers = nullptr;
  EXPECT_FALSE(CDownloads::configureCURL(nullptr, errorText));
  EXPECT_FALSE(CDownloads::writeHeadCURL(nullptr, headers));
  EXPECT_FALSE(CDownloads::writeHeadCURL(nullptr, headers, "X-Zone: 7"));
  // The refused calls added nothing to the list.
  EXPECT_EQ(headers, nullptr);

  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  EXPECT_TRUE(CDownloads::configureCURL(curl, errorText));
  EXPECT_EQ(errorText[0], '\0');
  // Without a header text the call succeeds and needs no list.
  EXPECT_TRUE(CDownloads::writeHeadCURL(curl, nullptr));
  // The list starts out null and is passed by reference, so the first header also sets its head.
  // The next one is appended behind it.
  EXPECT_TRUE(CDownloads::writeHeadCURL(curl, headers, "X-Zone: 7"));
  EXPECT_TRUE(CDownloads::writeHeadCURL(curl, headers, "X-Seat: 2"));
  ASSERT_NE(headers, nullptr);
  EXPECT_STREQ(headers->data, "X-Zone: 7");
  ASSERT_NE(headers->next, nullptr);
  EXPECT_STREQ(headers->next->data, "X-Seat: 2");
  // libcurl does not copy a header list set on a handle, so the handle goes first and the list
  // after it.
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
}

}  // namespace
