// Tile descriptions: the grid laid out from "maptile.xml", hostile descriptions refused, and a
// tiled map drawn and read back.
#include <gtest/gtest.h>
#include "GameSource/Map/MapTile.h"
#include "engine/Sprite.h"
#include "GameSource/Map/MapFixture.h"

using namespace maptest;

namespace {

class MapTileTest : public MapTest {};

TEST_F(MapTileTest, LoadsTheGridRowByRowAndPlacesTopEdgesOnTheGrid) {
  // 2 rows x 3 columns of 100 x 80 steps; the last column is narrower, the last row shorter,
  // tile 0_1 taller than its row.
  description("maps/a", "w=\"290\" h=\"150\" iw=\"100\" ih=\"80\" hcount=\"3\" vcount=\"2\" suffix=\"png\"");
  // The expected x is column * 100, and y is 150 - row * 80 - the tile's own height. Tile 0_0 sits
  // at 150 - 80 = 70, the taller 0_1 at 150 - 100 = 50, and row 1 at 150 - 80 - 70 = 0. A tile
  // taller than its step therefore reaches down into the row below.
  struct Tile {
    const char* name;
    int w, h;
    float x, y;
  } tiles[] = {
      {"0_0", 100, 80, 0, 70},   {"0_1", 100, 100, 100, 50}, {"0_2", 90, 80, 200, 70},
      {"1_0", 100, 70, 0, 0},    {"1_1", 100, 70, 100, 0},   {"1_2", 90, 70, 200, 0},
  };
  for (const Tile& t : tiles) resources->files[std::string("maps/a/") + t.name + ".png"] = solidPng(t.w, t.h, {9, 9, 9});

  // The directory is given with a backslash, yet the files are found and asked for with forward
  // slashes.
  CMapTile* map = CMapTile::create("maps\\a");
  ASSERT_NE(map, nullptr);
  // The names are row first, then column, and the images are asked for in that order.
  EXPECT_EQ(tilesAsked(), (std::vector<std::string>{"maps/a/0_0.png", "maps/a/0_1.png", "maps/a/0_2.png",
                                                    "maps/a/1_0.png", "maps/a/1_1.png", "maps/a/1_2.png"}));
  EXPECT_EQ(map->getContentSize(), eng::Size(290, 150));  // not hcount x iw by vcount x ih
  EXPECT_EQ(map->getAnchorPoint(), eng::Point(0, 0));
  EXPECT_FALSE(map->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(map->getRows(), 2);
  EXPECT_EQ(map->getColumns(), 3);
  EXPECT_EQ(map->getSuffix(), "png");
  ASSERT_EQ(map->getChildrenCount(), 6u);
  // Children stand in loading order, so the index into them matches the table above.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(tiles[i].name);
    eng::Node* sprite = map->getChildren()[i];
    EXPECT_EQ(sprite->getPosition(), eng::Point(tiles[i].x, tiles[i].y));
    EXPECT_EQ(sprite->getContentSize(), eng::Size(float(tiles[i].w), float(tiles[i].h)));
    EXPECT_EQ(sprite->getAnchorPoint(), eng::Point(0, 0));
  }
}

TEST_F(MapTileTest, EmptyGridsStillSucceed) {
  // A zero count, a negative count and no counts at all each give a map without tiles that still
  // has the size it describes.
  for (const char* counts : {"hcount=\"0\" vcount=\"4\"", "hcount=\"3\" vcount=\"-2\"", ""}) {
    SCOPED_TRACE(counts);
    description("m", std::string("w=\"50\" h=\"60\" suffix=\"png\" ") + counts);
    CMapTile* map = CMapTile::create("m");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 0u);
    EXPECT_EQ(map->getContentSize(), eng::Size(50, 60));
  }
  // The list of requests covers all three runs, so none of them may have asked for an image.
  EXPECT_TRUE(tilesAsked().empty());
}

TEST_F(MapTileTest, RefusesBrokenAndHostileDescriptions) {
  // The one tile of a 1 x 1 grid does exist, so a refusal below comes from the fault the case
  // names and not from a missing image.
  resources->files["m/0_0.png"] = solidPng(4, 4, {1, 2, 3});
  const std::string grid = "iw=\"4\" ih=\"4\" hcount=\"1\" vcount=\"1\" ";
  // Several cases turn on their numbers. 65 x 64 is 4160 tiles. The two huge counts multiplied in
  // 32 bits would wrap round to 1 and look like a map of one tile. Two columns need 0_1.png, which
  // is not served. The 250-letter suffix makes a tile path of 256 characters.
  struct Case {
    const char* name;
    std::string file;  // empty: no description at all
  } cases[] = {
      {"no description", ""},
      {"not xml", "<Data w=\"4\""},
      {"no Data element", "<Other w=\"4\" h=\"4\" suffix=\"png\"/>"},
      {"no suffix", "<Data w=\"4\" h=\"4\" " + grid + "/>"},
      {"negative width", "<Data w=\"-4\" h=\"4\" " + grid + "suffix=\"png\"/>"},
      {"negative height", "<Data w=\"4\" h=\"-1\" " + grid + "suffix=\"png\"/>"},
      {"negative step", "<Data w=\"4\" h=\"4\" iw=\"-4\" ih=\"4\" hcount=\"1\" vcount=\"1\" suffix=\"png\"/>"},
      {"width beyond an int", "<Data w=\"99999999999\" h=\"4\" " + grid + "suffix=\"png\"/>"},
      {"too many tiles", "<Data w=\"4\" h=\"4\" iw=\"4\" ih=\"4\" hcount=\"65\" vcount=\"64\" suffix=\"png\"/>"},
      {"huge counts", "<Data w=\"4\" h=\"4\" iw=\"4\" ih=\"4\" hcount=\"2147483647\" vcount=\"2147483647\" suffix=\"png\"/>"},
      {"missing tile image", "<Data w=\"4\" h=\"4\" iw=\"4\" ih=\"4\" hcount=\"2\" vcount=\"1\" suffix=\"png\"/>"},
      {"tile path too long", "<Data w=\"4\" h=\"4\" " + grid + "suffix=\"" + std::string(250, 'p') + "\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The description of the case before is removed first, so that the case without one really
    // finds none.
    resources->files.erase("m/maptile.xml");
    if (!c.file.empty()) resources->files["m/maptile.xml"] = c.file;
    EXPECT_EQ(CMapTile::create("m"), nullptr);
  }
  EXPECT_EQ(CMapTile::create(nullptr), nullptr);
}

TEST_F(MapTileTest, NonNumbersReadAsZero) {
  resources->files["m/0_0.png"] = solidPng(4, 4, {1, 2, 3});
  // The width and the column step are not numbers, yet the map loads with a width of 0 instead of
  // being refused.
  description("m", "w=\"abc\" h=\"12\" iw=\"\" ih=\"4\" hcount=\"1\" vcount=\"1\" suffix=\"png\"");
  CMapTile* map = CMapTile::create("m");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getContentSize(), eng::Size(0, 12));
  // The height is still used: 12 - 0 * 4 - 4 = 8.
  EXPECT_EQ(map->getChildren()[0]->getPosition(), eng::Point(0, 8));
}

TEST_F(MapTileTest, DrawsTheTilesWhereTheGridPutsThem) {
  description("t", "w=\"200\" h=\"100\" iw=\"100\" ih=\"50\" hcount=\"2\" vcount=\"2\" suffix=\"png\"");
  resources->files["t/0_0.png"] = solidPng(100, 50, {255, 0, 0});
  resources->files["t/0_1.png"] = solidPng(100, 50, {0, 255, 0});
  resources->files["t/1_0.png"] = solidPng(100, 50, {255, 255, 0});
  resources->files["t/1_1.png"] = solidPng(60, 30, {255, 255, 255});  // a smaller corner tile
  CMapTile* map = CMapTile::create("t");
  ASSERT_NE(map, nullptr);
  // Moves the map off the corner, so the pixels below also show that the tiles follow its
  // position. It covers x from 10 to 210 and y from 20 to 120, with row 0 above y = 70 and row 1
  // beneath it.
  map->setPosition(10, 20);
  scene->addChild(map);
  enginetest::Frame f = render();
  EXPECT_PIXEL(f, 60, 95, 255, 0, 0);      // row 0 is the top row
  EXPECT_PIXEL(f, 160, 95, 0, 255, 0);
  EXPECT_PIXEL(f, 60, 45, 255, 255, 0);
  // The corner tile is 60 x 30 in a 100 x 50 cell. Its bottom is at 100 - 50 - 30 = 20 in the map,
  // so it covers y from 40 to 70 on screen: 55 is inside it and 30 is below.
  EXPECT_PIXEL(f, 130, 55, 255, 255, 255);  // hangs from its row's top edge
  EXPECT_PIXEL(f, 130, 30, 0, 0, 255);      // and leaves the clear colour below it
  // This point lies left of the map's edge at x = 10, so it shows the clear colour.
  EXPECT_PIXEL(f, 5, 60, 0, 0, 255);
}

}  // namespace
