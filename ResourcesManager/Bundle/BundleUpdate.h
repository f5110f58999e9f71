// The resource update: compares the server's index with the archive's and the overlay's
// "Cache.idx", removes what the server no longer lists, downloads what is new or changed for
// the current scheme into the overlay, and rewrites "Cache.idx" after every finished file.
// Transfers run on one worker thread; their results come back through the per-frame pump,
// one message per frame, on the main thread, where every other step runs.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Network/DownloadTransfer.h"
#include "Network/DownloadWorker.h"
#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/MpqArchive.h"
#include "engine/Object.h"

enum UpdateResult : unsigned char {
  UpdateResult_Success = 0,
  UpdateResult_NetworkError = 1,
  UpdateResult_CreateFileError = 2,
  UpdateResult_BadIndex = 3,
  UpdateResult_UnknownFile = 4,
};

class BundleUpdateDelegate {
public:
  virtual void OnCheckIndexBegin() = 0;
  virtual void OnCheckIndexResult(unsigned char result) = 0;
  virtual void OnUpdateBegin() = 0;
  virtual void OnUpdateResult(unsigned long long key, unsigned char result) = 0;
  virtual void onProgress(unsigned int percent, int speed) = 0;
  virtual void OnFinish() = 0;

protected:
  ~BundleUpdateDelegate() {}
};

class BundleUpdateStream : public DownloadFileStream {
public:
  BundleUpdateStream() : DownloadFileStream("writeData", 84) {}
};

class BundleUpdate : public eng::Object {
public:
  struct AsyncDownloadNode {
    uint64_t key;  // 0 for the server index
    std::string address;
    std::string target;
    unsigned run;  // the Startup() that asked for it
  };

  struct Message {
    enum Type : uint8_t { Type_Result = 0, Type_Progress = 1 };
    Message(AsyncDownloadNode* r, uint8_t t) : request(r), type(t) {}
    virtual ~Message() {}
    AsyncDownloadNode* request;
    uint8_t type;
  };

  struct ResultMessage : Message {
    ResultMessage(AsyncDownloadNode* r, uint8_t c) : Message(r, Type_Result), code(c) {}
    uint8_t code;
  };

  struct ProgressMessage : Message {
    ProgressMessage(AsyncDownloadNode* r, double t, double got, uint32_t s)
        : Message(r, Type_Progress), total(t), received(got), speed(s) {}
    double total;
    double received;
    uint32_t speed;
  };

  explicit BundleUpdate(const char* baseAddress);
  // Stops the worker (an unfinished transfer is abandoned, its old file kept).
  ~BundleUpdate() override;

  void setDelegate(BundleUpdateDelegate* delegate) { m_delegate = delegate; }
  // Starts a run; a later call starts afresh (a retry after failed files), and what an earlier
  // run still has under way is no longer reported.
  void Startup();

  // The pump: at most one message per call.
  void update(float dt) override;
  // 0 when queued; negative (nothing queued) when the worker cannot be started.
  int DownloadFile(uint64_t key, const char* address, const char* target);
  Message* nextMessage();
  void HandleMessage(Message* message);
  void onDownloadResult(ResultMessage* result);
  void onDownloadProgress(ProgressMessage* progress);

  static bool FindInFileIndexs(const FileIndex& record, const std::vector<FileIndex>& list, bool withVersion);
  static void RemoveInFileIndexs(const FileIndex& record, std::vector<FileIndex>& list, bool withVersion);
  static bool NeedUpdateInFileIndexs(const FileIndex& record, const std::vector<FileIndex>& list);
  // In 0..100; 100 when there is nothing to download.
  static unsigned progressPercent(uint64_t doneBytes, double received, uint64_t totalBytes);

  static std::string resourcesDirectory();  // documents + "Resources/"

  // What the overlay holds (tests, diagnostics).
  const std::vector<FileIndex>& updatedList() const { return m_updated; }
  const std::vector<FileIndex>& ignoredList() const { return m_ignored; }
  const CacheIndexHeader& cacheHeader() const { return m_cacheHeader; }
  unsigned outstanding() const { return m_outstanding; }

private:
  bool InitBundleIndex();
  void InitCacheIndex();
  bool SaveCacheIndex();
  void CheckBundleUpdate();
  void handleCheckBundleUpdate(uint8_t code);
  void downloadFile(const FileIndex& record);
  void handleDownloadFile(uint64_t key, uint8_t code);
  void handleIgnoreFiles(const std::vector<FileIndex>& removed);
  void removeFile(const FileIndex& record);
  bool readFileFromBundle(const char* name, std::vector<uint8_t>* out);
  bool readFileFromNative(const std::string& relative, std::vector<uint8_t>* out);
  // Worker side.
  void handleDownloads(AsyncDownloadNode* request, const std::atomic<bool>& stopping);
  void pushMessage(Message* message);

  std::string m_baseAddress;
  std::unique_ptr<bundle::MpqArchive> m_archive;
  BundleIndexHeader m_bundleHeader{};
  std::vector<FileIndex> m_bundleList;
  CacheIndexHeader m_cacheHeader{};
  std::vector<FileIndex> m_updated;
  std::vector<FileIndex> m_ignored;
  BundleIndexHeader m_serverHeader{};
  std::vector<FileIndex> m_serverList;
  std::map<uint64_t, FileIndex> m_pending;
  unsigned m_run = 0;
  BundleUpdateDelegate* m_delegate = nullptr;
  uint64_t m_totalBytes = 0;
  uint64_t m_doneBytes = 0;

  // Requests live here from DownloadFile until their result has been handled.
  std::list<std::unique_ptr<AsyncDownloadNode>> m_requests;
  unsigned m_outstanding = 0;
  std::mutex m_messageMutex;
  std::list<Message*> m_messages;
  download::TransferSettings m_transferSettings;
  // Last: stopped and joined before anything it reports into goes.
  download::DownloadWorker m_worker;
};
