// The main job's own scenario: scripts/road.sh runs the whole client under the Java host against
// the loopback update, account and game servers. The main script the update downloaded runs from
// the overlay, shows the first game screen from its description, logs in with the demo account
// and enters the game server; the screenshots show the update screen, the screen as built and
// the screen with the role. The run's pictures stay in <build>/StartUpRoad for a person to look
// at when a probe fails.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include "fixtures/Command.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/TempDir.h"

namespace {

struct Rgb {
  int r, g, b;
};

// A screenshot probed in the screens' design coordinates (1136 x 640, origin bottom-left),
// which the host's 1280 x 720 surface stretches.
class Shot {
public:
  explicit Shot(const std::string& file) : m_file(file) { m_rgba = zortest::decodePngDirect(file, &m_w, &m_h); }
  bool loaded() const { return m_w == 1280 && m_h == 720; }
  Rgb at(double x, double y) const {
    const int px = std::clamp(static_cast<int>(x * m_w / 1136), 0, m_w - 1);
    const int py = std::clamp(m_h - 1 - static_cast<int>(y * m_h / 640), 0, m_h - 1);
    const size_t i = (static_cast<size_t>(py) * m_w + px) * 4;
    return {m_rgba[i], m_rgba[i + 1], m_rgba[i + 2]};
  }
  // Whether some pixel of the design rectangle satisfies `test`.
  bool any(double x, double y, double w, double h, const std::function<bool(Rgb)>& test) const {
    for (double yy = y; yy < y + h; yy += 0.5)
      for (double xx = x; xx < x + w; xx += 0.5)
        if (test(at(xx, yy))) return true;
    return false;
  }
  const std::string& file() const { return m_file; }

private:
  std::string m_file;
  std::vector<uint8_t> m_rgba;
  int m_w = 0, m_h = 0;
};

struct Probe {
  const char* what;
  double x, y;
  Rgb expected;
};

void expectProbes(const Shot& shot, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    const Rgb got = shot.at(p.x, p.y);
    EXPECT_TRUE(std::abs(got.r - p.expected.r) <= 8 && std::abs(got.g - p.expected.g) <= 8 &&
                std::abs(got.b - p.expected.b) <= 8)
        << p.what << " at (" << p.x << ", " << p.y << ") in " << shot.file() << ": " << got.r << ", " << got.g
        << ", " << got.b;
  }
}

// The role's name and level are drawn in the markup colour FFE890.
bool roleColour(Rgb c) { return c.r > 230 && c.g > 205 && c.g < 250 && c.b > 100 && c.b < 180; }

TEST(StartUpRoad, UpdateLoginGameServerAndRoleEndToEnd) {
  const std::string out = std::string(ZOR_BINARY_ROOT) + "/StartUpRoad/";
  std::filesystem::remove_all(out);  // nothing of an earlier run may pass for this one's
  const zortest::CommandResult run = zortest::runCommand("bash '" + std::string(ZOR_SOURCE_ROOT) + "/scripts/road.sh' '" +
                                                         ZOR_BINARY_ROOT + "' '" + out + "' 2>&1");
  const std::string log = zortest::readFile(out + "Log.ute");
  ASSERT_EQ(run.status, 0) << run.out << log;

  // The downloaded main script ran (the bundle's own one writes no marker) and took each step.
  const std::string marker = zortest::readFile(out + "road.marker");
  size_t at = 0;
  for (const char* step : {"GameMain.lua from the update\n", "screen Main\n", "account server connect 0\n",
                           "logon proof 0\n", "servers 3\n", "role on server 2: Herodemo01\n", "game server login 2\n",
                           "game server 127.0.0.1:", "game server check 1\n", "role login 0\n",
                           "role 林远 level 27\n"}) {
    const size_t found = marker.find(step, at);
    EXPECT_NE(found, std::string::npos) << step << "\n" << marker;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(run.out.find("login:           succeeded as demo01"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("role shown:      林远, level 27"), std::string::npos) << run.out;

  // The update screen's status lines, in order: the update held at its half (49 % for a file of
  // odd size), then finished.
  at = 0;
  for (const char* line : {"update screen: 开始检查游戏资源索引", "update screen: 游戏更新中...",
                           "update screen: 游戏资源更新中", "update screen: 游戏资源更新完成，进入游戏中"}) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  const std::string progress = "当前进度:";
  bool held = false;
  for (size_t p = log.find(progress); p != std::string::npos && !held; p = log.find(progress, p + 1)) {
    const int percent = std::atoi(log.c_str() + p + progress.size());
    held = percent == 49 || percent == 50;
  }
  EXPECT_TRUE(held) << log;
  // What was asked of the update server: the version file, the index, the one changed file.
  const std::string requests = zortest::readFile(out + "requests.log");
  EXPECT_EQ(requests.find("GET /version.ver 200\nGET /RES.idx 200\nGET /Update/"), 0u) << requests;
  EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 3) << requests;

  // The update screen: the logo above the centre, the bar below it filled to its half (the
  // bar's filling on the left, its background on the right, its frame's border) with the light
  // riding near the filling's edge, the status line between them.
  const Shot update(out + "update-screen.png");
  ASSERT_TRUE(update.loaded());
  expectProbes(update, {{"logo's diamond", 568, 370, {240, 200, 90}},
                        {"logo's plate", 348, 370, {140, 30, 30}},
                        {"bar's filling", 436, 170, {105, 200, 83}},
                        {"bar's background", 700, 170, {30, 34, 48}},
                        {"bar's border", 297, 170, {150, 150, 170}},
                        {"beside the bar", 200, 170, {0, 0, 0}}});
  EXPECT_TRUE(update.any(566, 162, 16, 16, [](Rgb c) { return c.r > 150 && c.b > 110; })) << "the light";
  EXPECT_TRUE(update.any(300, 210, 536, 20, [](Rgb c) { return c.r > 150 && c.g > 150; })) << "the status line";

  // The first game screen as its description builds it, before the login: the background
  // picture, the panel with its border, the list's background, the button, and the title's
  // markup colour; no role yet.
  const Shot game(out + "game-screen.png");
  ASSERT_TRUE(game.loaded());
  expectProbes(game, {{"background at the top", 4, 636, {24, 40, 72}},
                      {"panel", 600, 260, {200, 160, 60}},
                      {"panel's border", 80, 330, {120, 80, 30}},
                      {"server list's background", 1000, 200, {16, 24, 44}},
                      {"button", 445, 80, {170, 40, 40}}});
  EXPECT_TRUE(game.any(570, 550, 200, 40, [](Rgb c) { return c.r > 230 && c.g > 180 && c.g < 225 && c.b < 110; }))
      << "the title's coloured part";
  EXPECT_FALSE(game.any(190, 360, 200, 60, roleColour)) << "a role before the login";

  // After the role arrived: its name and level in the panel, the servers in the list.
  const Shot role(out + "role-screen.png");
  ASSERT_TRUE(role.loaded());
  expectProbes(role, {{"panel", 600, 260, {200, 160, 60}}});
  EXPECT_TRUE(role.any(190, 360, 200, 30, roleColour)) << "the role's name";
  EXPECT_TRUE(role.any(190, 300, 120, 30, roleColour)) << "the role's level";
  EXPECT_TRUE(role.any(750, 440, 250, 50, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }))
      << "the first server in the list";
}

}  // namespace
