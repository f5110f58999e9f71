/*
 * Brings the overlay folder in line with a server's index, as a chain of steps driven by the
 * scheduler. Startup loads the archive's index and the overlay's record, then queues the server
 * index under key 0; its result decides what to hide, restore or fetch and queues one transfer per
 * wanted file. The worker runs handleDownloads and hands messages over through m_messages, which
 * is guarded by a mutex; update() takes them out and routes them by run and key. The content
 * version in Cache.idx moves to the server's only when nothing is left to fetch, so an interrupted
 * run is compared again at the next Startup.
 */
#include "ResourcesManager/Bundle/BundleUpdate.h"

#include <algorithm>
#include <cmath>

#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/NativeFiles.h"
#include "ResourcesManager/Bundle/ResourceStreamCache.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "support/Assert.h"
#include "support/FileSystem.h"
#include "support/Log.h"

namespace {

// The server's index gets a local name of its own, so that it stands beside Cache.idx until it has
// been decoded and is deleted.
const char kServerIndexName[] = "NRES.idx";

// A downloaded ".res" replaces the overlay's copy only when its header and sector table read.
bool isReadableResFile(const std::string& path) {
  // Called as the stream's validator for a transfer that runs on the worker thread, so it works on
  // locals alone and touches no member of BundleUpdate.
  std::vector<uint8_t> bytes;
  CacheFileHeader header;
  std::vector<FileSector> sectors;
  std::string why;
  if (bundle::readWholeFile(path, &bytes) && bundle::decodeResHeader(bytes.data(), bytes.size(), &header, &sectors, &why))
    return true;
  Dov::XLogError("BundleUpdate: downloaded %s is not a resource file: %s", path.c_str(), why.c_str());
  return false;
}

// Named, not numbered alike: a disk that cannot take the file is no network error.
UpdateResult updateResultOf(download::TransferResult transferred) {
  // Both disk failures map to one result; a failed transfer, like a value not listed here, falls
  // through to the network error below.
  switch (transferred) {
    case download::Transfer_Ok:
      return UpdateResult_Success;
    case download::Transfer_CreateFailed:
    case download::Transfer_WriteFailed:
      return UpdateResult_CreateFileError;
    case download::Transfer_Failed:
      break;
  }
  return UpdateResult_NetworkError;
}

}  // namespace

BundleUpdate::BundleUpdate(const char* baseAddress)
    : m_baseAddress(baseAddress ? baseAddress : ""), m_transferSettings(download::TransferSettings::fromClientSettings()) {
  download::initCurlOnce();
}

BundleUpdate::~BundleUpdate() {
  // The worker goes first: it pushes into m_messages and uses the requests. Once it has stopped,
  // the leftover messages can be deleted without taking the lock.
  m_worker.stop();
  eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
  for (Message* m : m_messages) delete m;
}

std::string BundleUpdate::resourcesDirectory() { return ResourcesManagerBundle::documentPath() + "Resources/"; }

// The first record with the same key decides. With withVersion set, a key found under another
// version counts as not found, even if a later duplicate would match.
bool BundleUpdate::FindInFileIndexs(const FileIndex& record, const std::vector<FileIndex>& list, bool withVersion) {
  for (const FileIndex& r : list)
    if (r.key == record.key) return !withVersion || r.version == record.version;
  return false;
}

// Erases one match at most, which is why callers that must clear every duplicate loop with
// FindInFileIndexs.
void BundleUpdate::RemoveInFileIndexs(const FileIndex& record, std::vector<FileIndex>& list, bool withVersion) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->key == record.key && (!withVersion || it->version == record.version)) {
      list.erase(it);
      return;
    }
  }
}

// Versions are compared for difference, not for order, so a server that goes back to an older file
// also triggers an update. A key absent from the list needs one too.
bool BundleUpdate::NeedUpdateInFileIndexs(const FileIndex& record, const std::vector<FileIndex>& list) {
  for (const FileIndex& r : list)
    if (r.key == record.key) return r.version != record.version;
  return true;
}

unsigned BundleUpdate::progressPercent(uint64_t doneBytes, double received, uint64_t totalBytes) {
  // Guards the division below; files that are all empty also give a total of 0.
  if (totalBytes == 0) return 100;
  // A negative received count adds nothing. With 300 bytes done, 150.7 received and 1000 in total,
  // bytes is 450 and the result 45; a transfer that overshoots its listed size is capped at 100.
  const double bytes = std::floor(static_cast<double>(doneBytes) + std::max(0.0, received));
  const double percent = std::floor(bytes / static_cast<double>(totalBytes) * 100.0);
  return percent >= 100.0 ? 100u : static_cast<unsigned>(percent);
}

void BundleUpdate::Startup() {
  // The new number makes results and progress of earlier requests recognizable as stale.
  // m_requests and m_outstanding are not reset, because those transfers still deliver messages
  // that update() has to count down.
  ++m_run;
  m_pending.clear();
  m_doneBytes = 0;
  m_totalBytes = 0;
  BundleCrypt::Initialize();
  std::string why;
  m_archive = bundle::MpqArchive::openPath(ResourcesManagerBundle::archivePath(), &why);
  if (!m_archive) {
    Dov::XLogError("BundleUpdate [Startup] %s", why.c_str());
    PEL_ASSERT_AT(false, "Startup", 144);
    return;
  }
  // The archive's index must be read before the cache index, which is accepted only if it was made
  // for the same archive version.
  if (!InitBundleIndex()) return;
  InitCacheIndex();
  CheckBundleUpdate();
}

bool BundleUpdate::readFileFromBundle(const char* name, std::vector<uint8_t>* out) {
  return m_archive && m_archive->readWhole(name, out);
}

bool BundleUpdate::readFileFromNative(const std::string& relative, std::vector<uint8_t>* out) {
  // An empty file counts as unreadable, so callers never decode zero bytes.
  return bundle::readWholeFile(ResourcesManagerBundle::documentPath() + relative, out) && !out->empty();
}

bool BundleUpdate::InitBundleIndex() {
  std::vector<uint8_t> bytes;
  std::string why = "missing";
  if (!readFileFromBundle(bundle::kBundleIndexName, &bytes) ||
      !bundle::decodeBundleIndex(bytes.data(), bytes.size(), &m_bundleHeader, &m_bundleList, &why)) {
    Dov::XLogError("BundleUpdate [InitBundleIndex] %s: %s", bundle::kBundleIndexName, why.c_str());
    return false;
  }
  return true;
}

void BundleUpdate::InitCacheIndex() {
  std::vector<uint8_t> bytes;
  CacheIndexHeader header;
  std::vector<FileIndex> updated, ignored;
  // Decoded into locals first: a file that fails halfway or belongs to another archive leaves the
  // members untouched.
  if (readFileFromNative("Resources/Cache.idx", &bytes) &&
      bundle::decodeCacheIndex(bytes.data(), bytes.size(), &header, &updated, &ignored) &&
      header.bundleVersion == m_bundleHeader.version) {
    m_cacheHeader = header;
    m_updated = std::move(updated);
    m_ignored = std::move(ignored);
    return;
  }
  // Missing, damaged or made for another archive: start the overlay afresh.
  const std::string dir = resourcesDirectory();
  FileSystem::RemoveDirectory(dir.c_str(), true);
  FileSystem::CreateDirectory(dir.c_str(), true);
  // Both versions start at the archive's own, meaning that nothing has been updated yet. If the
  // archive is at 7 and the server also at 7, the run ends right after the index has been read.
  m_cacheHeader = CacheIndexHeader{bundle::kIndexMagic, m_bundleHeader.version, m_bundleHeader.version, 0, 0};
  m_updated.clear();
  m_ignored.clear();
  SaveCacheIndex();
}

// Writes both lists with the current content version. Callers change the lists first and raise
// contentVersion only when the run is complete, so a saved file can describe a half-finished
// update correctly.
bool BundleUpdate::SaveCacheIndex() {
  m_cacheHeader.updatedCount = static_cast<uint32_t>(m_updated.size());
  m_cacheHeader.ignoredCount = static_cast<uint32_t>(m_ignored.size());
  const std::vector<uint8_t> bytes =
      bundle::encodeCacheIndex(m_cacheHeader.bundleVersion, m_cacheHeader.contentVersion, m_updated, m_ignored);
  if (FileSystem::WriteFileReplacing(ResourcesManagerBundle::cacheIndexPath(), bytes.data(), bytes.size())) return true;
  Dov::XLogError("BundleUpdate [SaveCacheIndex] cannot write %s", ResourcesManagerBundle::cacheIndexPath().c_str());
  return false;
}

void BundleUpdate::CheckBundleUpdate() {
  const std::string address = m_baseAddress + "/RES.idx";
  const std::string target = resourcesDirectory() + kServerIndexName;
  // Key 0 marks the index request; onDownloadResult and onDownloadProgress tell it from resource
  // files by that alone.
  if (DownloadFile(0, address.c_str(), target.c_str()) < 0) {
    if (m_delegate) m_delegate->OnCheckIndexResult(UpdateResult_NetworkError);
    return;
  }
  // Comes after queueing but still ahead of the result, since results are delivered by update() on
  // this same thread.
  if (m_delegate) m_delegate->OnCheckIndexBegin();
}

void BundleUpdate::onDownloadResult(ResultMessage* result) {
  const AsyncDownloadNode* request = result->request;
  if (!request) return;
  if (request->run != m_run) {
    Dov::XLog("BundleUpdate: result %u of %s belongs to an earlier run; ignored",
              static_cast<unsigned>(result->code), request->address.c_str());
    return;
  }
  // Key 0 leads to the comparison of indexes; other keys finish one file.
  if (request->key == 0) handleCheckBundleUpdate(result->code);
  else handleDownloadFile(request->key, result->code);
}

void BundleUpdate::onDownloadProgress(ProgressMessage* progress) {
  // The index's transfer and an earlier run's are not the update's progress.
  if (!progress->request || progress->request->key == 0 || progress->request->run != m_run) return;
  // The delegate takes a signed speed, so a value such as 3000000000 is cut to INT32_MAX instead
  // of turning negative.
  if (m_delegate)
    m_delegate->onProgress(progressPercent(m_doneBytes, progress->received, m_totalBytes),
                           static_cast<int>(std::min<uint32_t>(progress->speed, INT32_MAX)));
}

// Compares three states: the archive's list, the overlay's changes to it, and the server's list.
// Hiding and restoring are done at once and saved; only then are downloads queued.
void BundleUpdate::handleCheckBundleUpdate(uint8_t code) {
  if (code != UpdateResult_Success) {
    if (m_delegate) m_delegate->OnCheckIndexResult(code);
    return;
  }
  std::vector<uint8_t> bytes;
  std::string why = "missing or empty";
  if (!readFileFromNative(std::string("Resources/") + kServerIndexName, &bytes) ||
      !bundle::decodeBundleIndex(bytes.data(), bytes.size(), &m_serverHeader, &m_serverList, &why)) {
    Dov::XLogError("BundleUpdate: server index %s", why.c_str());
    if (m_delegate) m_delegate->OnCheckIndexResult(UpdateResult_BadIndex);
    return;
  }
  FileSystem::RemoveFile((resourcesDirectory() + kServerIndexName).c_str());

  // Equal versions end the run without comparing a single record.
  if (m_cacheHeader.contentVersion == m_serverHeader.version) {
    if (m_delegate) m_delegate->OnFinish();
    return;
  }

  // The content as it stands: the archive's entries, less the ignored and the updated ones,
  // plus the updated ones.
  std::vector<FileIndex> current;
  // For example, with archive keys 1, 2 and 3, key 2 ignored and key 3 updated, current becomes
  // key 1 from the archive and key 3 from m_updated.
  for (const FileIndex& r : m_bundleList)
    if (!FindInFileIndexs(r, m_ignored, false) && !FindInFileIndexs(r, m_updated, false)) current.push_back(r);
  current.insert(current.end(), m_updated.begin(), m_updated.end());

  std::vector<FileIndex> removed;
  // Matched by key only, because a file that merely changed its version is still listed. Keys
  // hidden earlier are not in current and so are not removed a second time.
  for (const FileIndex& r : current)
    if (!FindInFileIndexs(r, m_serverList, false)) removed.push_back(r);

  // getScheme() counts from 0 and the records from 1, with 0 in a record meaning every scheme.
  // With scheme 2 the records marked 0 and 3 pass.
  const int scheme = ResourcesManager::getScheme();
  std::vector<FileIndex> wanted;
  for (const FileIndex& r : m_serverList) {
    if (r.scheme != 0 && r.scheme != scheme + 1) continue;
    // A key listed twice is fetched once.
    if (!NeedUpdateInFileIndexs(r, current) || FindInFileIndexs(r, wanted, false)) continue;
    // Key and version both match the archive, so no download is needed. Dropping the key from both
    // lists uncovers the archive's copy, and the overlay's file is deleted.
    if (FindInFileIndexs(r, m_bundleList, true)) {
      // The archive's copy is current again.
      RemoveInFileIndexs(r, m_updated, false);
      RemoveInFileIndexs(r, m_ignored, false);
      removeFile(r);
      continue;
    }
    wanted.push_back(r);
  }

  // Clearing both lists before the append below keeps a removed key from being listed as updated
  // and ignored at once, or as ignored twice.
  for (const FileIndex& r : removed) {
    while (FindInFileIndexs(r, m_updated, false)) RemoveInFileIndexs(r, m_updated, false);
    while (FindInFileIndexs(r, m_ignored, false)) RemoveInFileIndexs(r, m_ignored, false);
  }
  m_ignored.insert(m_ignored.end(), removed.begin(), removed.end());
  handleIgnoreFiles(removed);

  // The server's changes were all removals, restorations or files for other schemes, so the
  // content already matches and the version can move on.
  if (wanted.empty()) {
    m_cacheHeader.contentVersion = m_serverHeader.version;
    if (!SaveCacheIndex()) {
      if (m_delegate) m_delegate->OnCheckIndexResult(UpdateResult_CreateFileError);
      return;
    }
    if (m_delegate) m_delegate->OnFinish();
    return;
  }
  // Saved before the first transfer, so the removals survive if the run is cut short.
  // contentVersion still holds the old value, which makes the next Startup compare again.
  if (!SaveCacheIndex()) {
    if (m_delegate) m_delegate->OnCheckIndexResult(UpdateResult_CreateFileError);
    return;
  }
  m_doneBytes = 0;
  m_totalBytes = 0;
  // The whole total is summed before any transfer is queued, so that percentages refer to the full
  // update from the first report on.
  for (const FileIndex& r : wanted) m_totalBytes += r.size;
  if (m_delegate) m_delegate->OnUpdateBegin();
  for (const FileIndex& r : wanted) downloadFile(r);
}

void BundleUpdate::downloadFile(const FileIndex& record) {
  const uint64_t key = record.key;  // a copy: the record's fields are packed
  // One transfer per key: a second one would write to the same target path.
  if (m_pending.count(key)) return;
  m_pending.emplace(key, record);
  const std::string address = m_baseAddress + "/Update/" + std::to_string(record.key) + ".res";
  const std::string target = ResourceStreamCache::pathForKey(record.key);
  // The record stays in m_pending when queueing fails, so the run cannot be taken for complete.
  if (DownloadFile(record.key, address.c_str(), target.c_str()) < 0 && m_delegate)
    m_delegate->OnUpdateResult(record.key, UpdateResult_NetworkError);
}

void BundleUpdate::handleDownloadFile(uint64_t key, uint8_t code) {
  // A failed file also stays in m_pending. The other files still finish and are recorded, but
  // OnFinish is not reached; a new Startup then fetches only what is still missing.
  if (code != UpdateResult_Success) {
    if (m_delegate) m_delegate->OnUpdateResult(key, code);
    return;
  }
  auto pending = m_pending.find(key);
  if (pending == m_pending.end()) {
    if (m_delegate) m_delegate->OnUpdateResult(key, UpdateResult_UnknownFile);
    return;
  }
  // Copied before the erase, which would leave a reference dangling.
  const FileIndex record = pending->second;
  m_pending.erase(pending);
  // Counts the size from the index, the same figure that went into m_totalBytes, so the finished
  // files add up to exactly 100 percent.
  m_doneBytes += record.size;
  bool found = false;
  // An existing record is overwritten in place, so a key that is updated repeatedly keeps a single
  // entry.
  for (FileIndex& r : m_updated)
    if (r.key == key) {
      r = record;
      found = true;
    }
  if (!found) m_updated.push_back(record);
  // A key that was removed once and comes back must not stay hidden.
  while (FindInFileIndexs(record, m_ignored, false)) RemoveInFileIndexs(record, m_ignored, false);
  if (!SaveCacheIndex()) {
    // The file is in place but not recorded: this run cannot finish.
    m_pending.emplace(key, record);
    if (m_delegate) m_delegate->OnUpdateResult(key, UpdateResult_CreateFileError);
    return;
  }
  // The last file is in. Until this point the file on disk carried the old content version
  // together with the new records.
  if (m_pending.empty()) {
    m_cacheHeader.contentVersion = m_serverHeader.version;
    if (!SaveCacheIndex()) {
      if (m_delegate) m_delegate->OnUpdateResult(key, UpdateResult_CreateFileError);
      return;
    }
    if (m_delegate) m_delegate->OnFinish();
  }
}

void BundleUpdate::handleIgnoreFiles(const std::vector<FileIndex>& removed) {
  for (const FileIndex& r : removed) removeFile(r);
}

void BundleUpdate::removeFile(const FileIndex& record) {
  const std::string path = ResourceStreamCache::pathForKey(record.key);
  // A removed file may exist in the archive alone, with no copy in the overlay to delete.
  if (FileInfo(path.c_str()).IsExists()) FileSystem::RemoveFile(path.c_str());
}

// m_requests owns the node while the worker and its messages hold the plain pointer. List elements
// stay where they are, so the pointer remains valid as more requests are added.
int BundleUpdate::DownloadFile(uint64_t key, const char* address, const char* target) {
  m_requests.push_back(std::unique_ptr<AsyncDownloadNode>(new AsyncDownloadNode{key, address, target, m_run}));
  AsyncDownloadNode* request = m_requests.back().get();
  const bool queued =
      m_worker.post([this, request](const std::atomic<bool>& stopping) { handleDownloads(request, stopping); });
  if (!queued) {
    m_requests.pop_back();
    return -1;
  }
  // The pump is scheduled only on the step from 0 to 1 outstanding requests, and update()
  // unschedules it when the count is back at 0.
  if (m_outstanding == 0) eng::Director::shared()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
  ++m_outstanding;
  return 0;
}

// Runs on the worker thread. Every path ends in exactly one ResultMessage, which update() relies
// on to free the request and lower m_outstanding.
void BundleUpdate::handleDownloads(AsyncDownloadNode* request, const std::atomic<bool>& stopping) {
  // The starting value stands when Init fails, and is then reported as
  // UpdateResult_CreateFileError.
  download::TransferResult transferred = download::Transfer_CreateFailed;
  BundleUpdateStream* writer = new BundleUpdateStream;
  if (writer && writer->Init(request->target.c_str())) {
    // The index is not a ".res" file; it is checked later by decodeBundleIndex on the main thread.
    if (request->key != 0) writer->setValidator(isReadableResFile);
    transferred = download::transfer(
        request->address, *writer, m_transferSettings,
        [this, request](double total, double received, uint32_t speed) {
          pushMessage(new ProgressMessage(request, total, received, speed));
        },
        &stopping);
  }
  // Released before the result is posted, so this thread has let go of the stream when the main
  // thread starts on the file.
  if (writer) writer->release();
  pushMessage(new ResultMessage(request, updateResultOf(transferred)));
}

void BundleUpdate::pushMessage(Message* message) {
  std::lock_guard<std::mutex> lock(m_messageMutex);
  // Progress of one transfer comes faster than frames: the newest report replaces an unhandled
  // one, so the queue stays short and a result still follows every report before it.
  if (message->type == Message::Type_Progress && !m_messages.empty()) {
    // Deleting it here cannot hurt the main thread: nextMessage unlinks a message under the same
    // lock before handing it out.
    Message* last = m_messages.back();
    if (last->type == Message::Type_Progress && last->request == message->request) {
      delete last;
      m_messages.back() = message;
      return;
    }
  }
  m_messages.push_back(message);
}

// Ownership passes to the caller, who must delete the message.
BundleUpdate::Message* BundleUpdate::nextMessage() {
  std::lock_guard<std::mutex> lock(m_messageMutex);
  if (m_messages.empty()) return nullptr;
  Message* m = m_messages.front();
  m_messages.pop_front();
  return m;
}

void BundleUpdate::HandleMessage(Message* message) {
  if (message->type == Message::Type_Result) onDownloadResult(static_cast<ResultMessage*>(message));
  else if (message->type == Message::Type_Progress) onDownloadProgress(static_cast<ProgressMessage*>(message));
}

void BundleUpdate::update(float) {
  Message* message = nextMessage();
  if (!message) return;
  // Handled before the request is erased, since the handlers read the request through the message.
  HandleMessage(message);
  if (message->type == Message::Type_Result && message->request) {
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
      if (it->get() == message->request) {
        m_requests.erase(it);
        break;
      }
    // Lowered only after handling, which may queue more. When the index result queues 3 files, the
    // count goes from 1 to 4 and then to 3, so the pump keeps running.
    if (m_outstanding) --m_outstanding;
  }
  delete message;
  if (m_outstanding == 0) eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
}
