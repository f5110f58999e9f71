// The main job's own scenario: scripts/road.sh runs the whole client under the Java host against
// the loopback update and account servers. The main script the update downloaded runs from the
// overlay, the update screen reports each step, and the screenshots show both screens.
#include <gtest/gtest.h>
#include <algorithm>
#include "fixtures/Command.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/TempDir.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

TEST(StartUpRoad, UpdateEntryAndMainScriptEndToEnd) {
  zortest::TempDir out;
  const zortest::CommandResult run = zortest::runCommand("ZOR_ROAD_FRAMES=180 bash '" + std::string(ZOR_SOURCE_ROOT) +
                                                         "/scripts/road.sh' '" + ZOR_BINARY_ROOT + "' '" + out.path() +
                                                         "' 2>&1");
  const std::string log = zortest::readFile(out.file("Log.ute"));
  ASSERT_EQ(run.status, 0) << run.out << log;

  // The downloaded main script ran (the bundle's own one writes no marker) and logged in.
  const std::string marker = zortest::readFile(out.file("road.marker"));
  EXPECT_NE(marker.find("GameMain.lua from the update\n"), std::string::npos) << marker;
  EXPECT_NE(marker.find("account server connect 0\n"), std::string::npos) << marker;
  EXPECT_NE(marker.find("account server answered"), std::string::npos) << marker;

  // The update screen's status lines, in order.
  size_t at = 0;
  for (const char* line : {"update screen: 开始检查游戏资源索引", "update screen: 游戏更新中...",
                           "update screen: 游戏资源更新完成，进入游戏中"}) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  // What was asked of the servers: the version file, the index, the one changed file.
  const std::string requests = zortest::readFile(out.file("requests.log"));
  EXPECT_EQ(requests.find("GET /version.ver 200\nGET /RES.idx 200\nGET /Update/"), 0u) << requests;
  EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 3) << requests;

  int w = 0, h = 0;
  std::vector<uint8_t> game = zortest::decodePngDirect(out.file("game-screen.png"), &w, &h);
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // The background at a corner, the panel's left part beside its label (design 1136 x 640
  // stretched: the design point (300, 410) is the pixel (338, 259) from the top).
  const Rgb corner = pixel(game, w, 5, h - 5), panel = pixel(game, w, 338, 259);
  EXPECT_NEAR(corner.r, 24, 2);
  EXPECT_NEAR(corner.g, 40, 2);
  EXPECT_NEAR(corner.b, 72, 2);
  EXPECT_NEAR(panel.r, 200, 2);
  EXPECT_NEAR(panel.g, 160, 2);
  EXPECT_NEAR(panel.b, 60, 2);

  std::vector<uint8_t> update = zortest::decodePngDirect(out.file("update-screen.png"), &w, &h);
  ASSERT_EQ(w, 1280);
  // The status line is drawn below the centre: some lit pixel in its band, black elsewhere.
  bool lit = false;
  for (int y = h / 2 + 80; y < h / 2 + 150 && !lit; ++y)
    for (int x = w / 4; x < 3 * w / 4 && !lit; ++x) lit = pixel(update, w, x, y).r > 100;
  EXPECT_TRUE(lit);
  EXPECT_EQ(pixel(update, w, 5, 5).r, 0);
}

}  // namespace
