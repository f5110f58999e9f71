// Rules the generated package must keep for every binding, read from the generated code itself,
// so that bindings added later are held to them too: a handler id made for a function argument
// is given back when the object check fails and when the member makes nothing (a null or false
// result), and no result is pushed as a pointer into a native object's value.
#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include <vector>
#include "fixtures/TempDir.h"

namespace {

struct Binding {
  std::string name;
  std::vector<std::string> lines;
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The word after the prefix (letters, digits, '_' and ':'), or "".
std::string wordAfter(const std::string& line, const std::string& prefix) {
  size_t at = line.find(prefix);
  if (at == std::string::npos) return "";
  at += prefix.size();
  size_t end = at;
  while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
  return line.substr(at, end - at);
}

std::vector<Binding> generatedBindings() {
  const std::string text = zortest::readFile(std::string(ZOR_BINARY_ROOT) + "/generated/bindings/GameScript.cpp");
  std::vector<Binding> out;
  size_t pos = 0;
  Binding* current = nullptr;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if ((startsWith(line, "static int tolua_") || startsWith(line, "[[maybe_unused]] static int tolua_")) &&
        line.find("(lua_State* tolua_S)") != std::string::npos) {
      out.push_back(Binding{"tolua_" + wordAfter(line, "static int tolua_"), {}});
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

// A result that can say "nothing": a pointer or a bool.
bool pointerOrBoolResult(const std::string& line) {
  const size_t at = line.find(" tolua_ret = ");
  if (at == std::string::npos || at == 0) return false;
  const size_t start = line.find_first_not_of(' ');
  const std::string type = line.substr(start, at - start);
  return type == "bool" || type.back() == '*';
}

TEST(GeneratedBindings, HandlerIdsGoBackWhenNothingTakesThem) {
  int withHandlers = 0;
  for (const Binding& b : generatedBindings()) {
    std::vector<std::string> ids;
    for (size_t i = 0; i < b.lines.size(); ++i) {
      const std::string& line = b.lines[i];
      if (line.find("tolua_tofunction(") != std::string::npos) ids.push_back(wordAfter(line, "LUA_FUNCTION "));
      if (ids.empty()) continue;
      const bool selfCheck = line.find("if (!self)") != std::string::npos;
      const bool result = pointerOrBoolResult(line);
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
