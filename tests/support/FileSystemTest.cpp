/*
 * Checks path splitting, file information, directory operations and safe file replacement against
 * real files in temporary directories. The tests build a small tree, call FileInfo or FileSystem
 * on it, and then look at the disk again to confirm both what changed and what had to stay.
 * Replacement is also watched through SyncProbe, which records sync calls and can make chosen ones
 * fail. Directory order is not fixed by the system, so listings are sorted or compared by
 * position.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>
#include "config/ClientSettings.h"
#include "fixtures/SyncProbe.h"
#include "fixtures/TempDir.h"
#include "support/FileSystem.h"

namespace {

using zortest::writeFile;

// Cuts the root off by length alone, so each entry must lie under it. With a root ending in a
// slash, an entry comes out as "a/b".
std::vector<std::string> Relative(const std::vector<FileInfo>& entries, const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(std::string(e.getFilePath()).substr(root.size()));
  return out;
}

TEST(FilePathEntry, NormalisesBackslashesAndKeepsTheOriginal) {
  FilePathEntry e("a\\b\\c.txt");
  EXPECT_STREQ(e.getPath(), "a/b/c.txt");
  EXPECT_STREQ(static_cast<const char*>(e), "a/b/c.txt");
  FilePathEntry copy;
  copy = e;
  EXPECT_STREQ(copy.getPath(), "a/b/c.txt");
  FilePathEntry empty("");
  // Normalising an empty path must cope with having no characters to look at.
  empty.upadte();
  EXPECT_STREQ(empty.getPath(), "");
}

// The split works on the text, so most of these paths need not exist. The suffix starts after the
// last dot of the file name: "archive.tar.gz" gives "archive.tar" and "gz", while the dot in
// "dot.dir/name" does not count. A path without a slash is returned as its own parent.
TEST(FileInfo, NameParts) {
  zortest::TempDir dir;
  // The directory has to exist, because only the file system tells "pack.d" apart from a file with
  // the suffix "d".
  ASSERT_EQ(::mkdir(dir.file("pack.d").c_str(), 0777), 0);
  const struct {
    std::string path;
    const char *fileName, *baseName, *suffix, *parent;
  } cases[] = {
      {"a\\b\\c.txt", "c.txt", "c", "txt", "a/b"},
      {"plain", "plain", "plain", "", "plain"},
      {"x/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "x"},
      {"dot.dir/name", "name", "name", "", "dot.dir"},
      {dir.file("pack.d"), "pack.d", "pack.d", "", nullptr},  // a directory keeps its whole name
  };
  for (const auto& c : cases) {
    FileInfo info(c.path.c_str());
    EXPECT_EQ(info.getFileName(), c.fileName) << c.path;
    EXPECT_EQ(info.getBaseName(), c.baseName) << c.path;
    EXPECT_EQ(info.getSuffix(), c.suffix) << c.path;
    // The directory case has no fixed parent to compare with, since it lies in a temporary
    // directory.
    if (c.parent) {
      EXPECT_EQ(info.getPath(), c.parent) << c.path;
    }
  }
}

// Building a FileInfo from a path follows symbolic links: a link to a file counts as a file, and a
// link whose target is gone is as invalid as a missing path.
TEST(FileInfo, KindsAndSizeComeFromTheFileSystem) {
  zortest::TempDir dir;
  writeFile(dir.file("f"), "12345");
  ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
  FileInfo file(dir.file("f").c_str());
  EXPECT_TRUE(file.IsFile() && file.IsExists() && !file.IsDir());
  EXPECT_EQ(file.getSize(), 5u);
  FileInfo folder(dir.path().c_str());
  EXPECT_TRUE(folder.IsDir() && folder.IsExists() && !folder.IsFile());
  EXPECT_TRUE(FileInfo(dir.file("link").c_str()).IsFile());
  EXPECT_TRUE(FileInfo(dir.file("dangling").c_str()).IsInvalid());
  EXPECT_TRUE(FileInfo(dir.file("missing").c_str()).IsInvalid());
  EXPECT_TRUE(FileInfo().IsInvalid());
}

TEST(FileInfo, AFifoIsDescribedWithoutBeingOpened) {
  zortest::TempDir dir;
  std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO with no writer blocks; the check runs apart so a fault fails instead of hanging.
  auto done = std::make_shared<std::promise<bool>>();
  auto result = done->get_future();
  // The thread is detached because joining a blocked one would hang the test. It captures its own
  // copies of the shared promise and the path, so both stay valid if the test gives up first.
  std::thread([done, fifo] {
    FileInfo info(fifo.c_str());
    done->set_value(info.IsExists() && !info.IsDir());
  }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(result.get());
}

// Some file systems report DT_UNKNOWN for an entry, and the kind then has to come from the disk.
// Here a link is reported as a link and not as its target, unlike a FileInfo built from a path. An
// entry typed DT_FIFO counts as a file.
TEST(FileInfo, ADirectoryEntryWithoutATypeIsLookedUp) {
  zortest::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0777), 0);
  writeFile(dir.file("f"), "x");
  ASSERT_EQ(::symlink(dir.file("sub").c_str(), dir.file("link").c_str()), 0);
  const struct {
    const char* name;
    unsigned char type;
    bool dir, file, link;
  } cases[] = {
      {"sub", DT_UNKNOWN, true, false, false},  {"f", DT_UNKNOWN, false, true, false},
      {"link", DT_UNKNOWN, false, false, true}, {"f", DT_FIFO, false, true, false},
      {"sub", DT_DIR, true, false, false},      {"link", DT_LNK, false, false, true},
  };
  for (const auto& c : cases) {
    struct dirent entry {};
    entry.d_type = c.type;
    std::strcpy(entry.d_name, c.name);
    FileInfo info;
    // The path is set before the entry is read, because d_name alone does not say which directory
    // to look in.
    info.setFileEntry(FilePathEntry(dir.file(c.name)));
    info.fillFromDirent(entry);
    EXPECT_EQ(info.IsDir(), c.dir) << c.name << " " << int(c.type);
    EXPECT_EQ(info.IsFile(), c.file) << c.name << " " << int(c.type);
    EXPECT_EQ(info.IsLink(), c.link) << c.name << " " << int(c.type);
    EXPECT_TRUE(info.IsExists());
  }
}

TEST(FileSystem, CreateDirectoryRecursiveAndBlocked) {
  zortest::TempDir dir;
  EXPECT_TRUE(FileSystem::CreateDirectory((dir.path() + "x/y/z").c_str(), true));
  EXPECT_TRUE(FileInfo(dir.file("x/y/z").c_str()).IsDir());
  EXPECT_TRUE(FileSystem::CreateDirectory((dir.path() + "x/y/z").c_str(), true)) << "an existing tree is fine";
  EXPECT_FALSE(FileSystem::CreateDirectory((dir.path() + "x/y").c_str(), false)) << "one mkdir of an existing dir";
  EXPECT_TRUE(FileSystem::CreateDirectory((dir.path() + "x\\w").c_str(), false));
  EXPECT_TRUE(FileInfo(dir.file("x/w").c_str()).IsDir());

  // A regular file takes the place of a middle directory, so the recursive call cannot go on to
  // create z. It must report that and leave the file where it is.
  zortest::TempDir other;
  ASSERT_EQ(::mkdir(other.file("x").c_str(), 0777), 0);
  writeFile(other.file("x/y"), "a file in the way");
  EXPECT_FALSE(FileSystem::CreateDirectory((other.path() + "x/y/z").c_str(), true));
  EXPECT_TRUE(FileInfo(other.file("x/y").c_str()).IsFile());
}

TEST(FileSystem, RemoveAndMoveFiles) {
  zortest::TempDir dir;
  EXPECT_FALSE(FileSystem::RemoveFile(dir.file("missing").c_str()));
  writeFile(dir.file("f"), "x");
  EXPECT_TRUE(FileSystem::MoveFile(dir.file("f").c_str(), dir.file("g").c_str()));
  EXPECT_FALSE(FileInfo(dir.file("f").c_str()).IsExists());
  EXPECT_TRUE(FileSystem::RemoveFile(dir.file("g").c_str()));
  EXPECT_FALSE(FileInfo(dir.file("g").c_str()).IsExists());
  // The file g was removed just above, so this is a move with a missing source.
  EXPECT_FALSE(FileSystem::MoveFile(dir.file("g").c_str(), dir.file("h").c_str()));
  ASSERT_EQ(::mkdir(dir.file("d").c_str(), 0777), 0);
  EXPECT_FALSE(FileSystem::RemoveFile(dir.file("d").c_str())) << "not for directories";
}

// The bytes reach the disk before the rename and the rename after it: a power loss cannot
// leave an empty file under the name.
TEST(FileSystem, WriteFileReplacingSyncsTheBytesThenTheRename) {
  zortest::TempDir dir;
  // The temporary directory may be reached through a symbolic link, and the strings compared below
  // need the resolved path.
  const std::string canonical = std::filesystem::canonical(dir.path()).string();  // as the probe sees it
  const std::string target = canonical + "/f";
  writeFile(target, "old");
  zortest::SyncProbe probe;
  probe.watch(target);
  ASSERT_TRUE(FileSystem::WriteFileReplacing(target.c_str(), "new", 3));
  EXPECT_EQ(zortest::readFile(target), "new");
  EXPECT_FALSE(FileInfo((target + ".tmp").c_str()).IsExists());
  // Each entry names the synced path and what the target held at that moment. The temporary file
  // is synced while the target still reads "old", and the directory once it reads "new", so the
  // rename happened between the two.
  EXPECT_EQ(probe.callsUnder(canonical), std::vector<std::string>({target + ".tmp sees old", canonical + " sees new"}));
}

TEST(FileSystem, ReplacingFailsWithoutTouchingTheTarget) {
  struct Case {
    const char* name;
    const char* failingSync;   // fsync of a path with this suffix fails
    bool tempOnFullDisk;       // the temporary file is /dev/full
  };
  const Case cases[] = {
      {"the temporary file cannot be synced", ".tmp", false},
      {"the disk is full", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zortest::TempDir dir;
    const std::string target = dir.file("f");
    writeFile(target, "old");
    if (c.tempOnFullDisk) {
      // Writes to /dev/full fail with "no space left", so a link under the temporary name imitates
      // a full disk without filling one.
      ASSERT_EQ(::symlink("/dev/full", (target + ".tmp").c_str()), 0);
    }
    zortest::SyncProbe probe;
    if (c.failingSync) probe.failFor(c.failingSync);
    EXPECT_FALSE(FileSystem::WriteFileReplacing(target.c_str(), "new", 3));
    EXPECT_EQ(zortest::readFile(target), "old");
    // In the full-disk case the test planted the temporary name itself, so its removal is checked
    // only for the failed sync.
    if (!c.tempOnFullDisk) {
      EXPECT_FALSE(FileInfo((target + ".tmp").c_str()).IsExists());
    }
  }
  zortest::TempDir dir;
  writeFile(dir.file("f"), "old");
  // With no source to move in, the existing target must survive.
  EXPECT_FALSE(FileSystem::ReplaceFile(dir.file("missing").c_str(), dir.file("f").c_str()));
  EXPECT_EQ(zortest::readFile(dir.file("f")), "old");
}

TEST(FileSystem, ListingGivesEachDirectoryAsABlockBeforeItsSubtrees) {
  zortest::TempDir dir;
  FileSystem::CreateDirectory((dir.path() + "a/b").c_str(), true);
  FileSystem::CreateDirectory((dir.path() + "c").c_str(), true);
  writeFile(dir.file("top"), "");
  writeFile(dir.file("a/in_a"), "");
  writeFile(dir.file("a/b/in_b"), "");
  writeFile(dir.file("c/in_c"), "");

  std::vector<FileInfo> flat;
  EXPECT_TRUE(FileSystem::DirFinder(dir.path().c_str(), flat, false));
  auto names = Relative(flat, dir.path());
  // The system returns directory entries in no set order, so the names are sorted before
  // comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "top"}));

  std::vector<FileInfo> all;
  EXPECT_TRUE(FileSystem::DirFinder(dir.path().c_str(), all, true));
  auto walk = Relative(all, dir.path());
  // The seven are a, c and top, then a/b and a/in_a, a/b/in_b, and c/in_c.
  ASSERT_EQ(walk.size(), 7u);
  // A missing name gives the position after the last entry, 7, so it fails the check against 3
  // below.
  auto at = [&](const std::string& name) { return std::find(walk.begin(), walk.end(), name) - walk.begin(); };
  // The three entries of the root fill positions 0 to 2 in whatever order the system gives them.
  for (const char* top : {"a", "c", "top"}) EXPECT_LT(at(top), 3) << top;
  EXPECT_LT(at("a/in_a"), at("a/b/in_b")) << "a's own entries come before b's subtree";
  EXPECT_LT(at("a/b"), at("a/b/in_b"));

  // A missing directory and a plain file both fail and add nothing to the list.
  std::vector<FileInfo> none;
  EXPECT_FALSE(FileSystem::DirFinder(dir.file("missing").c_str(), none, true));
  EXPECT_FALSE(FileSystem::_DirFinder(dir.file("top").c_str(), none));
  EXPECT_TRUE(none.empty());
}

TEST(FileSystem, RecursiveRemovalEmptiesTheTreeButNotWhatLinksPointAt) {
  zortest::TempDir dir, outside;
  writeFile(outside.file("precious"), "keep me");
  FileSystem::CreateDirectory((dir.path() + "d/e/f").c_str(), true);
  writeFile(dir.file("d/one"), "1");
  writeFile(dir.file("d/e/two"), "2");
  writeFile(dir.file("d/e/f/three"), "3");
  // The link leads to a directory outside the tree; a removal that followed it would delete the
  // file there.
  ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("d/e/outside").c_str()), 0);

  EXPECT_FALSE(FileSystem::RemoveDirectory(dir.file("d").c_str(), true));
  std::vector<FileInfo> left;
  FileSystem::DirFinder(dir.file("d").c_str(), left, true);
  for (const auto& e : left) EXPECT_TRUE(e.IsDir()) << e.getFilePath();
  // The two left are d/e and d/e/f. A surviving file would fail the IsDir() check, and a surviving
  // link would push the count above two.
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(zortest::readFile(outside.file("precious")), "keep me");

  // Without the recursive flag the call fails as well, since d still contains e.
  EXPECT_FALSE(FileSystem::RemoveDirectory(dir.file("d").c_str()));
  EXPECT_TRUE(FileInfo(dir.file("d").c_str()).IsDir());
}

// The iterator passes on "." and ".." as the system reports them, while the DirFinder() listings
// above leave them out.
TEST(FileSystemIterator, ReportsEveryEntryAndTheReasonItStopped) {
  zortest::TempDir dir;
  writeFile(dir.file("only"), "");
  FileSystemIterator it(dir.path().c_str());
  ASSERT_TRUE(it.IsOpen());
  std::vector<std::string> names;
  FileInfo info;
  while (it.Advance(info)) names.push_back(info.getFileName());
  // Advance() returns false both at the end and on failure; an error of 0 means the end was
  // reached.
  EXPECT_EQ(it.GetLastError(), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "only"}));

  // A directory that cannot be opened still gives a usable object: Advance() returns false, and
  // the error keeps the reason for the failed opening.
  FileSystemIterator missing(dir.file("missing").c_str());
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.Advance(info));
  EXPECT_EQ(missing.GetLastError(), ENOENT);
}

TEST(AppDirectories, LieUnderTheWritableDirectory) {
  std::string writable = config::ClientSettings::writablePath();
  // Both paths end in a slash, so a file name can be appended directly.
  EXPECT_EQ(GetDocumentPath(), writable + "Documents/");
  EXPECT_EQ(GetCachePath(), writable + "Cache/");
  EXPECT_EQ(FileSystem::separator(), '/');
  // Changing the working directory is refused even for "/", which exists.
  EXPECT_FALSE(FileSystem::setCurrentPath("/"));
  EXPECT_EQ(FileSystem::getCurrentPath(), "");
}

}  // namespace
