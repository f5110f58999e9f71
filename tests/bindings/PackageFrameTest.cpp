// The configure-time choice of binding packages: a package is left out while it or its headers
// are missing, and a class is never kept while its script base is left out or comes later.
#include <gtest/gtest.h>
#include <string>
#include "fixtures/Command.h"
#include "fixtures/TempDir.h"

namespace {

// CMake wraps its messages; the words are what counts.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const bool space = ch == ' ' || ch == '\n';
    if (!space) out += ch;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}

class PackageFrame : public ::testing::Test {
protected:
  void SetUp() override { zortest::writeFile(dir.file("present.h"), ""); }

  void package(const std::string& name, const std::string& text) { zortest::writeFile(dir.file(name), text); }

  // Runs the step on a master naming the slots in order; the filtered master or the error.
  zortest::CommandResult filter(const std::string& slots) {
    zortest::writeFile(dir.file("Master.pkg"), "$#include \"present.h\"\n" + slots);
    return zortest::runCommand(std::string(ZOR_CMAKE_COMMAND) + " -DMASTER=" + dir.file("Master.pkg") +
                               " -DSOURCE_ROOT=" + dir.path() + " -DOUT=" + dir.file("out.txt") + " -P " +
                               ZOR_SOURCE_ROOT + "/cmake/BindingPackages.cmake 2>&1 && cat " +
                               dir.file("out.txt"));
  }

  zortest::TempDir dir;
};

TEST_F(PackageFrame, MissingPackagesAndHeadersAreLeftOutInOrder) {
  package("Base.pkg", "$#include \"present.h\"\nnamespace eng {\nclass Object {};\nclass Node : public Object {};\n}\n");
  package("Derived.pkg", "$#include \"present.h\"\nclass Button : public eng::Node {};\n");
  package("Later.pkg", "$#include \"absent.h\"\nclass Later : public eng::Object {};\n");
  const auto r = filter("$pfile \"Base.pkg\"\n$pfile \"Missing.pkg\"\n$pfile \"Derived.pkg\"\n$pfile \"Later.pkg\"\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "$#include \"present.h\"\n$pfile \"" + dir.file("Base.pkg") +
                       "\"\n// not yet in the tree: Missing.pkg\n$pfile \"" + dir.file("Derived.pkg") +
                       "\"\n// not yet in the tree: Later.pkg\n");
}

TEST_F(PackageFrame, AClassWithoutItsScriptBaseStopsTheStep) {
  const struct {
    const char* name;
    const char* slots;
    const char* error;
  } cases[] = {
      {"base left out", "$pfile \"Base.pkg\"\n$pfile \"Derived.pkg\"\n",
       "Button of Derived.pkg cannot be registered: the package of its base Control (Base.pkg) is left out"},
      {"base later", "$pfile \"Derived.pkg\"\n",
       "Button of Derived.pkg cannot be registered: its base Control is declared in no earlier package"},
      {"package without a slot", "$pfile \"Base.pkg\"\n", "Derived.pkg has no slot"},
  };
  package("Base.pkg", "$#include \"absent.h\"\nclass Control {};\n");
  package("Derived.pkg", "$#include \"present.h\"\nclass Button : public Control {};\n");
  for (const auto& c : cases) {
    const auto r = filter(c.slots);
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(oneLine(r.out).find(c.error), std::string::npos) << c.name << ": " << r.out;
  }
}

}  // namespace
