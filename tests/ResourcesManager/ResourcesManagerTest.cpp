/*
 * Checks the static ResourcesManager facade against a back-end held in memory, and the seek and
 * read rules of the streams it returns. A Facade test puts in a back-end, makes its calls, and
 * then looks at the paths that reached the back-end or at the reports left behind. Back-end and
 * scheme are static state, so tests whose result depends on the scheme set it first, and TearDown
 * takes the back-end away.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ResourcesManager/ResourcesManager.h"
#include "support/JsonDictionary.h"
#include "androidhost/AndroidLog.h"
#include "fixtures/MemoryResources.h"
#include "engine/MessageBox.h"

namespace {

// Counts the back-ends alive.
class CountedBackEnd : public ResourcesManagerImpl {
public:
  static int alive;
  CountedBackEnd() { ++alive; }
  ~CountedBackEnd() override { --alive; }
};
int CountedBackEnd::alive = 0;

class Facade : public ::testing::Test {
protected:
  zortest::MemoryResources* resources = nullptr;
  // Installs a back-end holding the given paths (content "<a>path</a>").
  void install(const std::vector<std::string>& present) {
    // A new install starts with an empty list of queries, which the loop over cases relies on.
    resources = zortest::MemoryResources::install();
    for (const std::string& p : present) resources->files[p] = "<a>" + p + "</a>";
  }
  const std::vector<std::string>& queries() const { return resources->asked; }
  void TearDown() override { zortest::MemoryResources::uninstall(); }
};

// A stream of 100 bytes, as the facade hands it out.
std::unique_ptr<ResourceStream> hundredBytes() {
  // This back-end is gone when the function returns, so the stream must not depend on it.
  zortest::MemoryResources resources;
  resources.files["f"] = std::string(100, 'x');
  return std::unique_ptr<ResourceStream>(resources.LoadFile("f"));
}

TEST_F(Facade, MissTriesTheSchemeVariantOnce) {
  struct Case {
    const char* path;
    int scheme;
    std::vector<std::string> queries;
  };
  // The scheme number picks the letter, 0 for a up to 4 for e. "@" and the letter go before the
  // last dot of the whole path, even one in a directory name, or at the end if there is no dot.
  // The path is put in lower case first, and a name that already has a suffix gets a second one.
  const Case cases[] = {
      {"Texture/Bg.PNG", 1, {"texture/bg.png", "texture/bg@b.png"}},
      {"script/main", 0, {"script/main", "script/main@a"}},
      {"ui.old/icon", 2, {"ui.old/icon", "ui@c.old/icon"}},
      {"a/b@d.png", 3, {"a/b@d.png", "a/b@d@d.png"}},
      {"x.tar.gz", 4, {"x.tar.gz", "x.tar@e.gz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    install({});
    ResourcesManager::SetScheme(c.scheme);
    EXPECT_EQ(ResourcesManager::LoadFile(c.path), nullptr);
    EXPECT_EQ(queries(), c.queries);
  }
}

TEST_F(Facade, FirstHitIsReturnedWithoutRetryAndVariantHitIsReturned) {
  install({"ui/a.png", "ui/b@b.png"});
  ResourcesManager::SetScheme(1);
  ResourceStream* a = ResourcesManager::LoadFile("UI/A.png");
  ASSERT_NE(a, nullptr);
  delete a;
  EXPECT_EQ(queries(), std::vector<std::string>({"ui/a.png"}));
  ResourceStream* b = ResourcesManager::LoadFile("ui/b.png");
  ASSERT_NE(b, nullptr);
  // The content names its own path: 3 + 10 + 4 = 17 bytes prove the variant, where the plain path
  // would give 15.
  EXPECT_EQ(b->getSize(), std::strlen("<a>ui/b@b.png</a>"));
  delete b;
}

TEST_F(Facade, UnsetSchemeReportsAndDoesNotRetry) {
  install({});
  ResourcesManager::SetScheme(ResourceScheme_Unset);
  // Shown boxes pile up over the tests, so the new ones are found by counting from here.
  const size_t boxes = eng::shownMessageBoxes().size();
  EXPECT_EQ(ResourcesManager::LoadFile("a.png"), nullptr);
  // LoadFile's report and _LoadFile's; no variant query since the scheme names no letter.
  ASSERT_EQ(eng::shownMessageBoxes().size(), boxes + 2);
  EXPECT_NE(eng::shownMessageBoxes()[boxes].text.find("function:LoadFile line:36"), std::string::npos);
  EXPECT_NE(eng::shownMessageBoxes()[boxes + 1].text.find("function:_LoadFile line:81"), std::string::npos);
  EXPECT_EQ(queries(), std::vector<std::string>({"a.png"}));
}

TEST_F(Facade, NoBackEndReportsAndLogs) {
  zortest::MemoryResources::uninstall();
  ResourcesManager::SetScheme(0);
  const size_t boxes = eng::shownMessageBoxes().size();
  EXPECT_EQ(ResourcesManager::LoadFile("a.png"), nullptr);
  ASSERT_EQ(eng::shownMessageBoxes().size(), boxes + 1);
  EXPECT_NE(eng::shownMessageBoxes().back().text.find("function:LoadFile line:34"), std::string::npos);
  EXPECT_EQ(ResourcesManager::_LoadFile("b.png"), nullptr);
  const std::vector<androidhost::LogLine> lines = androidhost::recentLogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().text.find("ResourcesManager [android_LoadFile] lpstrFile<b.png> g_pResMgr = mull"), std::string::npos);
}

TEST_F(Facade, ReplacingTheBackEndDeletesTheOldOne) {
  ResourcesManager::SetResourcesManager(new CountedBackEnd);
  EXPECT_EQ(CountedBackEnd::alive, 1);
  // The facade owns what it is given: without the delete on replacing, the count below would be 2.
  ResourcesManager::SetResourcesManager(new CountedBackEnd);
  EXPECT_EQ(CountedBackEnd::alive, 1);
  ResourcesManager::SetResourcesManager(nullptr);
  EXPECT_EQ(CountedBackEnd::alive, 0);
}

TEST_F(Facade, LoadXmlParsesOrLeavesTheDocument) {
  install({"conf/a.xml"});
  tinyxml2::XMLDocument doc;
  ASSERT_TRUE(ResourcesManager::loadXml("conf/a.xml", doc));
  ASSERT_NE(doc.FirstChildElement("a"), nullptr);
  EXPECT_STREQ(doc.FirstChildElement("a")->GetText(), "conf/a.xml");
  tinyxml2::XMLDocument untouched;
  // Parsing clears a document first, so the surviving element shows that a missing file never gets
  // as far as the parser.
  untouched.Parse("<keep/>");
  EXPECT_FALSE(ResourcesManager::loadXml("conf/missing.xml", untouched));
  EXPECT_NE(untouched.FirstChildElement("keep"), nullptr);
}

TEST_F(Facade, LoadJsonParsesTheWholeContent) {
  install({});
  resources->files["ui/a.json"] = "// screen\n{\"w\": 3, \"name\": \"main\"}";
  resources->files["ui/bad.json"] = "{\"w\": ";
  JsonDictionary dict;
  ASSERT_TRUE(ResourcesManager::loadJSON("ui/a.json", dict));
  EXPECT_EQ(dict["w"].asInt(), 3);
  EXPECT_EQ(dict["name"].asString(), "main");
  EXPECT_FALSE(ResourcesManager::loadJSON("ui/bad.json", dict));
  // The values of the first file are gone too: a failed parse leaves a null dictionary.
  EXPECT_TRUE(dict.isNull());
  EXPECT_FALSE(ResourcesManager::loadJSON("ui/none.json", dict));
}

TEST(StreamRules, SeekTable) {
  struct Case {
    const char* name;
    unsigned start;
    int offset, origin;
    bool ok;
    unsigned position;
  };
  // Origin 0 counts from the start, 1 from the position and 2 back from the end, so offset 5 gives
  // 100 - 5 = 95. Positions 0 to 100 are reachable, but a relative seek must end below 100, even
  // with offset 0. A refused seek leaves the position alone. In the last row 90 + 0x7FFFFFFF
  // exceeds a signed 32-bit number and must not come out as a valid position.
  const Case cases[] = {
      {"end", 10, 0, 2, true, 100},
      {"relative onto the end", 100, 0, 1, false, 100},
      {"from the end subtracts", 0, 5, 2, true, 95},
      {"before the start", 0, -1, 1, false, 0},
      {"relative back", 50, -20, 1, true, 30},
      {"past the end from the end", 10, -1, 2, false, 10},
      {"beyond the size from the end", 10, 101, 2, false, 10},
      {"absolute", 10, 40, 0, true, 40},
      {"absolute negative", 10, -4, 0, false, 10},
      {"absolute past the end", 10, 101, 0, false, 10},
      {"unknown origin", 10, 0, 3, false, 10},
      {"relative does not wrap", 90, 0x7FFFFFFF, 1, false, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ResourceStream> s = hundredBytes();
    ASSERT_TRUE(s->seek(static_cast<int>(c.start), 0));
    EXPECT_EQ(s->seek(c.offset, c.origin), c.ok);
    EXPECT_EQ(s->GetPosition(), c.position);
  }
}

TEST(StreamRules, ReadsAreAllOrNothing) {
  std::unique_ptr<ResourceStream> s = hundredBytes();
  char buffer[16];
  ASSERT_TRUE(s->seek(95, 0));
  EXPECT_EQ(s->read(buffer, 10), 0u);
  EXPECT_EQ(s->GetPosition(), 95u);
  EXPECT_EQ(s->read(buffer, 0), 0u);
  EXPECT_EQ(s->read(buffer, 5), 5u);
  EXPECT_EQ(s->GetPosition(), 100u);
  // A count that would wrap 32 bits is refused, not read.
  ASSERT_TRUE(s->seek(10, 0));
  // In 32 bits 10 + 0xFFFFFFF8 comes to 2, which would pass a plain comparison with the size 100.
  EXPECT_EQ(s->read(buffer, 0xFFFFFFF8u), 0u);
}

}  // namespace
