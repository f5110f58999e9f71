/*
 * Exercises the buffered File stream and FileSystem::CopyFile against real files in a temporary
 * directory. Most cases open a File through File::create, hold it in a FileRef, and compare what
 * File reports (byte counts, position, size, error flag) with what lies on disk. Buffer sizes are
 * tiny on purpose, so that a few bytes are enough to cross a buffer border. The later cases use
 * /dev/full and a file-size limit to make writes fail, and check that the failure is reported.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include "fixtures/TempDir.h"
#include "support/AssertBoxes.h"
#include "support/File.h"
#include "support/FileSystem.h"

namespace {

using zortest::readFile;
using zortest::writeFile;

// Releases on scope exit (the release flushes and closes).
struct FileRef {
  // Takes over the reference that File::create returns. Null is accepted, so a test can hold the
  // result first and assert on it afterwards.
  explicit FileRef(File* f) : file(f) {}
  ~FileRef() {
    if (file) file->release();
  }
  File* operator->() const { return file; }
  File* file;
};

// The string is cut to the count File::Read returns, so a short read shows up as a shorter string
// and the end of the file as an empty one.
std::string Read(File& f, unsigned n) {
  std::string out(n, '\0');
  out.resize(f.Read(out.data(), n));
  return out;
}

TEST(File, CreateRefusesAMissingFileForReadingAndTruncatesForWriting) {
  zortest::TempDir dir;
  EXPECT_EQ(File::create(dir.file("missing").c_str(), File::OpenMode_Read, 16), nullptr);
  writeFile(dir.file("old"), "previous contents");
  {
    FileRef f(File::create(dir.file("old").c_str(), File::OpenMode_Write, 16));
    ASSERT_NE(f.file, nullptr);
    // One reference means that the single release in FileRef is the one that closes the file.
    EXPECT_EQ(f.file->retainCount(), 1u);
  }
  EXPECT_EQ(readFile(dir.file("old")), "");
  {
    FileRef f(File::create(dir.file("old").c_str(), File::OpenMode_Append, 0));
    f->Write("ab", 2);
  }
  {
    // The file is opened anew for the second append, so "abcd" proves that the position starts at
    // the end of the existing bytes.
    FileRef f(File::create(dir.file("old").c_str(), File::OpenMode_Append, 0));
    f->Write("cd", 2);
  }
  EXPECT_EQ(readFile(dir.file("old")), "abcd");
}

TEST(File, WritesReachTheDiskOneBufferAtATime) {
  zortest::TempDir dir;
  std::string path = dir.file("out");
  FileRef f(File::create(path.c_str(), File::OpenMode_Write, 4));
  ASSERT_NE(f.file, nullptr);
  EXPECT_EQ(f->Write("abc", 3), 3u);
  EXPECT_EQ(f->GetFileSize(), 0u) << "three bytes wait in the buffer";
  // The buffer holds 4 bytes and "abc" left one place free. The "d" fills it and 4 bytes go out,
  // while "ef" waits.
  EXPECT_EQ(f->Write("def", 3), 3u);
  EXPECT_EQ(f->GetFileSize(), 4u) << "the second write flushes a full buffer";
  // Order matters here: the waiting "ef" must go out before the ten new bytes, which makes 4 + 2 +
  // 10 = 16 on disk.
  EXPECT_EQ(f->Write("0123456789", 10), 10u);
  EXPECT_EQ(f->GetFileSize(), 16u) << "a write of at least the buffer size goes straight through";
  EXPECT_EQ(f->GetPosition(), 16u);
  f->release();
  // Without this the destructor would release the same reference a second time.
  f.file = nullptr;
  EXPECT_EQ(readFile(path), "abcdef0123456789");
}

TEST(File, ReadsThroughASmallBuffer) {
  zortest::TempDir dir;
  writeFile(dir.file("in"), "12345");
  FileRef f(File::create(dir.file("in").c_str(), File::OpenMode_Read, 4));
  ASSERT_NE(f.file, nullptr);
  EXPECT_EQ(Read(*f.file, 3), "123");
  // This read crosses the 4-byte buffer border and meets the end of the file: three bytes are
  // asked for and two are left.
  EXPECT_EQ(Read(*f.file, 3), "45");
  EXPECT_EQ(Read(*f.file, 3), "");
  EXPECT_EQ(f->GetFileSize(), 5u);
}

TEST(File, SeekBackInsideTheReadBufferContinuesTwoBytesBack) {
  zortest::TempDir dir;
  writeFile(dir.file("in"), "abcdefgh");
  FileRef f(File::create(dir.file("in").c_str(), File::OpenMode_Read, 4));
  EXPECT_EQ(Read(*f.file, 3), "abc");
  // With no second argument the offset counts from the current position, so 3 - 2 gives 1. The
  // read that follows starts in the old buffer and needs more than it holds.
  EXPECT_TRUE(f->Seek(-2));
  EXPECT_EQ(f->GetPosition(), 1u);
  EXPECT_EQ(Read(*f.file, 3), "bcd");
  EXPECT_EQ(Read(*f.file, 2), "ef");
}

// Each script is a list of steps: rN read N bytes, cK / sK / eK seek by K from the current
// position / the start / the end. The expected bytes come from a plain model of the file.
TEST(File, BufferedReadsAndSeeksMatchTheFileByteForByte) {
  const std::string content = "0123456789abcdefghijklmnopqrstuvwxyz";
  // The first script moves the position like this: 3, 1, 4, 7, 9, 0, 10, 1, 5, 33, and the last
  // read asks for five bytes but gets "xyz", ending at 36.
  const struct {
    unsigned buffer;
    const char* script;
  } cases[] = {
      {4, "r3 c-2 r3 c3 r2 s0 r10 c-9 r4 e-3 r5"},
      {4, "r1 c2 r1 c-4 r6 c0 r4"},
      {8, "r5 c2 r1 c-8 r3 s30 r2 c-20 r9"},
      {0, "r5 c-3 r4 e-1 r3"},
      {16, "r20 c-3 r2 r1 c1 r40"},
  };
  zortest::TempDir dir;
  writeFile(dir.file("in"), content);
  for (const auto& c : cases) {
    FileRef f(File::create(dir.file("in").c_str(), File::OpenMode_Read, c.buffer));
    ASSERT_NE(f.file, nullptr);
    long model = 0;
    std::istringstream steps(c.script);
    std::string step;
    while (steps >> step) {
      int arg = std::stoi(step.substr(1));
      std::string where = std::string(c.script) + " at " + step;
      if (step[0] == 'r') {
        // substr shortens the count at the end of the content just as a read should. The size
        // check is needed because substr throws when the start lies beyond the end.
        std::string want = model < long(content.size()) ? content.substr(model, arg) : "";
        EXPECT_EQ(Read(*f.file, arg), want) << where;
        model += want.size();
      } else {
        int whence = step[0] == 's' ? File::ms_iSeekSet : step[0] == 'c' ? File::ms_iSeekCur : File::ms_iSeekEnd;
        // An offset from the end is added, so e-3 goes to 36 - 3 = 33. MemStream has the opposite
        // sign rule for its end seeks.
        model = (whence == File::ms_iSeekSet ? 0 : whence == File::ms_iSeekCur ? model : long(content.size())) + arg;
        EXPECT_TRUE(f->Seek(arg, whence)) << where;
      }
      // Checked after each step, so a wrong position is caught where it arises and not some reads
      // later.
      EXPECT_EQ(f->GetPosition(), unsigned(model)) << where;
    }
  }
}

TEST(File, AFailedSeekIsReportedAndStopsTheStream) {
  zortest::TempDir dir;
  writeFile(dir.file("in"), "abcdef");
  FileRef f(File::create(dir.file("in").c_str(), File::OpenMode_Read, 4));
  EXPECT_EQ(Read(*f.file, 2), "ab");
  EXPECT_FALSE(f->Seek(-10, File::ms_iSeekSet));
  EXPECT_TRUE(f->HasError());
  EXPECT_EQ(Read(*f.file, 2), "") << "nothing moves once the error is set";
  // The target is valid this time, but the error from the first seek is sticky and makes this one
  // fail too.
  EXPECT_FALSE(f->Seek(0, File::ms_iSeekSet));
}

TEST(File, MisuseIsReportedAndMovesNothing) {
  zortest::TempDir dir;
  zortest::AssertBoxes boxes;
  FileRef append(File::create(dir.file("a").c_str(), File::OpenMode_Append, 4));
  EXPECT_FALSE(append->Seek(0, File::ms_iSeekSet));
  EXPECT_EQ(append->Write("x", 0), 0u);
  // This call breaks two rules at once, an append stream that seeks and an unknown whence, and
  // raises two boxes. With one each for the first seek, the zero write, the read and the mode,
  // that makes six.
  EXPECT_FALSE(append->Seek(0, 7));
  char byte;
  EXPECT_EQ(append->Read(&byte, 1), 0u);
  EXPECT_EQ(File::create(dir.file("b").c_str(), 3, 4), nullptr);
  EXPECT_EQ(boxes.count(), 6);  // seek in append (twice), zero write, whence, read, mode
  EXPECT_FALSE(append->HasError());
}

TEST(File, AFullDiskIsReportedByCloseWhateverTheBuffering) {
  // Unbuffered, the write itself meets the full device. With 4 or 0x8000 bytes of buffer, "abc"
  // waits until Close flushes it. Close has to return false in both situations.
  for (unsigned buffer : {0u, 4u, 0x8000u}) {
    FileRef f(File::create("/dev/full", File::OpenMode_Write, buffer));
    ASSERT_NE(f.file, nullptr);
    f->Write("abc", 3);
    EXPECT_FALSE(f->Close()) << "buffer " << buffer;
    EXPECT_TRUE(f->HasError());
  }
}

TEST(CopyFile, CopiesEveryByteAndAnEmptyFileQuietly) {
  zortest::TempDir dir;
  std::string big(100000, '\0');
  // i * 7 alone would repeat every 256 bytes. The slowly growing i / 251 makes equal offsets in
  // different blocks differ, so a block copied twice or out of order is noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
  writeFile(dir.file("big"), big);
  writeFile(dir.file("empty"), "");
  // A write of zero bytes raises a box, as the misuse test shows, so copying the empty file must
  // do without one.
  zortest::AssertBoxes boxes;
  EXPECT_TRUE(FileSystem::CopyFile(dir.file("big").c_str(), dir.file("big.copy").c_str()));
  EXPECT_EQ(readFile(dir.file("big.copy")), big);
  EXPECT_TRUE(FileSystem::CopyFile(dir.file("empty").c_str(), dir.file("empty.copy").c_str()));
  EXPECT_TRUE(FileInfo(dir.file("empty.copy").c_str()).IsFile());
  EXPECT_EQ(boxes.count(), 0);
}

TEST(CopyFile, FailsWhenEitherSideCannotBeOpened) {
  zortest::TempDir dir;
  writeFile(dir.file("src"), "data");
  EXPECT_FALSE(FileSystem::CopyFile(dir.file("missing").c_str(), dir.file("dst").c_str()));
  // A source that can't be opened must not leave an empty target behind.
  EXPECT_FALSE(FileInfo(dir.file("dst").c_str()).IsExists());
  EXPECT_FALSE(FileSystem::CopyFile(dir.file("src").c_str(), dir.file("no/such/dir").c_str()));
}

TEST(CopyFile, AFullDiskFailsTheCopyAndLeavesTheDeviceAlone) {
  zortest::TempDir dir;
  writeFile(dir.file("small"), "abc");
  writeFile(dir.file("large"), std::string(200000, 'z'));
  // Three bytes can sit in a buffer until the target is closed, so the copy has to take the result
  // of the close into account as well as that of the writes.
  EXPECT_FALSE(FileSystem::CopyFile(dir.file("small").c_str(), "/dev/full"));
  EXPECT_FALSE(FileSystem::CopyFile(dir.file("large").c_str(), "/dev/full"));
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  // A failed copy removes its target, but here the target is a device node, which must still be
  // there as a character device.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(CopyFile, AShortWriteLeavesNoPartialTarget) {
  zortest::TempDir dir;
  writeFile(dir.file("src"), std::string(100000, 'q'));
  writeFile(dir.file("dst"), "old");
  // In a child: a file-size limit makes the write fail part way, as a full disk would.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit lasts for the rest of the process, hence the child. 40000 of the 100000 bytes fit.
    // With SIGXFSZ ignored, the write beyond that returns an error and doesn't kill the child.
    struct rlimit limit = {40000, 40000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The result travels to the parent as the exit status, 0 meaning that the copy failed as it
    // should. _exit runs no destructors, so the child doesn't delete the temporary directory that
    // the parent still needs.
    bool copied = FileSystem::CopyFile(dir.file("src").c_str(), dir.file("dst").c_str());
    ::_exit(copied ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy must report failure";
  // The old contents are not brought back: after a failed copy the target is gone altogether.
  EXPECT_FALSE(FileInfo(dir.file("dst").c_str()).IsExists());
}

}  // namespace
