// One worker thread that runs queued transfer jobs one at a time, in order. It starts with the
// first job; stop() (and the destructor) drops the jobs not yet started, asks the running one
// to give up and joins, so nothing the jobs use can be freed under them.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace download {

class DownloadWorker {
public:
  using Job = std::function<void(const std::atomic<bool>& stopping)>;

  DownloadWorker() {}
  ~DownloadWorker() { stop(); }
  DownloadWorker(const DownloadWorker&) = delete;
  DownloadWorker& operator=(const DownloadWorker&) = delete;

  // False (and the job dropped) when the thread cannot be started.
  bool post(Job job);
  // Drops the queued jobs, stops the running one and joins; a later post starts a new thread.
  void stop();
  bool isRunning() const { return m_thread.joinable(); }

private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_quit = false;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

}  // namespace download
