/*
 * Loads a tiled map background from its XML description. Init reads and checks the numbers first,
 * then loads each tile's texture and adds it as a sprite, and sets the node's own size and anchor
 * last. One tile that fails to load fails the whole map; create then releases the partly filled
 * node, so its callers get a complete map or null.
 */
#include "GameSource/Map/MapTile.h"
#include <tinyxml2.h>
#include <climits>
#include <cstdint>
#include <utility>
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/FileSystem.h"
#include "support/Log.h"
#include "support/StringHelper_.h"

namespace {

constexpr size_t kPathSize = 255;

// Missing or not a number reads as 0; false for a number beyond an int.
bool readInt(const tinyxml2::XMLElement* e, const char* name, int64_t* out) {
  int64_t value = 0;
  if (e->QueryInt64Attribute(name, &value) != tinyxml2::XML_SUCCESS) value = 0;
  *out = value;
  return value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

CMapTile* CMapTile::create(const char* directory) {
  CMapTile* tile = new CMapTile;
  if (!tile->Init(directory)) {
    tile->release();
    return nullptr;
  }
  return eng::autoreleased(tile);
}

bool CMapTile::Init(const char* directory) {
  if (!directory) return false;
  FilePathEntry path(std::string(directory) + "/maptile.xml");
  tinyxml2::XMLDocument document;
  if (!ResourcesManager::loadXml(path.getPath(), document)) return false;
  const tinyxml2::XMLElement* data = document.FirstChildElement("Data");
  if (!data) return false;

  int64_t w = 0, h = 0, iw = 0, ih = 0, hcount = 0, vcount = 0;
  bool inRange = true;
  // readInt stands to the left of && so that it still runs, and fills its value, after an earlier
  // field was out of range.
  for (auto field : {std::make_pair("w", &w), std::make_pair("h", &h), std::make_pair("iw", &iw),
                     std::make_pair("ih", &ih), std::make_pair("hcount", &hcount), std::make_pair("vcount", &vcount)})
    inRange = readInt(data, field.first, field.second) && inRange;
  const char* suffix = data->Attribute("suffix");
  if (!suffix) {
    Dov::XLogError("map tile %s: no suffix", path.getPath());
    return false;
  }
  if (!inRange || w < 0 || h < 0 || iw < 0 || ih < 0) {
    Dov::XLogError("map tile %s: sizes out of range", path.getPath());
    return false;
  }
  // Negative counts are treated as zero, which gives a map without tiles rather than a refusal.
  int64_t rows = vcount > 0 ? vcount : 0, columns = hcount > 0 ? hcount : 0;
  // The product cannot overflow: both factors fit an int, so it stays below 2^62.
  if (rows * columns > kMaxTiles) {
    Dov::XLogError("map tile %s: %lld tiles, more than %lld", path.getPath(),
                   static_cast<long long>(rows * columns), kMaxTiles);
    return false;
  }
  m_directory = directory;
  m_suffix = suffix;
  m_rows = static_cast<int>(vcount);
  m_columns = static_cast<int>(hcount);

  eng::TextureCache* cache = eng::TextureCache::shared();
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < columns; ++c) {
      char buffer[kPathSize];
      int length = StringHelper::Sprintf(buffer, sizeof buffer, "%s/%d_%d.%s", directory, static_cast<int>(r),
                                         static_cast<int>(c), suffix);
      // A reported length of 253 passes and 254 is refused, so a path that may have been cut never
      // reaches the texture cache.
      if (length < 0 || static_cast<size_t>(length) + 2 > sizeof buffer) {
        Dov::XLogError("map tile %s: tile path too long", path.getPath());
        return false;
      }
      FilePathEntry tilePath(buffer);
      eng::Texture2D* texture = cache->addImage(tilePath.getPath());
      if (!texture) return false;
      eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
      if (!sprite) return false;
      eng::Size size = texture->getContentSize();
      sprite->setContentSize(size);
      sprite->setAnchorPoint(eng::Point(0, 0));
      // The y axis points up, so row 0 hangs from the map's height. With h = 1000 and ih = 256,
      // row 1 has its top at 744, and a tile 256 high is placed at y = 488. Subtracting the
      // texture's real height keeps a shorter tile aligned to the top of its row. The 64-bit
      // products matter, since a large step times the column could exceed an int.
      int64_t x = iw * c, top = h - ih * r;
      sprite->setPosition(static_cast<float>(x), static_cast<float>(top) - size.height);
      addChild(sprite);
    }
  }
  setContentSize(eng::Size(static_cast<float>(w), static_cast<float>(h)));
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(eng::Point(0, 0));
  setPosition(0, 0);
  return true;
}
