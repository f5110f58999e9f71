// A large map background made of a grid of tile images: "maptile.xml" in the tile directory
// gives the map's size, the grid steps and counts and the images' extension; every tile is
// loaded through the texture cache and placed as a sprite, row 0 at the top.
//
// The description comes from the bundle or a download: sizes are read as 64-bit values and
// refused when negative or beyond an int, the number of tiles is capped, and a tile path that
// does not fit the path buffer is refused instead of cut.
#pragma once
#include <string>
#include "engine/Node.h"

class CMapTile : public eng::Node {
public:
  static constexpr long long kMaxTiles = 4096;

  // Pending release, or null when Init fails.
  static CMapTile* create(const char* directory);
  bool Init(const char* directory);

  const std::string& getDirectory() const { return m_directory; }
  const std::string& getSuffix() const { return m_suffix; }
  int getRows() const { return m_rows; }
  int getColumns() const { return m_columns; }

private:
  std::string m_directory;
  std::string m_suffix;
  int m_rows = 0;
  int m_columns = 0;
};
