/*
 * Feeds jobs from a locked queue to a thread created on demand. post queues a job and wakes run,
 * which takes jobs out under the lock but runs them outside it, so posting never waits for a
 * transfer. m_thread itself has no lock, so post and stop must not overlap.
 */
#include "Network/DownloadWorker.h"

#include <system_error>

#include "engine/ReleasePool.h"

namespace download {

bool DownloadWorker::post(Job job) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit) return false;
    m_jobs.push_back(std::move(job));
  }
  if (!m_thread.joinable()) {
    try {
      m_thread = std::thread(&DownloadWorker::run, this);
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_jobs.pop_back();
      return false;
    }
  }
  m_wake.notify_one();
  return true;
}

void DownloadWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
    m_jobs.clear();
  }
  m_stopping = true;
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
  // Ready for a new start.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_quit = false;
  m_stopping = false;
}

void DownloadWorker::run() {
  // Engine objects made by a job are released on this thread, after the job.
  eng::ReleasePool& pool = eng::ReleasePool::current();
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
      // An empty queue here means m_quit woke the wait, since stop clears the jobs.
      if (m_jobs.empty()) break;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job(m_stopping);
    pool.drain();
  }
  pool.drain();
}

}  // namespace download
