// The resource update end to end: an archive packed by our packer, an update server (Python's
// standard library on 127.0.0.1) serving what the packer wrote for it, the overlay read back
// through the bundle back-end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include <unistd.h>

#include "ArchiveFixture.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/BundleUpdate.h"
#include "ResourcesManager/Bundle/ResourceStreamCache.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "fixtures/SyncProbe.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"
#include "support/AssertBoxes.h"

using namespace zortest;
namespace fs = std::filesystem;

namespace {

// Progress reports are kept apart from the other events because their number depends on how the
// transfers arrive. The remaining events can then be compared exactly and in order.
struct RecordingDelegate : BundleUpdateDelegate {
  std::vector<std::string> events;  // without the progress reports
  std::vector<unsigned> percents;
  void OnCheckIndexBegin() override { events.push_back("CheckIndexBegin"); }
  void OnCheckIndexResult(unsigned char r) override {
    events.push_back("CheckIndexResult " + std::to_string(r));
  }
  void OnUpdateBegin() override { events.push_back("UpdateBegin"); }
  void OnUpdateResult(unsigned long long key, unsigned char r) override {
    events.push_back("UpdateResult " + std::to_string(key) + " " + std::to_string(r));
  }
  void onProgress(unsigned percent, int) override { percents.push_back(percent); }
  void OnFinish() override {
    events.push_back("Finish");
  }
};

using Files = std::map<std::string, std::string>;  // path -> content

// A std::map iterates in path order, so the same files reach the packer in the same order whatever
// order a test added them in.
std::vector<bundle::PackEntry> entriesOf(const Files& files) {
  std::vector<bundle::PackEntry> entries;
  for (const auto& f : files) entries.push_back({f.first, toBytes(f.second)});
  return entries;
}

// The same decimal key names a file's .res both in the overlay directory and on the server.
std::string keyOf(const std::string& path) { return std::to_string(bundle::resourceKey(path.c_str())); }
// Has the form of a line in the peer's request log: method, path and the status it answered with.
std::string resRequest(const std::string& path) { return "GET /Update/" + keyOf(path) + ".res 200"; }

// Tests copy this set and change the copy, so whatever a copy leaves alone must not be downloaded.
const Files kBundle = {
    {"script/a.lua", "a version 1"},
    {"script/b.lua", "b unchanged"},
    {"script/c.lua", "c will be removed"},
    {"ui/d.png", std::string(20000, 'd')},
};

// A test installs an archive, publishes a differing set, runs the update and reads the result back
// through the overlay. The overlay directory, the settings and the scheme outlive a single test,
// which is why SetUp puts them back to a known state.
class BundleUpdateEndToEnd : public ::testing::Test {
protected:
  // Declared before the peer and therefore destroyed after it, so the directory outlasts the
  // server that reads from it.
  TempDir serverRoot;
  std::unique_ptr<HttpPeer> peer;

  void SetUp() override {
    // These limits let a stalled transfer give up after about a second. They are set for every
    // test because one of them raises the time to 60.
    config::ClientSettings::set(config::kDownloadLowSpeedLimit, "1000");
    config::ClientSettings::set(config::kDownloadLowSpeedTime, "1");
    config::ClientSettings::set(config::kDownloadConnectTimeout, "5");
    std::error_code ec;
    // An overlay left by an earlier test would change what the update has to fetch.
    fs::remove_all(BundleUpdate::resourcesDirectory(), ec);
    fs::create_directories(fs::path(ResourcesManagerBundle::archivePath()).parent_path());
    // A test may have left scheme 2 behind, which changes the variants that are fetched and read.
    ResourcesManager::SetScheme(0);
    peer.reset(new HttpPeer(serverRoot.path()));
    ASSERT_TRUE(peer->started());
  }
  void TearDown() override { ResourcesManager::SetResourcesManager(nullptr); }

  // ASSERT_TRUE returns from the function it stands in, so the helper has to return void. A
  // failure here marks the test as failed but does not end the body that called it.
  void installBundle(const Files& files, uint32_t version) {
    bundle::PackOptions options;
    options.indexVersion = version;
    std::string error;
    ASSERT_TRUE(bundle::packArchive(entriesOf(files), ResourcesManagerBundle::archivePath(), options, &error)) << error;
  }
  void publish(const Files& files, uint32_t version, uint32_t sectorSize = 4096) {
    std::error_code ec;
    // Old .res files have to go, or a request for a file that this version dropped would still be
    // answered.
    fs::remove_all(serverRoot.file("Update"), ec);
    bundle::PackOptions options;
    options.indexVersion = version;
    options.resSectorSize = sectorSize;
    std::string error;
    ASSERT_TRUE(bundle::packUpdate(entriesOf(files), serverRoot.path(), options, &error)) << error;
  }

  // One update run, pumped frame by frame until every result has been handled.
  RecordingDelegate run() {
    RecordingDelegate delegate;
    // The log then holds this run's requests only, which is what the tests compare after run().
    peer->clearRequests();
    BundleUpdate* update = start(delegate);
    // The result of pump is not used; the expectation after it reports a timeout.
    pump([&] { return update->outstanding() == 0; });
    EXPECT_EQ(update->outstanding(), 0u);
    // The update was given a pointer to the local delegate, so it is released before that delegate
    // goes out of scope.
    update->release();
    return delegate;
  }
  // The delegate is set before Startup so that the first event is recorded too. The caller has to
  // release() the returned object.
  BundleUpdate* start(RecordingDelegate& delegate) {
    BundleUpdate* update = new BundleUpdate(peer->baseAddress().c_str());
    update->setDelegate(&delegate);
    update->Startup();
    return update;
  }
  // The archive at version 1 and a server at version 2 that changes script/a.lua, whose
  // transfer follows the peer rule given; the update started.
  BundleUpdate* startUpdatingA(RecordingDelegate& delegate, const std::string& rule) {
    installBundle(kBundle, 1);
    Files server = kBundle;
    server["script/a.lua"] = "a version 2";
    publish(server, 2);
    // The rule covers only this one .res. The index is served normally, so the run gets as far as
    // the download.
    peer->setRules("/Update/" + keyOf("script/a.lua") + ".res " + rule + "\n");
    return start(delegate);
  }
  // Frames until `done` holds; false after 30 seconds.
  bool pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the clock and before a frame is stepped, so one that already
    // holds succeeds at once. The deadline is wall time, while 1/60 second is merely what the
    // director is told; the short sleep gives transfers time to move on.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      eng::Director::shared()->stepFrame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // What the game reads after the update, through the facade with the overlay on (null
  // content when nothing is found).
  std::map<std::string, std::string> readAll(const std::vector<std::string>& paths) {
    // Creating the manager with the overlay requires a usable Cache.idx, so a new one is made for
    // each call, after the update has written its own.
    ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(true));
    std::map<std::string, std::string> out;
    for (const std::string& p : paths) {
      ResourceStream* s = ResourcesManager::LoadFile(p.c_str());
      if (!s) {
        out[p] = "<missing>";
        continue;
      }
      CResourceRelease release(s);
      const char* data = static_cast<const char*>(s->data());
      // The two markers differ: "<missing>" means that no stream was found, "<unreadable>" that
      // there was one whose content could not be had.
      out[p] = data ? std::string(data, s->getSize()) : "<unreadable>";
    }
    // Uninstalled again so that the next update in the same test does not run with this manager in
    // place.
    ResourcesManager::SetResourcesManager(nullptr);
    return out;
  }
};

TEST_F(BundleUpdateEndToEnd, ChangedRemovedNewAndSchemeFilteredFiles) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2, longer than before";
  server.erase("script/c.lua");
  // 30000 bytes at 4096 a sector make eight sectors, so reading this file back crosses sector
  // ends.
  server["script/e.lua"] = std::string(30000, 'e');
  server["ui/f@c.png"] = "only for scheme 2";
  publish(server, 2);

  RecordingDelegate first = run();
  EXPECT_EQ(first.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin", "Finish"}));
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200", resRequest("script/a.lua"),
                                                          resRequest("script/e.lua")}));
  // How many reports arrive is not fixed, so only their presence and range are checked.
  ASSERT_FALSE(first.percents.empty());
  for (unsigned p : first.percents) EXPECT_LE(p, 100u);

  const std::vector<std::string> paths = {"script/a.lua", "script/b.lua", "script/c.lua", "script/e.lua", "ui/f.png", "ui/d.png"};
  std::map<std::string, std::string> seen = readAll(paths);
  EXPECT_EQ(seen["script/a.lua"], server["script/a.lua"]);
  EXPECT_EQ(seen["script/b.lua"], "b unchanged");
  EXPECT_EQ(seen["script/c.lua"], "<missing>");
  EXPECT_EQ(seen["script/e.lua"], server["script/e.lua"]);
  EXPECT_EQ(seen["ui/f.png"], "<missing>");
  EXPECT_EQ(seen["ui/d.png"], kBundle.at("ui/d.png"));

  // Without the overlay the removed file is still in the archive.
  ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(false));
  ResourceStream* c = ResourcesManager::LoadFile("script/c.lua");
  ASSERT_NE(c, nullptr);
  // This stream was taken without a CResourceRelease guard, so the test deletes it.
  delete c;
  ResourcesManager::SetResourcesManager(nullptr);

  // A second start finds the overlay complete: only the index is fetched, Cache.idx stays.
  const std::string cacheBefore = readFile(ResourcesManagerBundle::cacheIndexPath());
  RecordingDelegate second = run();
  EXPECT_EQ(second.events, std::vector<std::string>({"CheckIndexBegin", "Finish"}));
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200"}));
  EXPECT_EQ(readFile(ResourcesManagerBundle::cacheIndexPath()), cacheBefore);
}

TEST_F(BundleUpdateEndToEnd, SchemeTwoFetchesItsVariant) {
  // SetUp chose scheme 0. The change has to come before the run, since the update picks variants
  // by the current scheme.
  ResourcesManager::SetScheme(2);
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["ui/f@c.png"] = "only for scheme 2";
  publish(server, 2);
  RecordingDelegate d = run();
  EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin", "Finish"}));
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200", resRequest("ui/f@c.png")}));
  // Asked for without the suffix, as the game does; the lookup arrives at the downloaded @c
  // variant.
  EXPECT_EQ(readAll({"ui/f.png"})["ui/f.png"], "only for scheme 2");
}

TEST_F(BundleUpdateEndToEnd, RemovedFilesThatComeBackAreReadableAgain) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server.erase("script/c.lua");
  server.erase("script/b.lua");
  server["script/a.lua"] = "a version 2";
  publish(server, 2);
  ASSERT_EQ(run().events.back(), "Finish");
  EXPECT_EQ(readAll({"script/b.lua"})["script/b.lua"], "<missing>");

  // c returns as the archive has it, b with new content, a back to the archive's version.
  server = kBundle;
  server["script/b.lua"] = "b is back, changed";
  publish(server, 3);
  RecordingDelegate d = run();
  EXPECT_EQ(d.events.back(), "Finish");
  // c.lua costs no request: once it is no longer treated as removed, the archive's copy is visible
  // again. a.lua falls back to the archive as well, which is why its overlay file must be gone
  // below.
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200", resRequest("script/b.lua")}));
  std::map<std::string, std::string> seen = readAll({"script/a.lua", "script/b.lua", "script/c.lua"});
  EXPECT_EQ(seen["script/a.lua"], "a version 1");
  EXPECT_EQ(seen["script/b.lua"], "b is back, changed");
  EXPECT_EQ(seen["script/c.lua"], "c will be removed");
  EXPECT_FALSE(fs::exists(ResourceStreamCache::pathForKey(bundle::resourceKey("script/a.lua"))));
}

// Downloads are decided by comparing records, not index versions. The new version is still written
// to Cache.idx although no file was fetched.
TEST_F(BundleUpdateEndToEnd, SameRecordsUnderANewIndexVersionDownloadNothing) {
  installBundle(kBundle, 1);
  publish(kBundle, 7);
  RecordingDelegate d = run();
  EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", "Finish"}));
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200"}));
  // 20 bytes: no records, content version 7.
  const std::string cache = readFile(ResourcesManagerBundle::cacheIndexPath());
  ASSERT_EQ(cache.size(), 20u);
  EXPECT_EQ(static_cast<uint8_t>(cache[8]), 7);
}

TEST_F(BundleUpdateEndToEnd, FailedStalledAndTruncatedDownloadsKeepTheOldFileAndResume) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2";
  server["script/b.lua"] = "b version 2";
  server["script/c.lua"] = "c version 2";
  publish(server, 2);
  // This run puts version 2 of the three files into the overlay, so the old content at stake later
  // is the overlay's and not the archive's.
  ASSERT_EQ(run().events.back(), "Finish");

  // Version 3 changes all three; each transfer goes wrong in its own way.
  server["script/a.lua"] = std::string(50000, 'A');
  server["script/b.lua"] = std::string(50000, 'B');
  server["script/c.lua"] = std::string(50000, 'C');
  server["script/e.lua"] = "fine";
  publish(server, 3);
  peer->setRules("/Update/" + keyOf("script/a.lua") + ".res status:500\n" +
                   "/Update/" + keyOf("script/b.lua") + ".res stall\n" +
                   "/Update/" + keyOf("script/c.lua") + ".res truncate\n");
  RecordingDelegate d = run();
  // The successful e.lua has no event of its own. Failures are reported file by file, and Finish
  // is withheld because of them.
  EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin",
                                                "UpdateResult " + keyOf("script/a.lua") + " 1",
                                                "UpdateResult " + keyOf("script/b.lua") + " 1",
                                                "UpdateResult " + keyOf("script/c.lua") + " 1"}));
  std::map<std::string, std::string> seen = readAll({"script/a.lua", "script/b.lua", "script/c.lua", "script/e.lua"});
  EXPECT_EQ(seen["script/a.lua"], "a version 2");
  EXPECT_EQ(seen["script/b.lua"], "b version 2");
  EXPECT_EQ(seen["script/c.lua"], "c version 2");
  EXPECT_EQ(seen["script/e.lua"], "fine");
  // A download is written under a .part name and renamed once complete, so a failed one must leave
  // no such file behind.
  for (const auto& entry : fs::directory_iterator(BundleUpdate::resourcesDirectory()))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();

  // The next start fetches only the three that failed.
  peer->setRules("");
  // e.lua is not requested again, which shows that the failed run did record the file that
  // succeeded.
  RecordingDelegate again = run();
  EXPECT_EQ(again.events.back(), "Finish");
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200", resRequest("script/a.lua"),
                                                          resRequest("script/b.lua"), resRequest("script/c.lua")}));
  EXPECT_EQ(readAll({"script/b.lua"})["script/b.lua"], server["script/b.lua"]);
}

// The update screen retries with the same object: the second start fetches the failed file
// again and finishes.
TEST_F(BundleUpdateEndToEnd, StartupAgainRetriesTheFilesThatFailed) {
  RecordingDelegate delegate;
  BundleUpdate* update = startUpdatingA(delegate, "status:500");
  ASSERT_TRUE(pump([&] { return update->outstanding() == 0; }));
  EXPECT_EQ(delegate.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin",
                                                       "UpdateResult " + keyOf("script/a.lua") + " 1"}));
  peer->setRules("");
  // Cleared so that the comparison below sees the second start alone.
  delegate.events.clear();
  update->Startup();
  EXPECT_TRUE(pump([&] { return update->outstanding() == 0; }));
  EXPECT_EQ(delegate.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin", "Finish"}));
  update->release();
  EXPECT_EQ(readAll({"script/a.lua"})["script/a.lua"], "a version 2");
}

// A start while a file is still downloading: the index's result is the index's, and the
// earlier run's file result is not reported as anything of the new run.
TEST_F(BundleUpdateEndToEnd, StartupDuringADownloadRoutesEachResultToItsRequest) {
  RecordingDelegate delegate;
  BundleUpdate* update = startUpdatingA(delegate, "stall");
  ASSERT_TRUE(pump([&] { return delegate.events.size() == 2; }));
  ASSERT_EQ(delegate.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin"}));
  // Without this wait the rule could be lifted before the file's request reaches the peer, and the
  // transfer would succeed instead of stalling.
  ASSERT_TRUE(pump([&] { return peer->requests().size() == 2; }));  // the file is under way
  peer->setRules("");  // the stalled transfer gives up by the low-speed limit; the next one works
  update->Startup();
  EXPECT_TRUE(pump([&] { return update->outstanding() == 0; }));
  // The stalled transfer of the first start leaves no UpdateResult here, and the second start
  // finishes with its own download.
  EXPECT_EQ(delegate.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin", "CheckIndexBegin",
                                                       "UpdateBegin", "Finish"}));
  update->release();
  EXPECT_EQ(readAll({"script/a.lua"})["script/a.lua"], "a version 2");
}

// A body larger than the write buffer fails while it arrives, a small one only when its file is
// closed; either way it is the disk's fault, reported as such, without an assertion box.
TEST_F(BundleUpdateEndToEnd, AFullDiskIsAFileErrorNotANetworkError) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2";
  publish(server, 2);
  // Creates the directory the links below are put in and gives a.lua an overlay copy, while b.lua
  // exists only in the archive. Both kinds of old content are thus checked after the failure.
  ASSERT_EQ(run().events.back(), "Finish");

  server["script/a.lua"] = std::string(50000, 'A');
  server["script/b.lua"] = "b version 3";
  publish(server, 3);
  // Opening the .part file follows the link to /dev/full, where writes fail for lack of space. The
  // 50000 bytes of a.lua overflow the write buffer during the transfer; the 11 bytes of b.lua fit
  // and fail at the close.
  for (const char* path : {"script/a.lua", "script/b.lua"})
    ASSERT_EQ(::symlink("/dev/full", (ResourceStreamCache::pathForKey(bundle::resourceKey(path)) + ".part").c_str()), 0);
  AssertBoxes boxes;
  RecordingDelegate d = run();
  // Result 2 marks a file error, as opposed to the 1 that broken transfers give.
  EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin",
                                                "UpdateResult " + keyOf("script/a.lua") + " 2",
                                                "UpdateResult " + keyOf("script/b.lua") + " 2"}));
  EXPECT_EQ(boxes.count(), 0);
  std::map<std::string, std::string> seen = readAll({"script/a.lua", "script/b.lua"});
  EXPECT_EQ(seen["script/a.lua"], "a version 2");
  EXPECT_EQ(seen["script/b.lua"], "b unchanged");
}

// A power loss must not leave an empty ".res" that Cache.idx calls current: each downloaded
// file and each Cache.idx is synced before its rename, and the directory after it.
TEST_F(BundleUpdateEndToEnd, DownloadedFilesAndTheCacheIndexAreSyncedThroughTheirRename) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2";
  publish(server, 2);
  // fs::canonical throws for a path that does not exist, and SetUp has removed this directory.
  fs::create_directories(BundleUpdate::resourcesDirectory());
  const std::string dir = fs::canonical(BundleUpdate::resourcesDirectory()).string();
  SyncProbe probe;
  ASSERT_EQ(run().events.back(), "Finish");
  const std::vector<std::string> calls = probe.callsUnder(dir);
  // Finds the first sync of a path and returns whatever was synced right after it. With the calls
  // x.part, dir the answer for x.part is dir; a path that is absent or last in the list gives the
  // marker text.
  auto syncAfter = [&](const std::string& path) {
    auto it = std::find(calls.begin(), calls.end(), path);
    return it == calls.end() || it + 1 == calls.end() ? std::string("<not synced>") : *(it + 1);
  };
  EXPECT_EQ(syncAfter(dir + "/" + keyOf("script/a.lua") + ".res.part"), dir);
  EXPECT_EQ(syncAfter(dir + "/Cache.idx.tmp"), dir);
}

TEST_F(BundleUpdateEndToEnd, GarbageResFileIsRefusedAndTheKeyStaysPending) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2";
  publish(server, 2);
  // Written over the published file, so the index still lists version 2 of a.lua and only the body
  // is bad. The transfer itself succeeds, yet the result is 1, as for a failed one.
  writeFile(serverRoot.file("Update/" + keyOf("script/a.lua") + ".res"), "-DRG but nothing else");
  RecordingDelegate d = run();
  EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin",
                                                "UpdateResult " + keyOf("script/a.lua") + " 1"}));
  EXPECT_EQ(readAll({"script/a.lua"})["script/a.lua"], "a version 1");
}

// Result 1 stands for an index that could not be fetched, 3 for one that arrived but could not be
// decoded. Either way the run ends there, with neither UpdateBegin nor Finish.
TEST_F(BundleUpdateEndToEnd, IndexProblemsAreReported) {
  installBundle(kBundle, 1);
  struct Case {
    const char* name;
    std::string index;  // empty: not published
    const char* expected;
  };
  const Case cases[] = {
      {"missing index (404)", "", "CheckIndexResult 1"},
      {"wrong magic", "not an index at all, not at all", "CheckIndexResult 3"},
      {"damaged payload", std::string("-XDI\x05\0\0\0\x30\0\0\0\x02\0\0\0", 16) + std::string(64, 'z'), "CheckIndexResult 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(serverRoot.file("RES.idx"), ec);
    if (!c.index.empty()) writeFile(serverRoot.file("RES.idx"), c.index);
    RecordingDelegate d = run();
    EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", c.expected}));
  }
}

TEST_F(BundleUpdateEndToEnd, CacheIndexOfAnotherArchiveIsDiscarded) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2";
  publish(server, 2);
  ASSERT_EQ(run().events.back(), "Finish");
  // This file belongs to no record, so its disappearance shows that the overlay directory was
  // cleared as a whole.
  const std::string stray = BundleUpdate::resourcesDirectory() + "stray.res";
  writeFile(stray, "left over");

  installBundle(kBundle, 5);  // a new archive: the overlay was made for version 1
  RecordingDelegate d = run();
  EXPECT_EQ(d.events.back(), "Finish");
  EXPECT_FALSE(fs::exists(stray));
  // a.lua is fetched again although its .res matched the server's before: it was discarded
  // together with the rest of the overlay.
  EXPECT_EQ(peer->requests(), std::vector<std::string>({"GET /RES.idx 200", resRequest("script/a.lua")}));
}

TEST_F(BundleUpdateEndToEnd, FailedCacheIndexWriteIsReportedInsteadOfFinish) {
  installBundle(kBundle, 1);
  Files server = kBundle;
  server["script/a.lua"] = "a version 2";
  publish(server, 2);
  RecordingDelegate ok = run();  // sets up the overlay directory
  ASSERT_EQ(ok.events.back(), "Finish");
  server["script/a.lua"] = "a version 3";
  publish(server, 3);
  // The temporary file cannot be created where a directory stands.
  fs::create_directories(ResourcesManagerBundle::cacheIndexPath() + ".tmp");
  RecordingDelegate d = run();
  // The failed write surfaces before UpdateBegin, as an index result, so the changed a.lua is not
  // even started.
  EXPECT_EQ(d.events, std::vector<std::string>({"CheckIndexBegin", "CheckIndexResult 2"}));
  fs::remove_all(ResourcesManagerBundle::cacheIndexPath() + ".tmp");
}

TEST_F(BundleUpdateEndToEnd, DestroyingWhileATransferStallsReturnsPromptly) {
  // At 60 seconds the stalled transfer cannot give up by itself during the test, so a quick return
  // must come from release() cutting it short.
  config::ClientSettings::set(config::kDownloadLowSpeedTime, "60");
  RecordingDelegate delegate;
  BundleUpdate* update = startUpdatingA(delegate, "stall");
  // The loop is bounded: 2000 rounds of at least 2 ms, so four seconds or more. If the events have
  // not come by then, the assertion after it fails.
  for (int i = 0; i < 2000 && delegate.events.size() < 2; ++i) {
    eng::Director::shared()->stepFrame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(delegate.events, std::vector<std::string>({"CheckIndexBegin", "UpdateBegin"}));
  // Gives the transfer time to get under way, so that release() meets it while it is waiting for
  // data.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  update->release();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  eng::Director::shared()->stepFrame(1.0f / 60);  // nothing of it is left scheduled
}

// Finished and received bytes are added and the percentage is rounded down: 400 + 100 of 1000 is
// 50, and 999 of 1000 stays at 99. 900 + 500 is capped at 100 and a total of 0 counts as complete.
// A fraction of a byte is dropped before dividing, so 0.9 of 1 gives 0.
TEST(BundleUpdateProgress, PercentTable) {
  struct Case {
    uint64_t done;
    double received;
    uint64_t total;
    unsigned percent;
  };
  const Case cases[] = {{400, 100, 1000, 50}, {0, 0, 1000, 0}, {999, 0, 1000, 99}, {1000, 0, 1000, 100},
                        {0, 0, 0, 100},       {900, 500, 1000, 100}, {0, 0.9, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(BundleUpdate::progressPercent(c.done, c.received, c.total), c.percent)
        << c.done << " " << c.received << " " << c.total;
}

TEST(BundleUpdateLists, FindRemoveAndNeedUpdate) {
  const FileIndex a1 = bundle::makeFileIndex(1, 0, 10, 1), a2 = bundle::makeFileIndex(1, 0, 10, 2);
  const FileIndex b1 = bundle::makeFileIndex(2, 0, 10, 1);
  std::vector<FileIndex> list = {a1, b1, a2};
  // With false, an equal record anywhere in the list is a match; with true, only the first record
  // with that key is compared. NeedUpdateInFileIndexs also goes by the first one, so a2 needs an
  // update even though its equal stands third.
  EXPECT_TRUE(BundleUpdate::FindInFileIndexs(a2, list, false));
  EXPECT_FALSE(BundleUpdate::FindInFileIndexs(a2, list, true));  // the first record with key 1 has version 1
  EXPECT_FALSE(BundleUpdate::NeedUpdateInFileIndexs(a1, list));
  EXPECT_TRUE(BundleUpdate::NeedUpdateInFileIndexs(a2, list));
  // A key that is not in the list at all needs an update.
  EXPECT_TRUE(BundleUpdate::NeedUpdateInFileIndexs(bundle::makeFileIndex(3, 0, 0, 1), list));
  // The matching record goes, not the first one with key 1: {a1, b1, a2} becomes {a1, b1}, with
  // key 2 at index 1. Had a1 been removed, index 1 would hold key 1.
  BundleUpdate::RemoveInFileIndexs(a2, list, true);
  ASSERT_EQ(list.size(), 2u);
  // The unary plus yields a temporary value, so EXPECT_EQ does not bind a reference to the
  // record's own field.
  EXPECT_EQ(+list[1].key, 2u);
}

}  // namespace
