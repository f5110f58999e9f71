// Our stand-in for the vendor sound library the audio device is written against: a system with
// virtual channels, sounds (decoded whole) and streams (decoded while playing), named channel
// groups under a master group, user data on channels and groups, and a file-system hook of four
// callbacks. Decodes WAV and Ogg Vorbis; mixes 44.1 kHz stereo 16-bit in update() from the time
// that passed on its clock, into a null sink or a WAV file (setting "AudioOutput": "null" or
// "wav:<path>"), so every file callback runs on the thread that calls update().
// Not thread-safe: one thread drives a system.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snd {

// Result codes. The file-system ones are the values the device's callbacks answer with.
enum Result : int {
  OK = 0,
  ERR_CHANNEL_ALLOC = 8,
  ERR_FILE_BAD = 19,
  ERR_FILE_EOF = 22,
  ERR_FILE_NOTFOUND = 23,
  ERR_FORMAT = 25,
  ERR_INVALID_PARAM = 36,
  ERR_INVALID_HANDLE = 37,
  ERR_MEMORY = 43,
  ERR_OUTPUT_INIT = 50,
  ERR_UNINITIALIZED = 69,
};

// Mode bits of a sound.
enum Mode : unsigned {
  MODE_LOOP_OFF = 0x01,
  MODE_LOOP_NORMAL = 0x02,
  MODE_2D = 0x08,
  MODE_3D = 0x10,
  MODE_HARDWARE = 0x20,
};

using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void* userData);
using FileSeekCallback = Result (*)(void* handle, unsigned position, void* userData);

constexpr int kOutputRate = 44100;
constexpr int kMaxGroupName = 127;  // bytes a group name may have

void Debug_SetLevel(int level);
int Debug_GetLevel();

class System;
class Sound;
class ChannelGroup;
struct Voice;

// A handle to a playing voice. It goes stale when the voice ends or is stopped; every call on a
// stale handle answers ERR_INVALID_HANDLE (isPlaying also reports false).
class Channel {
public:
  Channel() = default;
  Result setPaused(bool paused);
  Result getPaused(bool* paused) const;
  Result setVolume(float volume);
  Result getVolume(float* volume) const;
  Result setFrequency(float hz);
  Result getFrequency(float* hz) const;
  Result setPan(float pan);
  Result getPan(float* pan) const;
  Result setMute(bool mute);
  Result getMute(bool* mute) const;
  Result stop();
  Result isPlaying(bool* playing) const;
  Result setChannelGroup(ChannelGroup* group);
  Result getChannelGroup(ChannelGroup** group) const;
  Result setUserData(void* data);
  Result getUserData(void** data) const;
  bool isNull() const { return m_system == nullptr; }

private:
  friend class System;
  Channel(System* system, uint32_t index, uint32_t generation)
      : m_system(system), m_index(index), m_generation(generation) {}
  Voice* voice() const;
  System* m_system = nullptr;
  uint32_t m_index = 0;
  uint32_t m_generation = 0;
};

class ChannelGroup {
public:
  Result getName(char* name, int length) const;
  Result setVolume(float volume);
  Result getVolume(float* volume) const;
  Result setPitch(float pitch);
  Result getPitch(float* pitch) const;
  Result setPaused(bool paused);
  Result getPaused(bool* paused) const;
  Result setMute(bool mute);
  Result getMute(bool* mute) const;
  Result setUserData(void* data) { m_userData = data; return OK; }
  Result getUserData(void** data) const;
  Result getNumChannels(int* count) const;
  // Stops every voice in the group.
  Result stop();
  // Frees the group; its voices move to the master group. The master group cannot be released.
  Result release();

private:
  friend class System;
  friend struct Voice;
  ChannelGroup(System* system, std::string name, ChannelGroup* parent)
      : m_system(system), m_name(std::move(name)), m_parent(parent) {}
  System* m_system;
  std::string m_name;
  ChannelGroup* m_parent;
  float m_volume = 1;
  float m_pitch = 1;
  bool m_paused = false;
  bool m_mute = false;
  void* m_userData = nullptr;
};

class System {
public:
  ~System();
  unsigned getVersion() const { return 0x00010000; }
  // Opens the output chosen by the "AudioOutput" setting (or by setOutput before init).
  Result init(int maxChannels, unsigned flags, void* extraDriverData);
  bool isInitialized() const { return m_initialized; }
  Result getDriver(int* driver) const;
  Result getDriverInfo(int driver, char* name, int length) const;
  Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                       FileSeekCallback seek, int blockAlign);
  Result getMasterChannelGroup(ChannelGroup** group);
  Result createChannelGroup(const char* name, ChannelGroup** group);
  Result createSound(const char* name, unsigned mode, void* exInfo, Sound** sound);
  Result createStream(const char* name, unsigned mode, void* exInfo, Sound** sound);
  // Starts the sound on a free voice in the master group.
  Result playSound(Sound* sound, bool paused, Channel* channel);
  // Mixes the time that passed since the last update (at most one second) into the output.
  Result update();
  Result release();

  // Where the mix goes: "null" or "wav:<path>"; before init.
  void setOutput(const std::string& output) { m_output = output; }
  // The clock update() measures elapsed time with, in seconds (tests drive it).
  void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
  uint64_t framesMixed() const { return m_framesMixed; }
  // The most recent mixed frames (interleaved stereo), for tests and the null sink.
  const std::vector<int16_t>& lastMix() const { return m_lastMix; }
  // Mixes exactly `frames` output frames now (benchmarks).
  void mixFrames(unsigned frames);

  struct Impl;

private:
  friend Result System_Create(System** system);
  friend class Channel;
  friend class ChannelGroup;
  friend class Sound;
  System();
  Result createSoundImpl(const char* name, unsigned mode, bool stream, Sound** sound);
  Voice* voiceAt(uint32_t index, uint32_t generation) const;
  void detachGroup(ChannelGroup* group, bool stopVoices);
  void soundReleased(Sound* sound);

  std::unique_ptr<Impl> m_impl;
  std::string m_output;
  std::function<double()> m_clock;
  bool m_initialized = false;
  uint64_t m_framesMixed = 0;
  std::vector<int16_t> m_lastMix;
};

Result System_Create(System** system);

class Sound {
public:
  Result release();
  Result setMode(unsigned mode);
  Result getMode(unsigned* mode) const;
  // Frames of the decoded sound (streams: 0 until played to the end once).
  Result getLength(unsigned* frames) const;
  Result getDefaults(float* frequency, int* channels) const;

  struct Data;

private:
  friend class System;
  friend struct Voice;
  Sound() = default;
  ~Sound();
  System* m_system = nullptr;
  std::unique_ptr<Data> m_data;
};

}  // namespace snd
