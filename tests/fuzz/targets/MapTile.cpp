// A tile map's "maptile.xml" read through the resource system; the tiles of a 2 x 2 grid are
// stored in the texture cache beforehand (textures without pixels), so a description naming
// them builds its sprites and any other grid stops at its first missing image.
#include "GameSource/Map/MapTile.h"
#include "engine/ReleasePool.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/MemoryResources.h"
#include "fuzz/FuzzTarget.h"

namespace {

zorfuzz::Seeds seeds() {
  return {
      "<?xml version=\"1.0\"?><Data w=\"2000\" h=\"1500\" iw=\"1000\" ih=\"750\" hcount=\"2\" vcount=\"2\" "
      "suffix=\"png\"/>",
      "<Data w=\"10\" h=\"10\" iw=\"-5\" ih=\"0x10\" hcount=\"64\" vcount=\"64\" suffix=\"jpg\"/><Data/>",
      "<Other/><Data w=\"99999999999\" h=\"1e3\" hcount=\"1\" vcount=\"1\"/>",
  };
}

// Installs its own back-end and textures for each input and leaves nothing behind for the
// other targets of the replay test.
void one(const uint8_t* data, size_t size) {
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  for (const char* tile : {"f/0_0.png", "f/0_1.png", "f/1_0.png", "f/1_1.png"}) {
    eng::Texture2D* texture = new eng::Texture2D;
    eng::TextureCache::shared()->addTexture(texture, tile);
    texture->release();
  }
  resources->files["f/maptile.xml"] = std::string(reinterpret_cast<const char*>(data), size);
  CMapTile::create("f");
  eng::ReleasePool::current().drain();
  eng::TextureCache::purgeSharedTextureCache();
  zortest::MemoryResources::uninstall();
}

}  // namespace

ZOR_FUZZ_TARGET(MapTile, seeds, one)
