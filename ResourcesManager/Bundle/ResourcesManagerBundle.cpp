/*
 * Turns a resource path into a stream, taken from the downloaded overlay or from the archive.
 * create opens the archive and, with the overlay on, decodes the cache index into two maps keyed
 * by path hash. LoadFile tests those maps before it falls through to the archive. It uses
 * m_archive without a null check, so init must have succeeded first, which create ensures.
 */
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"

#include <vector>

#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/NativeFiles.h"
#include "ResourcesManager/Bundle/ResourceStreamBundle.h"
#include "ResourcesManager/Bundle/ResourceStreamCache.h"
#include "engine/FileUtils.h"
#include "support/FileSystem.h"
#include "support/Assert.h"
#include "support/Log.h"

ResourcesManagerBundle* ResourcesManagerBundle::create(bool overlay) {
  ResourcesManagerBundle* impl = new ResourcesManagerBundle;
  if (!impl) return nullptr;
  if (!impl->init(overlay)) {
    delete impl;
    return nullptr;
  }
  return impl;
}

ResourcesManagerBundle::ResourcesManagerBundle() { BundleCrypt::Initialize(); }

ResourcesManagerBundle::~ResourcesManagerBundle() {}

std::string ResourcesManagerBundle::archivePath() { return eng::FileUtils::getWritablePath() + "files/GameResource.rpq"; }

std::string ResourcesManagerBundle::cacheIndexPath() { return documentPath() + "Resources/Cache.idx"; }

bool ResourcesManagerBundle::init(bool overlay) {
  std::string why;
  m_archive = bundle::MpqArchive::openPath(archivePath(), &why);
  if (!m_archive) {
    Dov::XLogError("ResourcesManagerBundle [init] %s", why.c_str());
    PEL_ASSERT_AT(false, "init", 64);
    return false;
  }
  m_overlay = overlay;
  // A missing, empty or undecodable index fails the whole init, even though the archive is already
  // open. Without the overlay the index is not read.
  return overlay ? initCacheIndex() : true;
}

bool ResourcesManagerBundle::initCacheIndex() {
  std::vector<uint8_t> bytes;
  if (!bundle::readWholeFile(cacheIndexPath(), &bytes) || bytes.empty()) return false;
  std::vector<FileIndex> updated, ignored;
  std::string why;
  if (!bundle::decodeCacheIndex(bytes.data(), bytes.size(), &m_cacheHeader, &updated, &ignored, &why)) {
    Dov::XLogError("ResourcesManagerBundle [initCacheIndex] %s", why.c_str());
    return false;
  }
  // emplace keeps the first record when a key is repeated in the list. A key in both lists counts
  // as ignored, because LoadFile tests that map first.
  for (const FileIndex& r : updated) m_cached.emplace(uint64_t(r.key), r);
  for (const FileIndex& r : ignored) m_ignored.emplace(uint64_t(r.key), r);
  return true;
}

uint64_t ResourcesManagerBundle::HashStringJenkins(const char* path) { return bundle::resourceKey(path); }

ResourceStream* ResourcesManagerBundle::LoadFile(const char* path) {
  if (!path) return nullptr;
  if (m_overlay) {
    const uint64_t key = HashStringJenkins(path);
    if (IsIgnoreFile(key)) return nullptr;
    // The cache result is final: when the ".res" file cannot be opened the caller gets null, not
    // the archive's copy of the same path.
    if (IsCacheFile(key)) return LoadFileWithCache(key);
  }
  return LoadFileWithBulde(path);
}

ResourceStream* ResourcesManagerBundle::LoadFileWithBulde(const char* path) {
  std::string why;
  std::unique_ptr<bundle::MpqFile> file = m_archive->openEntry(path, 0, &why);
  if (!file) {
    // A miss without a reason stays silent, since the facade probes a plain name before its
    // variant and misses are expected.
    if (!why.empty()) Dov::XLogError("ResourcesManagerBundle [LoadFile] %s", why.c_str());
    return nullptr;
  }
  return ResourceStreamBundle::create(std::move(file));
}

ResourceStream* ResourcesManagerBundle::LoadFileWithCache(uint64_t key) { return ResourceStreamCache::create(key); }

std::string ResourcesManagerBundle::documentPath() { return GetDocumentPath(); }
