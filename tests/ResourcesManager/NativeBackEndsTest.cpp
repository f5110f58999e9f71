// The two simple back-ends: plain files below a root, and the host's packaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ResourcesManager/ResourcesManagerNative.h"
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "fixtures/TempDir.h"

using namespace zortest;

namespace {

TEST(NativeBackEnd, JoinsRootAndPathAndMapsTheFile) {
  TempDir root;
  std::filesystem::create_directories(root.file("ui"));
  writeFile(root.file("ui/a.txt"), "hello world");
  // The file exists but holds nothing, so the null stream below comes from its length and not from
  // a missing name.
  writeFile(root.file("empty.txt"), "");
  std::unique_ptr<ResourcesManagerNative> impl(ResourcesManagerNative::create(root.path().c_str()));
  std::unique_ptr<ResourceStream> s(impl->LoadFile("ui/a.txt"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getPath(), root.file("ui/a.txt"));
  EXPECT_EQ(std::string(static_cast<const char*>(s->data()), s->getSize()), "hello world");
  char buffer[5];
  // Origin 0 counts from the start: offset 6 skips "hello " and the remaining 11 - 6 = 5 bytes are
  // the word.
  ASSERT_TRUE(s->seek(6, 0));
  EXPECT_EQ(s->read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(impl->LoadFile("ui/missing.txt"), nullptr);
  EXPECT_EQ(impl->LoadFile("ui"), nullptr);         // a directory
  EXPECT_EQ(impl->LoadFile("empty.txt"), nullptr);  // nothing to map
}

TEST(PackagedBackEnd, ReadsPackagedFilesAndRefusesNamesOutsideThem) {
  TempDir dir;
  const std::string packaged = dir.file("assets/");
  config::ClientSettings::set(config::kPackagedFilesPath, packaged);
  std::filesystem::create_directories(packaged + "fonts");
  // Two dots inside a name are ordinary characters; only a whole ".." part climbs, so this file
  // has to load.
  writeFile(packaged + "fonts/a..b.ttf", "0123456789");
  // It exists one level above the packaged files, so letting ".." through would yield a stream and
  // fail the test.
  writeFile(dir.file("outside.txt"), "secret");
  std::unique_ptr<ResourcesManagerAndroid> impl(ResourcesManagerAndroid::create());

  std::unique_ptr<ResourceStream> s(impl->LoadFile("fonts/a..b.ttf"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getSize(), 10u);
  char buffer[4];
  // Reads before data() come from the packaged file, under the shared rule.
  ASSERT_TRUE(s->seek(3, 2));
  // The seek went to 10 - 3 = 7, which leaves three bytes: asking for four gives none and keeps
  // the position, so the next read still gets all three.
  EXPECT_EQ(s->read(buffer, 4), 0u);
  EXPECT_EQ(s->read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(std::string(static_cast<const char*>(s->data()), 10), "0123456789");
  const std::vector<androidhost::LogLine> lines = androidhost::recentLogLines();
  bool logged = false;
  // The line reports the position before the move, hence 0.
  for (const auto& l : lines) logged |= l.text.find("ResourceStreamAndroid [seek] m_ullFilePos<0>,iNumBytes<3>,origin<2>") != std::string::npos;
  EXPECT_TRUE(logged);

  const std::vector<std::string> refused = {"../outside.txt", "fonts/../../outside.txt", "/etc/hostname",
                                            "fonts/none.ttf", std::string(300, 'a')};
  for (const std::string& path : refused) EXPECT_EQ(impl->LoadFile(path.c_str()), nullptr) << path;
  // The setting is static and would otherwise still point at this test's directory in later tests.
  config::ClientSettings::unset(config::kPackagedFilesPath);
}

}  // namespace
