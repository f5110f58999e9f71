// Rules the generated package must keep for every binding, read from the generated code itself,
// so that bindings added later are held to them too: a handler id made for a function argument
// is given back when the object check fails and when the member makes nothing (a null or false
// result), and no result is pushed as a pointer into a native object's value.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include "fixtures/TempDir.h"

namespace {

struct Binding {
  std::string name;
  std::vector<std::string> lines;
};

std::vector<Binding> generatedBindings() {
  const std::string text = zortest::readFile(std::string(ZOR_BINARY_ROOT) + "/generated/bindings/GameScript.cpp");
  std::vector<Binding> out;
  static const std::regex start(R"(^(\[\[maybe_unused\]\] )?static int (tolua_\w+)\(lua_State\* tolua_S\)$)");
  size_t pos = 0;
  Binding* current = nullptr;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    std::smatch m;
    if (std::regex_match(line, m, start)) {
      out.push_back(Binding{m[2], {}});
      current = &out.back();
    } else if (current && line == "}") {
      current = nullptr;
    } else if (current) {
      current->lines.push_back(line);
    }
    pos = end + 1;
  }
  return out;
}

TEST(GeneratedBindings, HandlerIdsGoBackWhenNothingTakesThem) {
  static const std::regex handler(R"(LUA_FUNCTION (\w+) = .*tolua_tofunction\()");
  static const std::regex madeNothingCan(R"(^\s*(bool|[\w:]+\*) tolua_ret = )");
  int withHandlers = 0;
  for (const Binding& b : generatedBindings()) {
    std::vector<std::string> ids;
    for (size_t i = 0; i < b.lines.size(); ++i) {
      const std::string& line = b.lines[i];
      std::smatch m;
      if (std::regex_search(line, m, handler)) ids.push_back(m[1]);
      if (ids.empty()) continue;
      const bool selfCheck = line.find("if (!self)") != std::string::npos;
      const bool result = std::regex_search(line, madeNothingCan);
      const std::string& check = selfCheck ? line : (i + 1 < b.lines.size() ? b.lines[i + 1] : line);
      if (!selfCheck && !result) continue;
      for (const std::string& id : ids) {
        EXPECT_NE(check.find("zor_dropfunction(tolua_S," + id + ")"), std::string::npos)
            << b.name << (selfCheck ? ": self check" : ": null or false result") << "\n  " << check;
      }
    }
    withHandlers += !ids.empty();
  }
  EXPECT_GT(withHandlers, 5);  // the node, layer, menu item, scheduler, logic handler and action bindings
}

TEST(GeneratedBindings, NoResultPointsIntoANativeValue) {
  for (const Binding& b : generatedBindings()) {
    for (const std::string& line : b.lines) {
      EXPECT_EQ(line.find("pushusertype(tolua_S,(void*)&"), std::string::npos) << b.name << ": " << line;
    }
  }
}

}  // namespace
