// Floors for the benchmarks: the least work that does a benchmark's job (the bare library
// doing the same thing), timed in the same run. A floor registers before the benchmarks of
// its job; they then report their time as a multiple of it ("vs_floor"), which holds on a
// noisy machine and shows how much of the time is ours to remove.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>
#include <chrono>
#include <map>
#include <string>

namespace benchfloor {

using Clock = std::chrono::steady_clock;

// Seconds of this thread's CPU: on the software rasteriser the drawing itself runs on worker
// threads (and is the same for ours and the floor when the same pixels are drawn); what the
// calling thread spends is what the engine adds.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and thread-CPU time of a benchmark's loop per iteration, less what runs between
// pause() and resume().
class LoopTimer {
public:
  explicit LoopTimer(benchmark::State& state) : m_state(state), m_start(Clock::now()), m_cpuStart(threadSeconds()) {}
  void pause() {
    m_state.PauseTiming();
    m_pausedAt = Clock::now();
    m_cpuPausedAt = threadSeconds();
  }
  void resume() {
    m_paused += Clock::now() - m_pausedAt;
    m_cpuPaused += threadSeconds() - m_cpuPausedAt;
    m_state.ResumeTiming();
  }
  struct PerIteration {
    double wall = 0, cpu = 0;
  };
  PerIteration perIteration() const {
    if (m_state.iterations() == 0) return {};
    const double n = static_cast<double>(m_state.iterations());
    return {std::chrono::duration<double>(Clock::now() - m_start - m_paused).count() / n,
            (threadSeconds() - m_cpuStart - m_cpuPaused) / n};
  }

private:
  benchmark::State& m_state;
  Clock::time_point m_start, m_pausedAt;
  Clock::duration m_paused{};
  double m_cpuStart, m_cpuPausedAt = 0, m_cpuPaused = 0;
};

inline std::map<std::string, LoopTimer::PerIteration>& floors() {
  static std::map<std::string, LoopTimer::PerIteration> times;
  return times;
}

// Called by a floor after its loop.
inline void setFloor(benchmark::State& state, const std::string& job, const LoopTimer& timer) {
  floors()[job] = timer.perIteration();
  state.SetLabel("floor of " + job);
}

// Called by a benchmark of the job after its loop: "vs_floor" in thread CPU time,
// "vs_floor_wall" in wall time.
inline void compareWithFloor(benchmark::State& state, const std::string& job, const LoopTimer& timer) {
  auto it = floors().find(job);
  if (it == floors().end() || it->second.cpu <= 0 || it->second.wall <= 0) return;  // the floor was filtered out
  const LoopTimer::PerIteration ours = timer.perIteration();
  state.counters["vs_floor"] = ours.cpu / it->second.cpu;
  state.counters["vs_floor_wall"] = ours.wall / it->second.wall;
}

}  // namespace benchfloor
