// Pieces the kit's text controls share in tests: DejaVu Sans installed as "sans" (served from
// memory) and named blank sprite frames (nothing is drawn with them).
#pragma once
#include <initializer_list>
#include <utility>
#include <gtest/gtest.h>
#include "UiFixture.h"
#include "engine/SpriteFrameCache.h"
#include "pelFont/FontFixture.h"
#include "pelFont/PelFontAgent.h"

namespace uitest {

// The memory back-end serving the fonts; a test may add files of its own.
inline zortest::MemoryResources* installSans() {
  zortest::MemoryResources* resources = fonttest::installFontResources();
  EXPECT_TRUE(PelFontAgent::shared()->InstallFont("sans", "font/dejavu.ttf"));
  return resources;
}

inline void addFrames(std::initializer_list<std::pair<const char*, eng::Size>> frames) {
  for (const auto& f : frames)
    eng::SpriteFrameCache::shared()->addSpriteFrame(blankFrame(f.second.width, f.second.height), f.first);
}

inline void dropFontsAndFrames() {
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  zortest::MemoryResources::uninstall();
}

}  // namespace uitest
