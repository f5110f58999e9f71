// The back-end the start-up installs: files of the resource archive, overlaid (when asked) by
// the files the resource update downloaded. With the overlay on, keys listed as ignored in
// "Cache.idx" are not found at all and keys listed as updated are read from their ".res" file.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/MpqArchive.h"
#include "ResourcesManager/ResourcesManager.h"

class ResourcesManagerBundle : public ResourcesManagerImpl {
public:
  static ResourcesManagerBundle* create(bool overlay);
  ResourcesManagerBundle();
  ~ResourcesManagerBundle() override;

  bool init(bool overlay);
  bool initCacheIndex();
  ResourceStream* LoadFile(const char* path) override;

  static uint64_t HashStringJenkins(const char* path);
  bool IsIgnoreFile(uint64_t key) const { return m_ignored.count(key) != 0; }
  bool IsCacheFile(uint64_t key) const { return m_cached.count(key) != 0; }
  ResourceStream* LoadFileWithBulde(const char* path);
  ResourceStream* LoadFileWithCache(uint64_t key);

  // "files/GameResource.rpq" below the writable directory.
  static std::string archivePath();
  // The documents directory (ends with '/'); the overlay lives in its "Resources/".
  static std::string documentPath();
  static std::string cacheIndexPath();

  const bundle::MpqArchive* archive() const { return m_archive.get(); }

private:
  bool m_overlay = false;
  std::unique_ptr<bundle::MpqArchive> m_archive;
  CacheIndexHeader m_cacheHeader{};
  std::map<uint64_t, FileIndex> m_cached;
  std::map<uint64_t, FileIndex> m_ignored;
};
