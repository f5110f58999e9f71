// The two streams of the bundle back-end and the overlay lookup.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveFixture.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/BundleUpdate.h"
#include "ResourcesManager/Bundle/ResourceStreamBundle.h"
#include "ResourcesManager/Bundle/ResourceStreamCache.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "engine/MessageBox.h"
#include "fixtures/TempDir.h"

using namespace zortest;
namespace fs = std::filesystem;

namespace {

// Tests that damage or replace the file do so on their own copy, because SetUp writes it anew
// before each test.
class CacheStream : public ::testing::Test {
protected:
  TempDir dir;
  // 657 bytes: sectors 0 to 9 are full and sector 10 holds the 17 bytes from 640 on.
  Bytes content = textBytes(64 * 10 + 17, 5);  // ten 64-byte sectors and a short one
  std::string path = dir.file("x.res");
  void SetUp() override {
    const Bytes file = bundle::encodeResFile(content.data(), content.size(), 64);
    writeFile(path, toString(file));
  }
  std::unique_ptr<ResourceStreamCache> open() {
    return std::unique_ptr<ResourceStreamCache>(ResourceStreamCache::createFromPath(path.c_str()));
  }
};

// The expected counts pin the boundary rule: a read that starts exactly where a sector ends also
// decodes that earlier sector. Bytes 64 to 73 therefore cost two decodes (sectors 0 and 1), while
// bytes 130 to 139 lie well inside sector 2 and cost one.
TEST_F(CacheStream, ReadsDecodeOnlyTheSectorsTheyTouchAndEachOnce) {
  struct Case {
    const char* name;
    unsigned start, count;
    unsigned decoded;
  };
  const Case cases[] = {
      {"bytes 0 to 99", 0, 100, 2},
      {"ends exactly at a sector end", 0, 64, 1},
      {"starts exactly at a sector end", 64, 10, 2},
      {"inside one sector", 130, 10, 1},
      {"the last short sector", 640, 17, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a new stream, since sectors stay decoded within a stream and would lower the
    // next row's count.
    auto s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->seek(static_cast<int>(c.start), 0));
    Bytes got(c.count);
    ASSERT_EQ(s->read(got.data(), c.count), c.count);
    EXPECT_EQ(got, Bytes(content.begin() + c.start, content.begin() + c.start + c.count));
    EXPECT_EQ(s->decodeCount(), c.decoded);
  }
  auto s = open();
  Bytes got(100);
  ASSERT_EQ(s->read(got.data(), 100), 100u);
  // data() adds only the nine sectors that the 100-byte read left over, 2 + 9 = 11. The read after
  // it continues at position 100 and finds everything decoded.
  const unsigned char* all = static_cast<const unsigned char*>(s->data());
  EXPECT_EQ(s->decodeCount(), 11u);  // the two already decoded are not decoded again
  EXPECT_EQ(Bytes(all, all + content.size()), content);
  EXPECT_EQ(s->read(got.data(), 100), 100u);
  EXPECT_EQ(s->decodeCount(), 11u);
}

TEST_F(CacheStream, SizeAndSeekUseTheContentNotTheFile) {
  auto s = open();
  EXPECT_EQ(s->getSize(), content.size());
  ASSERT_TRUE(s->seek(0, 2));
  EXPECT_EQ(s->GetPosition(), content.size());
  char byte;
  EXPECT_EQ(s->read(&byte, 1), 0u);
}

TEST_F(CacheStream, CorruptSectorIsReportedAndFailsClosed) {
  std::string bytes = readFile(path);
  bytes[40 + 5] ^= 0x55;  // inside the first sector's zlib stream
  writeFile(path, bytes);
  auto s = open();
  ASSERT_NE(s, nullptr);
  const size_t boxes = eng::shownMessageBoxes().size();
  // The filler tells an untouched buffer from one that was partly written before the failure.
  Bytes got(10, 0xEE);
  EXPECT_EQ(s->read(got.data(), 10), 0u);
  EXPECT_EQ(got, Bytes(10, 0xEE)) << "nothing of the damaged sector is handed out";
  EXPECT_EQ(s->GetPosition(), 0u);
  ASSERT_EQ(eng::shownMessageBoxes().size(), boxes + 1);
  // The function and line number are matched as literal text, so changing that message means
  // changing this test.
  EXPECT_NE(eng::shownMessageBoxes().back().text.find("function:read line:170"), std::string::npos);

  // Tried once: later reads and data() fail without decoding it again.
  EXPECT_EQ(s->read(got.data(), 10), 0u);
  // The failed attempt counts as a decode. data() still goes through the other ten sectors before
  // it returns null, which makes 1 + 10 = 11; the second call adds nothing.
  EXPECT_EQ(s->data(), nullptr);
  EXPECT_EQ(s->data(), nullptr);
  EXPECT_EQ(eng::shownMessageBoxes().size(), boxes + 1);
  EXPECT_EQ(s->decodeCount(), 11u);

  // Bytes of sound sectors still read, also from where the damaged one ends.
  ASSERT_TRUE(s->seek(64, 0));
  ASSERT_EQ(s->read(got.data(), 10), 10u);
  EXPECT_EQ(got, Bytes(content.begin() + 64, content.begin() + 74));
}

// Sectors compressed by the archive library's LZMA method read like zlib ones; a damaged one
// is refused without touching the sectors around it.
TEST_F(CacheStream, LzmaSectorsReadBackAndADamagedOneFailsClosed) {
  // 3000 text bytes and 500 zeros at 1000 bytes a sector give four sectors, the last one short and
  // all zeros.
  content = textBytes(3000, 6);
  content.insert(content.end(), 500, 0);
  Bytes file = bundle::encodeResFile(content.data(), content.size(), 1000, lzmaBlock);
  CacheFileHeader header;
  std::vector<FileSector> sectors;
  ASSERT_TRUE(bundle::decodeResHeader(file.data(), file.size(), &header, &sectors));
  ASSERT_EQ(sectors.size(), 4u);
  // Checks the method byte at the start of each sector, so that the test cannot pass on sectors
  // compressed in another way.
  for (const FileSector& sector : sectors) ASSERT_EQ(file[static_cast<size_t>(sector.offset)], bundle::kCompressLzma);
  writeFile(path, toString(file));
  {
    auto s = open();
    ASSERT_NE(s, nullptr);
    Bytes got(1200);
    // Bytes 900 to 2099 cross two sector boundaries: the tail of sector 0, all of sector 1 and the
    // first 100 bytes of sector 2.
    ASSERT_TRUE(s->seek(900, 0));
    ASSERT_EQ(s->read(got.data(), got.size()), got.size());
    EXPECT_EQ(got, Bytes(content.begin() + 900, content.begin() + 2100));
    const uint8_t* all = static_cast<const uint8_t*>(s->data());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Bytes(all, all + content.size()), content);
  }
  file[static_cast<size_t>(sectors[1].offset) + 20] ^= 0x55;  // inside the second sector's stream
  writeFile(path, toString(file));
  auto s = open();
  ASSERT_NE(s, nullptr);
  const size_t boxes = eng::shownMessageBoxes().size();
  Bytes got(10);
  EXPECT_EQ(s->read(got.data(), 10), 10u);
  EXPECT_EQ(got, Bytes(content.begin(), content.begin() + 10));
  // The damage shows only now: the first read stayed in sector 0, whereas data() needs sector 1 as
  // well.
  EXPECT_EQ(s->data(), nullptr);
  EXPECT_EQ(eng::shownMessageBoxes().size(), boxes + 1);
  // Position 2000 is where the damaged sector ends, so its failure must not spoil a read that
  // needs none of its bytes.
  ASSERT_TRUE(s->seek(2000, 0));
  ASSERT_EQ(s->read(got.data(), 10), 10u);
  EXPECT_EQ(got, Bytes(content.begin() + 2000, content.begin() + 2010));
}

TEST_F(CacheStream, MissingOrMalformedFilesGiveNoStream) {
  EXPECT_EQ(ResourceStreamCache::createFromPath(dir.file("none.res").c_str()), nullptr);
  writeFile(path, "");
  EXPECT_EQ(open(), nullptr);
  writeFile(path, "-XDI this is an index, not a resource file");
  EXPECT_EQ(open(), nullptr);
}

TEST(BundleStream, FileModeReadsShortAtTheEndAndDataReadsTheWhole) {
  TempDir dir;
  const Bytes content = textBytes(5000, 8);
  ASSERT_TRUE(writeArchive(dir.file("a.rpq"), {{"f.bin", content}}));
  auto archive = bundle::MpqArchive::openPath(dir.file("a.rpq"));
  std::unique_ptr<ResourceStreamBundle> s(ResourceStreamBundle::create(archive->openEntry("f.bin")));
  ASSERT_NE(s, nullptr);
  // With origin 2 the offset counts back from the end: 5000 - 10 = 4990, so only ten of the twenty
  // bytes asked for exist.
  ASSERT_TRUE(s->seek(10, 2));
  Bytes got(20);
  EXPECT_EQ(s->read(got.data(), 20), 10u);
  EXPECT_EQ(s->GetPosition(), 5000u);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), Bytes(content.end() - 10, content.end()));
  // After reads in file mode, data() still has the whole content (and the position stays).
  const unsigned char* all = static_cast<const unsigned char*>(s->data());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(Bytes(all, all + 5000), content);
  EXPECT_EQ(s->GetPosition(), 5000u);
  ASSERT_TRUE(s->seek(100, 0));
  EXPECT_EQ(s->read(got.data(), 20), 20u);
  EXPECT_EQ(Bytes(got.begin(), got.end()), Bytes(content.begin() + 100, content.begin() + 120));
  // The position is 120, so 4880 bytes remain. The earlier read in file mode returned what was
  // left; in memory mode a count that does not fit gives nothing.
  EXPECT_EQ(s->read(got.data(), 5000), 0u);  // memory mode: no partial reads
  EXPECT_EQ(s->getPath(), "");
}

// The archive, the two lists of the cache index and one cached file are arranged so that each path
// takes a different route through the lookup.
class Overlay : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(fs::path(ResourcesManagerBundle::archivePath()).parent_path());
    std::error_code ec;
    fs::remove_all(BundleUpdate::resourcesDirectory(), ec);
    fs::create_directories(BundleUpdate::resourcesDirectory());
    // Entries are packed with backslashes and looked up with forward slashes; the lookup has to
    // treat both as the same name.
    ASSERT_TRUE(writeArchive(ResourcesManagerBundle::archivePath(),
                             {{"ui\\ignored.png", toBytes("archive ignored")},
                              {"ui\\both.png", toBytes("archive both")},
                              {"ui\\cached.png", toBytes("archive cached")},
                              {"ui\\gone@a.png", toBytes("archive variant of gone")}}));
    // both.png is in both lists on purpose, to show that ignored wins over updated. gone.png is
    // listed although no file is written for it.
    const std::vector<FileIndex> updated = {record("ui/both.png"), record("ui/cached.png"), record("ui/gone.png")};
    const std::vector<FileIndex> ignored = {record("ui/ignored.png"), record("ui/both.png")};
    writeFile(ResourcesManagerBundle::cacheIndexPath(), toString(bundle::encodeCacheIndex(1, 1, updated, ignored)));
    const Bytes fresh = toBytes("overlay cached");
    writeFile(ResourceStreamCache::pathForKey(bundle::resourceKey("ui/cached.png")),
              toString(bundle::encodeResFile(fresh.data(), fresh.size(), 4096)));
    // Under scheme 0 the variant retry looks for the @a suffix, which the gone.png row relies on.
    ResourcesManager::SetScheme(0);
  }
  void TearDown() override { ResourcesManager::SetResourcesManager(nullptr); }
  static FileIndex record(const char* path) { return bundle::makeFileIndex(bundle::resourceKey(path), 0, 1, 2); }
  static std::string load(const char* path) {
    ResourceStream* s = ResourcesManager::LoadFile(path);
    if (!s) return "<missing>";
    // The returned string is copied out of the stream before this guard releases it.
    CResourceRelease release(s);
    return std::string(static_cast<const char*>(s->data()), s->getSize());
  }
};

TEST_F(Overlay, LookupTable) {
  struct Case {
    const char* path;
    const char* withOverlay;
    const char* withoutOverlay;
  };
  const Case cases[] = {
      {"ui/ignored.png", "<missing>", "archive ignored"},
      {"ui/both.png", "<missing>", "archive both"},
      {"ui/cached.png", "overlay cached", "archive cached"},
      // Listed as updated but its file is gone: the facade's variant retry answers.
      {"ui/gone.png", "archive variant of gone", "archive variant of gone"},
  };
  for (bool overlay : {true, false}) {
    ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(overlay));
    for (const Case& c : cases) EXPECT_EQ(load(c.path), overlay ? c.withOverlay : c.withoutOverlay) << c.path << overlay;
  }
}

TEST_F(Overlay, OverlayWithoutAUsableCacheIndexGivesNoBackEnd) {
  // An empty file, a tag with no header behind it, and 20 bytes, the length of an index without
  // records, with the wrong content.
  const std::vector<std::string> bad = {"", "-XDI", std::string(20, 'x')};
  for (const std::string& bytes : bad) {
    writeFile(ResourcesManagerBundle::cacheIndexPath(), bytes);
    EXPECT_EQ(ResourcesManagerBundle::create(true), nullptr) << bytes.size();
  }
  fs::remove(ResourcesManagerBundle::cacheIndexPath());
  EXPECT_EQ(ResourcesManagerBundle::create(true), nullptr);
  // Without the overlay no cache index is needed. This manager is not installed, so the test
  // deletes it itself.
  ResourcesManagerBundle* plain = ResourcesManagerBundle::create(false);
  EXPECT_NE(plain, nullptr);
  delete plain;
}

}  // namespace
