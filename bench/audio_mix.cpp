// Mixing: one second of 44.1 kHz stereo output from 32 looping channels (half of them at a
// pitch that needs interpolation, a quarter streamed), against real time.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "soundlib/SoundSystem.h"

namespace {

// Writes a 16-bit stereo WAV file of the given length, four bytes a frame after a 44-byte header,
// and returns its path. The caller removes the file.
std::string writeTone(int frames) {
  std::vector<unsigned char> bytes(44 + frames * 4);
  // Stores the low n bytes of v, lowest first, as WAV needs: 44100 (0xAC44) in four bytes becomes
  // 44 AC 00 00.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  std::copy_n("RIFF", 4, bytes.begin());
  // The RIFF size leaves out the first 8 bytes of the file: 22,050 frames are 88,200 bytes of
  // data, so it is 88,236 in a file of 88,244.
  put(4, 36 + frames * 4, 4);
  std::copy_n("WAVEfmt ", 8, bytes.begin() + 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, 2, 2);
  put(24, 44100, 4);
  put(28, 44100 * 4, 4);
  put(32, 4, 2);
  put(34, 16, 2);
  std::copy_n("data", 4, bytes.begin() + 36);
  put(40, frames * 4, 4);
  // A sawtooth from -4000 to 3999; the cast keeps the two's complement bits of negative samples.
  for (int i = 0; i < frames * 2; ++i) put(44 + i * 2, static_cast<uint16_t>((i * 131) % 8000 - 4000), 2);
  char path[] = "/tmp/zor_mix_XXXXXX";
  int fd = mkstemp(path);
  FILE* f = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void BM_MixOneSecond32Channels(benchmark::State& state) {
  // Half a second of sound, so each channel has to loop within the second that is mixed.
  const std::string file = writeTone(44100 / 2);
  snd::System* system = nullptr;
  snd::System_Create(&system);
  system->setOutput("null");
  system->init(32, 0, nullptr);
  std::vector<snd::Sound*> sounds;
  for (int i = 0; i < 32; ++i) {
    snd::Sound* s = nullptr;
    const bool stream = i % 4 == 3;
    stream ? system->createStream(file.c_str(), snd::MODE_LOOP_NORMAL, nullptr, &s)
           : system->createSound(file.c_str(), snd::MODE_LOOP_NORMAL, nullptr, &s);
    snd::Channel ch;
    system->playSound(s, false, &ch);
    ch.setVolume(0.1f);
    // 48,510 is 1.1 times 44,100, so the read position falls between source frames. The streamed
    // channels (3, 7, 11 and so on) are all odd and so are pitched too.
    if (i % 2) ch.setFrequency(48510.f);
    sounds.push_back(s);
  }
  for (auto _ : state) system->mixFrames(44100);
  // One iteration mixes one second of sound, so iterations per second is the multiple of real
  // time: 5 ms an iteration gives 200.
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  for (snd::Sound* s : sounds) s->release();
  system->release();
  std::remove(file.c_str());
}
BENCHMARK(BM_MixOneSecond32Channels)->Unit(benchmark::kMillisecond);

}  // namespace
