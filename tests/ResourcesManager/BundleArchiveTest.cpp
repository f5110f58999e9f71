// Archives written by the archive library, read back through the facade and our reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "ArchiveFixture.h"
#include "ResourcesManager/Bundle/MpqArchive.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "engine/MessageBox.h"
#include "fixtures/TempDir.h"

using namespace zortest;
using bundle::MpqArchive;

namespace {

// The tests write their archive here before they call ResourcesManagerBundle::create(false), which
// opens this same path. The parent directory is made first, since opening a file for writing does
// not create missing directories; one that already exists is left as it is.
std::string installedArchivePath() {
  std::filesystem::create_directories(std::filesystem::path(ResourcesManagerBundle::archivePath()).parent_path());
  return ResourcesManagerBundle::archivePath();
}

// One entry of every kind the reader handles.
std::vector<ArchiveEntry> entryKinds(unsigned formatVersion) {
  using namespace bundle;
  // Each row gives stored name, content, flags and compression mask. The second argument to
  // textBytes and randomBytes differs from row to row, so an entry returned in place of another
  // fails the comparison. The 5001 bytes of single_plain_enc.dat are 1250 four-byte words plus one
  // byte, which covers the tail that the block cipher leaves in the clear.
  std::vector<ArchiveEntry> e = {
      {"Script\\Main.lua", textBytes(20000, 1), kFileCompress, 0x02},
      {"data\\fixkey.bin", textBytes(9000, 2), kFileCompress | kFileEncrypted | kFileFixKey, 0x02},
      {"data\\encrypted.bin", randomBytes(7000, 3), kFileEncrypted, 0},
      {"ui\\single.png", textBytes(5000, 4), kFileCompress | kFileSingleUnit, 0x02},
      {"ui\\single_enc.png", textBytes(3000, 5), kFileCompress | kFileSingleUnit | kFileEncrypted, 0x02},
      {"ui\\imploded.dat", textBytes(12000, 6), kFileImplode, 0},
      {"ui\\plain.dat", randomBytes(6000, 7), 0, 0},
      {"ui\\single_plain.dat", randomBytes(5000, 13), kFileSingleUnit, 0},
      {"ui\\single_plain_enc.dat", randomBytes(5001, 14), kFileSingleUnit | kFileEncrypted, 0},
      {"ui\\crc.dat", textBytes(10000, 8), kFileCompress | kFileSectorCrc, 0x02},
      {"ui\\random.bin", randomBytes(9000, 9), kFileCompress, 0x02},
      {"ui\\bzip2.txt", textBytes(8000, 10), kFileCompress, 0x10},
      {"ui/slash.txt", textBytes(3000, 11), kFileCompress, 0x02},
      {"ui/slash_enc.txt", textBytes(3000, 12), kFileCompress | kFileEncrypted, 0x02},
      {"tiny.txt", toBytes("x"), kFileCompress, 0x02},
  };
  // Mask 0x22 joins the sparse method 0x20 with zlib 0x02, so the reader has to undo two stages.
  // Formats 2, 3 and 4 get this row, format 1 does not.
  if (formatVersion >= 2) e.push_back({"ui\\sparse.bin", Bytes(9000, 0), kFileCompress, 0x22});
  // The archive library reads its LZMA sectors in format 2 only, so only there a fixture is checked.
  if (formatVersion == 2) {
    // 0x12 is the method number of LZMA, not bzip2 0x10 together with zlib 0x02. A decoder that
    // tests single bits before it looks for this value would run the wrong methods.
    e.push_back({"ui\\lzma.txt", textBytes(9000, 15), kFileCompress, 0x12});
    e.push_back({"ui\\single_lzma.txt", textBytes(5000, 16), kFileCompress | kFileSingleUnit, 0x12});
  }
  return e;
}

// Turns a stored name into the spelling used for lookups, so "Script\\Main.lua" is asked for as
// "script/main.lua". The cast to unsigned char is needed because tolower is undefined for negative
// values, which a plain char above 0x7F can be.
std::string lookupName(const std::string& name) {
  std::string s = name;
  for (char& c : s) c = (c == '\\') ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The parameter is the archive format version, handed on to both entryKinds and writeArchive.
class BundleArchiveFormats : public ::testing::TestWithParam<unsigned> {
protected:
  // The manager is global to the facade, so it is cleared here rather than at the end of the test:
  // TearDown also runs when an ASSERT leaves the body early.
  void TearDown() override { ResourcesManager::SetResourcesManager(nullptr); }
};

TEST_P(BundleArchiveFormats, EveryEntryKindReadsBackByteForByte) {
  const unsigned version = GetParam();
  const std::vector<ArchiveEntry> entries = entryKinds(version);
  std::string error;
  // The 3 is the sector shift: 512 << 3 gives 4096-byte sectors, so the 20000 bytes of
  // Script\Main.lua fill four sectors and put 3616 bytes in a fifth. The archive has to be
  // complete on disk before create(false) below opens it.
  ASSERT_TRUE(writeArchive(installedArchivePath(), entries, version, true, 3, &error)) << error;
  ResourcesManager::SetScheme(0);
  ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(false));

  for (const ArchiveEntry& e : entries) {
    SCOPED_TRACE(e.name);
    {
      // The whole content first, decoded straight into the stream's buffer.
      ResourceStream* fresh = ResourcesManager::LoadFile(lookupName(e.name).c_str());
      ASSERT_NE(fresh, nullptr);
      // Releases the stream at the closing brace, or earlier if an ASSERT returns. The inner block
      // therefore ends this stream's use before the same entry is loaded again, and the second
      // load starts from its own position and buffer.
      CResourceRelease release(fresh);
      const uint8_t* all = static_cast<const uint8_t*>(fresh->data());
      ASSERT_NE(all, nullptr);
      EXPECT_EQ(Bytes(all, all + fresh->getSize()), e.bytes);
    }
    // Through the facade: mixed case, either separator.
    ResourceStream* stream = ResourcesManager::LoadFile(lookupName(e.name).c_str());
    ASSERT_NE(stream, nullptr);
    CResourceRelease release(stream);
    ASSERT_EQ(stream->getSize(), e.bytes.size());
    // In file mode, in odd pieces, with a short read at the end.
    Bytes got;
    // 777 does not divide the sector size: five pieces cover 3885 bytes, so the sixth runs across
    // the boundary at 4096. For the 20000-byte entry, 25 full pieces are followed by a short read
    // of 575 bytes, and the next read returns 0 and ends the loop.
    unsigned char piece[777];
    unsigned n;
    while ((n = stream->read(piece, sizeof piece)) > 0) got.insert(got.end(), piece, piece + n);
    EXPECT_EQ(got, e.bytes);
    EXPECT_EQ(stream->GetPosition(), stream->getSize());
    // Then the whole content in memory.
    const void* all = stream->data();
    // The stream stands at its end by now, so data() has to deliver the content from the first
    // byte whatever the read position is.
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(all), static_cast<const uint8_t*>(all) + e.bytes.size()), e.bytes);
  }
  // A name that is not in the archive gives null, not an empty stream.
  EXPECT_EQ(ResourcesManager::LoadFile("no/such/file.lua"), nullptr);
}

// Runs the test once per format version. entryKinds supplies 15 entries for version 1, 18 for
// version 2 and 16 for versions 3 and 4.
INSTANTIATE_TEST_SUITE_P(Versions, BundleArchiveFormats, ::testing::Values(1u, 2u, 3u, 4u));

class BundleArchive : public ::testing::Test {
protected:
  TempDir dir;
  // Must stay below dir: members are initialised in the order of declaration, and this initialiser
  // calls dir.file.
  std::string path = dir.file("a.rpq");
  // The caller owns the archive, and null means it was refused. When error is given, it receives
  // the reason.
  std::unique_ptr<MpqArchive> open(std::string* error = nullptr) { return MpqArchive::openPath(path, error); }
};

TEST_F(BundleArchive, StandardSignatureIsRefused) {
  // With patch off, the file keeps the signatures the archive library wrote. It is otherwise a
  // valid archive, so the refusal can only come from the signature.
  ASSERT_TRUE(writeArchive(path, {{"a.txt", toBytes("hello")}}, 2, /*patch=*/false));
  std::string error;
  EXPECT_EQ(open(&error), nullptr);
  EXPECT_NE(error.find("not a resource archive"), std::string::npos) << error;
  // The same archive is fine once patched.
  ASSERT_TRUE(bundle::patchArchiveSignatures(path, bundle::kStandardSignatures, bundle::kBundleSignatures));
  EXPECT_NE(open(), nullptr);
}

// Entry positions count from the archive header, not from the start of the file. The entry uses a
// key adjusted by its position, so a reader that mixed up the two would both read the wrong bytes
// and derive the wrong key.
TEST_F(BundleArchive, HeaderIsFoundBehindJunkAndBehindUserData) {
  const Bytes content = textBytes(5000, 21);
  for (int userData = 0; userData < 2; ++userData) {
    SCOPED_TRACE(userData ? "user data" : "junk");
    // Written afresh in each pass, since the helpers below change the file in place and the
    // prefixes would otherwise add up.
    ASSERT_TRUE(writeArchive(path, {{"a\\b.txt", content, bundle::kFileCompress | bundle::kFileEncrypted | bundle::kFileFixKey}}));
    if (userData) prependUserData(path, 100);
    else prependJunk(path, 0x400);
    std::unique_ptr<MpqArchive> archive = open();
    ASSERT_NE(archive, nullptr);
    // Headers are looked for at multiples of 0x200. User data of 100 bytes therefore puts the
    // header at the next multiple, 0x200, while 0x400 bytes of junk already end on one.
    EXPECT_EQ(archive->headerOffset(), userData ? 0x200u : 0x400u);
    EXPECT_EQ(archive->hasUserData(), userData == 1);
    Bytes got;
    ASSERT_TRUE(archive->readWhole("a/b.txt", &got));
    EXPECT_EQ(got, content);
  }
}

TEST_F(BundleArchive, AviAndEmptyAndJunkFilesAreRefused) {
  std::string avi = "RIFF\x10\0\0\0AVI LIST";
  avi.resize(0x400, 0);
  // The 5000 bytes of junk reach past several multiples of 0x200, so the search has to go on
  // through the file and still end without a match.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""}, {"junk", std::string(5000, 'x')}, {"avi", avi}};
  for (const auto& c : cases) {
    writeFile(path, c.second);
    std::string error;
    EXPECT_EQ(open(&error), nullptr) << c.first;
    EXPECT_FALSE(error.empty()) << c.first;
  }
}

TEST_F(BundleArchive, DeletedEntriesAndLocales) {
  bundle::ArchiveWriteOptions options;
  // Sets the room for entries when the archive is created; the five adds below stay within 16.
  options.maxFileCount = 16;
  bundle::ArchiveWriter writer;
  ASSERT_TRUE(writer.create(path, options));
  ASSERT_TRUE(writer.add("gone.txt", toBytes("old")));
  ASSERT_TRUE(writer.add("kept.txt", toBytes("kept")));
  ASSERT_TRUE(writer.add("lang.txt", toBytes("neutral"), bundle::kFileCompress, 0x02, 0));
  // The same name is stored twice, told apart by the locale in the last argument: 0 is neutral,
  // 0x409 US English and 0x407 German.
  ASSERT_TRUE(writer.add("lang.txt", toBytes("english"), bundle::kFileCompress, 0x02, 0x409));
  ASSERT_TRUE(writer.add("only_de.txt", toBytes("deutsch"), bundle::kFileCompress, 0x02, 0x407));
  ASSERT_TRUE(writer.remove("gone.txt"));
  // The writer has to be closed before the signatures are patched, because patching works on the
  // finished file at this path.
  ASSERT_TRUE(writer.close());
  ASSERT_TRUE(bundle::patchArchiveSignatures(path, bundle::kStandardSignatures, bundle::kBundleSignatures));

  std::unique_ptr<MpqArchive> archive = open();
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->hasEntry("gone.txt"));
  Bytes got;
  ASSERT_TRUE(archive->readWhole("kept.txt", &got));
  EXPECT_EQ(toString(got), "kept");
  // readWhole is given no locale here, so the neutral copy has to win over the English one stored
  // under the same name.
  ASSERT_TRUE(archive->readWhole("lang.txt", &got));
  EXPECT_EQ(toString(got), "neutral");
  std::unique_ptr<bundle::MpqFile> english = archive->openEntry("lang.txt", 0x409);
  ASSERT_NE(english, nullptr);
  // read fills a raw pointer, so the buffer must already have the full size of the entry.
  got.assign(english->size(), 0);
  english->read(got.data(), english->size());
  EXPECT_EQ(toString(got), "english");
  // Only a non-neutral copy: still found.
  ASSERT_TRUE(archive->readWhole("only_de.txt", &got));
  EXPECT_EQ(toString(got), "deutsch");
}

TEST_F(BundleArchive, ArchivesWithOnlyHetAndBetTablesAreRefused) {
  // Format 3 stores HET and BET tables beside the classic hash and block tables, so entries remain
  // described after the classic counts are zeroed. The words at 0x18 and 0x1C are the hash and
  // block counts.
  ASSERT_TRUE(writeArchive(path, {{"a.txt", toBytes("hello")}}, 3));
  std::string bytes = readFile(path);
  // Drop the classic tables: zero their entry counts.
  std::fill(bytes.begin() + 0x18, bytes.begin() + 0x20, '\0');
  writeFile(path, bytes);
  std::string error;
  EXPECT_EQ(open(&error), nullptr);
  // The text is checked so that a refusal for some other reason, such as a bad header, does not
  // pass for this one.
  EXPECT_NE(error.find("HET/BET"), std::string::npos) << error;
}

TEST_F(BundleArchive, EmptyEntryOpensWithSizeZeroButTheFacadeFindsNothing) {
  // Goes to the installed path instead of the fixture's own, so that the direct reader and the
  // facade look at the same file.
  ASSERT_TRUE(writeArchive(installedArchivePath(), {{"empty.txt", Bytes()}, {"full.txt", toBytes("x")}}));
  std::unique_ptr<MpqArchive> archive = MpqArchive::openPath(installedArchivePath());
  ASSERT_NE(archive, nullptr);
  std::unique_ptr<bundle::MpqFile> empty = archive->openEntry("empty.txt");
  // An empty entry is an object of size 0, while an absent one is null. The facade does not keep
  // this difference: LoadFile returns null for both.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->size(), 0u);
  ResourcesManager::SetScheme(0);
  ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(false));
  EXPECT_EQ(ResourcesManager::LoadFile("empty.txt"), nullptr);
  // This fixture has no TearDown that clears the manager. The line is reached even if the check
  // above fails, because EXPECT does not return.
  ResourcesManager::SetResourcesManager(nullptr);
}

TEST_F(BundleArchive, MissingArchiveGivesNoBackEndAndAnAssertion) {
  // Other tests leave an archive at this path. Removing a file that does not exist is no error, so
  // the order of the tests does not matter.
  std::filesystem::remove(installedArchivePath());
  // The list of boxes is shared by the whole run, so the test compares its growth, not its length.
  const size_t boxes = eng::shownMessageBoxes().size();
  EXPECT_EQ(ResourcesManagerBundle::create(false), nullptr);
  ASSERT_EQ(eng::shownMessageBoxes().size(), boxes + 1);
  // The text holds the function name and a line number, so a change to either in the message
  // breaks this check.
  EXPECT_NE(eng::shownMessageBoxes().back().text.find("function:init line:64"), std::string::npos);
}

// Counts and sizes in the header and the block table size buffers before anything is decoded:
// out of proportion to the bytes stored they are refused at once, not allocated (an
// out-of-memory abort or seconds of zero-filling before).
TEST_F(BundleArchive, OversizedCountsAndSizesAreRefusedBeforeAllocating) {
  // Stores the lowest byte first, so 0x00200000 becomes 00 00 20 00. get32 reads the same order
  // back, and its cast to uint8_t keeps a char above 0x7F from being sign-extended into the upper
  // bits.
  auto put32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  auto get32 = [](const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
  };
  // Sets the size of the first block-table entry (the table is enciphered under its own name).
  auto entrySize = [&](std::string& b, uint32_t size) {
    // The header starts at byte 0 of this file, so the table position at 0x14 can be used as a
    // file offset. The word at 0x1C counts the 16-byte entries.
    const uint32_t pos = get32(b, 0x14), count = get32(b, 0x1C);
    const unsigned key = HashString("(block table)", 0x300);
    // The cipher's running key depends on the words before, so changing one word changes the
    // enciphered form of those after it. The table is therefore deciphered and enciphered again
    // over its whole length, not patched at one word.
    DecryptMpqBlock(&b[pos], count * 16, key);
    put32(b, pos + 8, size);
    EncryptMpqBlock(&b[pos], count * 16, key);
  };
  struct Case {
    const char* name;
    unsigned version;
    std::function<void(std::string&)> damage;
    const char* openError;   // null: the archive opens, its entry is refused
    const char* entryError;
  };
  // 0xF0000000 claims about 4 GB from roughly 3000 stored bytes, which already fails on
  // proportion. 0x00200000 is 2 MB, some 700 times the stored bytes, and passes that check. It
  // then needs 2097152 / 512 = 4096 sectors, whose 4097 four-byte offsets take 16388 bytes, more
  // than the entry occupies.
  const Case cases[] = {
      {"hash count, first version", 1, [&](std::string& b) { put32(b, 0x18, 0xFFFFFFFF); }, "(hash table)", nullptr},
      {"hash count, stored size kept", 3, [&](std::string& b) { put32(b, 0x18, 0xFFFFFFFF); }, "(hash table)", nullptr},
      {"block count", 2, [&](std::string& b) { put32(b, 0x1C, 0xFFFFFFFF); }, "(block table)", nullptr},
      {"entry size", 2, [&](std::string& b) { entrySize(b, 0xF0000000); }, nullptr, "implausible expansion"},
      {"entry size within the expansion limit", 2, [&](std::string& b) { entrySize(b, 0x00200000); }, nullptr,
       "sector table larger than the entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 512-byte sectors, incompressible bytes: 2 MB is within the expansion limit of what is stored.
    ASSERT_TRUE(writeArchive(path, {{"a.txt", randomBytes(3000, 41), bundle::kFileCompress}}, c.version, true, 0));
    std::string bytes = readFile(path);
    c.damage(bytes);
    writeFile(path, bytes);
    std::string error;
    std::unique_ptr<MpqArchive> archive = open(&error);
    if (c.openError) {
      EXPECT_EQ(archive, nullptr);
      EXPECT_NE(error.find(c.openError), std::string::npos) << error;
      // The archive was refused, so there is no entry to try.
      continue;
    }
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_EQ(archive->openEntry("a.txt", 0, &error), nullptr);
    EXPECT_NE(error.find(c.entryError), std::string::npos) << error;
    Bytes got;
    // readWhole must report the failure as well, not just openEntry.
    EXPECT_FALSE(archive->readWhole("a.txt", &got));
  }
}

// LZMA sectors of an archive cut or flipped: refused or read, never a crash or a hang.
TEST_F(BundleArchive, DamagedLzmaSectorsFailCleanly) {
  const Bytes content = textBytes(6000, 36);
  // Shift 1 gives 1024-byte sectors, so the 6000 bytes make six LZMA blocks that the damage can
  // hit.
  ASSERT_TRUE(writeArchive(path, {{"a\\lzma.lua", content, bundle::kFileCompress, 0x12}}, 2, true, 1));
  const std::string original = readFile(path);
  // Reads from memory, so thousands of variants need no file. A refused archive and an unreadable
  // entry both give false.
  auto read = [&](const std::string& bytes, Bytes* got) {
    std::unique_ptr<MpqArchive> archive = MpqArchive::open(bundle::ByteSource::fromBytes(Bytes(bytes.begin(), bytes.end())));
    return archive && archive->readWhole("a\\lzma.lua", got);
  };
  Bytes got;
  // The undamaged archive has to read first; otherwise the loops below could pass without reaching
  // the LZMA decoder.
  ASSERT_TRUE(read(original, &got));
  EXPECT_EQ(got, content);
  for (size_t cut = 0; cut < original.size(); cut += 5) read(original.substr(0, cut), &got);
  // The fixed seed makes a failing flip repeat on the next run.
  std::mt19937 rng(98);
  for (int i = 0; i < 2000; ++i) {
    std::string flipped = original;
    flipped[rng() % flipped.size()] ^= static_cast<char>(1 << (rng() % 8));
    read(flipped, &got);
  }
}

// Every truncation and many single-bit flips of a small archive: refused or read, never a
// crash, a hang or a read outside the file (the sanitizers watch).
TEST_F(BundleArchive, TruncatedAndFlippedArchivesFailCleanly) {
  using namespace bundle;
  const std::vector<ArchiveEntry> entries = {
      {"a\\one.lua", textBytes(3000, 31), kFileCompress},
      {"a\\two.bin", textBytes(2000, 32), kFileCompress | kFileEncrypted | kFileFixKey},
      {"a\\three.bin", textBytes(1500, 33), kFileCompress | kFileSingleUnit},
      {"a\\four.bin", textBytes(1500, 34), kFileImplode},
      {"a\\five.bin", textBytes(2500, 35), kFileCompress, 0x10},
  };
  ASSERT_TRUE(writeArchive(path, entries, 2, true, 1));
  const std::string original = readFile(path);
  // Returns how many entries can be read, 0 if the archive is refused. A failed entry does not
  // stop the loop, so the others are still tried on the same damaged archive.
  auto readAll = [&](const std::string& bytes) {
    std::unique_ptr<MpqArchive> archive = MpqArchive::open(ByteSource::fromBytes(Bytes(bytes.begin(), bytes.end())));
    int readable = 0;
    if (!archive) return readable;
    for (const ArchiveEntry& e : entries) {
      Bytes got;
      if (archive->readWhole(e.name.c_str(), &got)) ++readable;
    }
    return readable;
  };
  ASSERT_EQ(readAll(original), 5);
  // The step of 7 is odd, so the cuts fall at every alignment within a four-byte word. The counts
  // are ignored, since surviving the call is what is tested.
  for (size_t cut = 0; cut < original.size(); cut += 7) readAll(original.substr(0, cut));
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) {
    std::string flipped = original;
    flipped[rng() % flipped.size()] ^= static_cast<char>(1 << (rng() % 8));
    readAll(flipped);
  }
}

}  // namespace
