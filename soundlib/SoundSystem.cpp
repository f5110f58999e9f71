/*
 * Mixes sounds in software. createSound decodes a file fully into memory, while createStream keeps
 * its decoder open, and playSound ties either one to a free voice slot. update() turns elapsed
 * clock time into a frame count, and mixFrames then advances the active voices, sums them in
 * floating point, clamps the sum to 16 bits and passes it to the sink. A Channel holds only a slot
 * index and a generation, looked up again on each call, so handles to ended voices stop resolving.
 * Voices point at sounds and groups without owning them, so releasing either must first end or
 * move its voices. init() has to succeed before sounds or groups can be created.
 */
#include "soundlib/SoundSystem.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "config/ClientSettings.h"
#include "soundlib/SoundDecoders.h"

namespace snd {

namespace {
int g_debugLevel = 1;
constexpr unsigned kMaxVoices = 4095;
constexpr size_t kMaxDecodedSamples = size_t(64) << 20;  // 128 MiB of 16-bit samples per sound
constexpr unsigned kStreamWindow = 4096;                  // frames decoded at a time
// Bounds how far one output frame can step through a sound: at pitch 1 this is 1000000 / 44100,
// about 22.7 source frames.
constexpr float kMaxFrequency = 1000000.f;

// NaN becomes silence; 1.7 becomes 1 and -0.2 becomes 0.
float clampVolume(float v) { return std::isnan(v) ? 0.f : std::min(1.f, std::max(0.f, v)); }
// NaN is caught first because the comparisons below would turn it into -1, which is hard left.
float clampPan(float p) { return std::isnan(p) ? 0.f : std::min(1.f, std::max(-1.f, p)); }
// False for NaN, infinities, zero and negatives. Frequency and pitch must pass it so that a
// voice's position moves forward.
bool positive(float v) { return std::isfinite(v) && v > 0; }

// Where the mix goes.
class Sink {
public:
  // Samples are interleaved left and right, so a write of n frames carries 2n samples.
  virtual ~Sink() = default;
  virtual bool write(const int16_t* samples, unsigned frames) = 0;
};

class NullSink : public Sink {
public:
  // Reports success and drops the samples; voices still advance and end as they would with a real
  // output.
  bool write(const int16_t*, unsigned) override { return true; }
};

// A 44.1 kHz stereo 16-bit WAV file whose header is kept true after every write.
class WavSink : public Sink {
public:
  // The header is written at once, so a run that mixes nothing still leaves a well-formed file
  // with no samples. If that write fails, destroying the sink closes the file.
  static std::unique_ptr<WavSink> open(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    std::unique_ptr<WavSink> sink(new WavSink(f));
    if (!sink->writeHeader()) return nullptr;
    return sink;
  }
  ~WavSink() override { std::fclose(m_file); }
  bool write(const int16_t* samples, unsigned frames) override {
    if (frames == 0) return true;
    std::vector<unsigned char> bytes(frames * 4u);
    // Samples are split into bytes by hand, low byte first, because WAV is little-endian whatever
    // the host is.
    for (unsigned i = 0; i < frames * 2u; ++i) {
      const uint16_t s = static_cast<uint16_t>(samples[i]);
      bytes[i * 2] = static_cast<unsigned char>(s & 0xFF);
      bytes[i * 2 + 1] = static_cast<unsigned char>(s >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) return false;
    m_dataBytes += static_cast<uint32_t>(bytes.size());
    // writeHeader leaves the file position just after the header, so without the seek to the end
    // the next write would overwrite the first samples.
    return writeHeader() && std::fseek(m_file, 0, SEEK_END) == 0;
  }

private:
  explicit WavSink(FILE* f) : m_file(f) {}
  bool writeHeader() {
    unsigned char h[44];
    // Stores the low byte first: 44100 is 0xAC44 and becomes 44 AC 00 00.
    auto put32 = [&](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto put16 = [&](int at, uint16_t v) {
      h[at] = static_cast<unsigned char>(v);
      h[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the data. After
    // 100 frames that is 36 + 400 = 436.
    put32(4, 36 + m_dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, kOutputRate);
    // Bytes per second: 44100 frames of 4 bytes, or 176400.
    put32(28, kOutputRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(40, m_dataBytes);
    return std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, 44, m_file) == 44 && std::fflush(m_file) == 0;
  }
  FILE* m_file;
  uint32_t m_dataBytes = 0;
};

}  // namespace

void Debug_SetLevel(int level) { g_debugLevel = level; }
int Debug_GetLevel() { return g_debugLevel; }

// The stream flag decides which storage is filled: pcm for whole sounds, source for streams. A
// stream's decoder is shared state, so only one voice at a time can play it.
struct Sound::Data {
  std::string name;
  unsigned mode = 0;
  bool stream = false;
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> pcm;               // whole sounds
  std::unique_ptr<SoundSource> source;    // streams
  unsigned length = 0;                    // frames; streams: known once played to the end
};

// One reusable slot. While active is true, sound and group are set, and data() relies on that.
struct Voice {
  bool active = false;
  uint32_t generation = 0;
  Sound* sound = nullptr;
  ChannelGroup* group = nullptr;
  // Counted in source frames, with a fraction, from the start of the sound.
  double position = 0;
  float volume = 1;
  float frequency = 0;
  float pan = 0;
  bool paused = false;
  bool mute = false;
  void* userData = nullptr;
  std::vector<int16_t> window;  // streams: decoded frames [windowStart, windowStart + windowFrames)
  uint64_t windowStart = 0;
  unsigned windowFrames = 0;

  Sound::Data& data() const { return *sound->m_data; }
  // Raising the generation is what makes existing Channel handles to this slot go stale.
  void end() {
    active = false;
    sound = nullptr;
    group = nullptr;
    userData = nullptr;
    ++generation;
  }
  // Multiplies volumes up the parent chain: a voice at 0.5 in a group at 0.5 under a master at 0.8
  // gives 0.2. Mute at any level gives 0, but the voice keeps moving through its sound.
  float gain() const {
    float g = volume;
    for (ChannelGroup* c = group; c; c = c->m_parent) {
      if (c->m_mute) return 0;
      g *= c->m_volume;
    }
    return mute ? 0 : g;
  }
  // A pause at any level of the chain holds the voice, and its position then stays where it is.
  bool held() const {
    if (paused) return true;
    for (ChannelGroup* c = group; c; c = c->m_parent)
      if (c->m_paused) return true;
    return false;
  }
  double pitch() const {
    double p = 1;
    for (ChannelGroup* c = group; c; c = c->m_parent) p *= c->m_pitch;
    return p;
  }
};

struct System::Impl {
  FileHooks hooks;
  std::vector<Voice> voices;
  std::vector<std::unique_ptr<ChannelGroup>> groups;  // master first
  // Owned here until Sound::release takes a sound out; the System destructor deletes the rest.
  std::vector<Sound*> sounds;
  std::unique_ptr<Sink> sink;
  std::string driverName;
  double lastTime = 0;
  bool haveTime = false;
  // Fraction of a frame left over from the last update, always below 1.
  double carry = 0;
  std::vector<float> accum;
};

// ---- Channel ----------------------------------------------------------------------------

Voice* Channel::voice() const { return m_system ? m_system->voiceAt(m_index, m_generation) : nullptr; }

// Declares v and may return from the caller, so it has to come first in a handle method.
#define SND_VOICE_OR_INVALID \
  Voice* v = voice();        \
  if (!v) return ERR_INVALID_HANDLE

Result Channel::setPaused(bool paused) { SND_VOICE_OR_INVALID; v->paused = paused; return OK; }
Result Channel::getPaused(bool* paused) const { SND_VOICE_OR_INVALID; *paused = v->paused; return OK; }
Result Channel::setVolume(float volume) { SND_VOICE_OR_INVALID; v->volume = clampVolume(volume); return OK; }
Result Channel::getVolume(float* volume) const { SND_VOICE_OR_INVALID; *volume = v->volume; return OK; }
Result Channel::setFrequency(float hz) {
  SND_VOICE_OR_INVALID;
  if (!positive(hz)) return ERR_INVALID_PARAM;
  v->frequency = std::min(hz, kMaxFrequency);
  return OK;
}
Result Channel::getFrequency(float* hz) const { SND_VOICE_OR_INVALID; *hz = v->frequency; return OK; }
Result Channel::setPan(float pan) { SND_VOICE_OR_INVALID; v->pan = clampPan(pan); return OK; }
Result Channel::getPan(float* pan) const { SND_VOICE_OR_INVALID; *pan = v->pan; return OK; }
Result Channel::setMute(bool mute) { SND_VOICE_OR_INVALID; v->mute = mute; return OK; }
Result Channel::getMute(bool* mute) const { SND_VOICE_OR_INVALID; *mute = v->mute; return OK; }
Result Channel::stop() { SND_VOICE_OR_INVALID; v->end(); return OK; }
// Does not use the macro, because it must store false before answering ERR_INVALID_HANDLE. A
// paused voice still counts as playing.
Result Channel::isPlaying(bool* playing) const {
  Voice* v = voice();
  *playing = v != nullptr;
  return v ? OK : ERR_INVALID_HANDLE;
}
Result Channel::setChannelGroup(ChannelGroup* group) {
  SND_VOICE_OR_INVALID;
  // Null selects the master group, so an active voice is never without a group.
  v->group = group ? group : m_system->m_impl->groups.front().get();
  return OK;
}
Result Channel::getChannelGroup(ChannelGroup** group) const { SND_VOICE_OR_INVALID; *group = v->group; return OK; }
Result Channel::setUserData(void* data) { SND_VOICE_OR_INVALID; v->userData = data; return OK; }
Result Channel::getUserData(void** data) const { SND_VOICE_OR_INVALID; *data = v->userData; return OK; }

#undef SND_VOICE_OR_INVALID

// ---- ChannelGroup -----------------------------------------------------------------------

Result ChannelGroup::getName(char* name, int length) const {
  if (!name || length <= 0) return ERR_INVALID_PARAM;
  // A name longer than the buffer is cut and still null-terminated.
  std::snprintf(name, static_cast<size_t>(length), "%s", m_name.c_str());
  return OK;
}
Result ChannelGroup::setVolume(float volume) { m_volume = clampVolume(volume); return OK; }
Result ChannelGroup::getVolume(float* volume) const { *volume = m_volume; return OK; }
Result ChannelGroup::setPitch(float pitch) {
  if (!positive(pitch)) return ERR_INVALID_PARAM;
  m_pitch = std::min(pitch, 64.f);
  return OK;
}
Result ChannelGroup::getPitch(float* pitch) const { *pitch = m_pitch; return OK; }
Result ChannelGroup::setPaused(bool paused) { m_paused = paused; return OK; }
Result ChannelGroup::getPaused(bool* paused) const { *paused = m_paused; return OK; }
Result ChannelGroup::setMute(bool mute) { m_mute = mute; return OK; }
Result ChannelGroup::getMute(bool* mute) const { *mute = m_mute; return OK; }
Result ChannelGroup::getUserData(void** data) const { *data = m_userData; return OK; }
// Counts only voices assigned directly to this group. Voices in a named group are not in the
// master's count, although the master's volume, pitch, pause and mute do reach them.
Result ChannelGroup::getNumChannels(int* count) const {
  int n = 0;
  for (const Voice& v : m_system->m_impl->voices)
    if (v.active && v.group == this) ++n;
  *count = n;
  return OK;
}
Result ChannelGroup::stop() {
  for (Voice& v : m_system->m_impl->voices)
    if (v.active && v.group == this) v.end();
  return OK;
}
Result ChannelGroup::release() {
  if (!m_parent) return ERR_INVALID_PARAM;  // the master group lives as long as the system
  m_system->detachGroup(this, false);       // deletes this
  return OK;
}

// ---- Sound ------------------------------------------------------------------------------

Sound::~Sound() = default;

Result Sound::release() {
  // Voices hold a bare pointer to the sound, so they must be ended before it is deleted.
  if (m_system) m_system->soundReleased(this);
  delete this;
  return OK;
}
// Voices read the mode when they run out of frames, so a change here also decides whether one
// already playing will loop.
Result Sound::setMode(unsigned mode) {
  m_data->mode = mode;
  return OK;
}
Result Sound::getMode(unsigned* mode) const { *mode = m_data->mode; return OK; }
Result Sound::getLength(unsigned* frames) const { *frames = m_data->length; return OK; }
Result Sound::getDefaults(float* frequency, int* channels) const {
  if (frequency) *frequency = static_cast<float>(m_data->rate);
  if (channels) *channels = m_data->channels;
  return OK;
}

// ---- System -----------------------------------------------------------------------------

Result System_Create(System** system) {
  if (!system) return ERR_INVALID_PARAM;
  *system = new System();
  return OK;
}

System::System() : m_impl(new Impl()) {
  // A steady clock does not jump when the system time is set; setClock can replace it.
  m_clock = [] {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  };
}

System::~System() {
  // Sounds not yet released die with the system, so their pointers must not be used afterwards.
  for (Sound* s : m_impl->sounds) {
    s->m_system = nullptr;
    delete s;
  }
}

Result System::init(int maxChannels, unsigned, void*) {
  if (m_initialized) return ERR_INVALID_PARAM;
  if (maxChannels < 1) return ERR_INVALID_PARAM;
  // A value given to setOutput wins over the setting, and with neither the output is "null".
  std::string output = m_output.empty() ? config::ClientSettings::get("AudioOutput", "null") : m_output;
  if (output == "null") {
    m_impl->sink = std::make_unique<NullSink>();
    m_impl->driverName = "null output";
  } else if (output.compare(0, 4, "wav:") == 0 && output.size() > 4) {
    // "wav:out.wav" opens out.wav. A bare "wav:", an unknown name or a file that cannot be opened
    // leaves the sink null; init then fails with the system uninitialized, and may be called
    // again.
    m_impl->sink = WavSink::open(output.substr(4));
    m_impl->driverName = "wav file output";
  }
  if (!m_impl->sink) return ERR_OUTPUT_INIT;
  // The table is sized once, here, so slot indexes held by Channels stay valid. A request for
  // 10000 gives 4095.
  m_impl->voices.resize(std::min<unsigned>(static_cast<unsigned>(maxChannels), kMaxVoices));
  // The master must be the first entry: other code finds it with groups.front() and knows it by
  // its null parent.
  m_impl->groups.emplace_back(new ChannelGroup(this, "master", nullptr));
  m_initialized = true;
  return OK;
}

Result System::getDriver(int* driver) const {
  if (!m_initialized) return ERR_UNINITIALIZED;
  *driver = 0;
  return OK;
}

Result System::getDriverInfo(int driver, char* name, int length) const {
  if (!m_initialized) return ERR_UNINITIALIZED;
  if (driver != 0 || !name || length <= 0) return ERR_INVALID_PARAM;
  std::snprintf(name, static_cast<size_t>(length), "%s", m_impl->driverName.c_str());
  return OK;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, int) {
  // The hooks are handed over when a sound is created, so set them before creating sounds that
  // should use them.
  m_impl->hooks = FileHooks{open, close, read, seek};
  return OK;
}

Result System::getMasterChannelGroup(ChannelGroup** group) {
  if (!m_initialized) return ERR_UNINITIALIZED;
  *group = m_impl->groups.front().get();
  return OK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group) {
  if (!m_initialized) return ERR_UNINITIALIZED;
  if (!group) return ERR_INVALID_PARAM;
  std::string n = name ? name : "";
  // 127 bytes are accepted and 128 refused. A null name counts as empty, and duplicate names are
  // allowed.
  if (n.size() > static_cast<size_t>(kMaxGroupName)) return ERR_INVALID_PARAM;
  m_impl->groups.emplace_back(new ChannelGroup(this, n, m_impl->groups.front().get()));
  *group = m_impl->groups.back().get();
  return OK;
}

Result System::createSound(const char* name, unsigned mode, void*, Sound** sound) {
  return createSoundImpl(name, mode, false, sound);
}

Result System::createStream(const char* name, unsigned mode, void*, Sound** sound) {
  return createSoundImpl(name, mode, true, sound);
}

// Nothing is registered until the end, so each early return frees the file, decoder and samples
// through their owners.
Result System::createSoundImpl(const char* name, unsigned mode, bool stream, Sound** sound) {
  if (!m_initialized) return ERR_UNINITIALIZED;
  if (!name || !sound) return ERR_INVALID_PARAM;
  Result r = OK;
  std::unique_ptr<SoundFile> file = SoundFile::open(m_impl->hooks, name, &r);
  if (!file) return r;
  std::unique_ptr<SoundSource> source = openSource(std::move(file), &r);
  if (!source) return r;
  auto data = std::make_unique<Sound::Data>();
  data->name = name;
  data->mode = mode;
  data->stream = stream;
  data->rate = source->rate();
  data->channels = source->channels();
  if (stream) {
    // The decoder stays with the sound, and length stays 0 until a voice reaches the end.
    data->source = std::move(source);
  } else {
    // Room for two channels, the most a source delivers.
    std::vector<int16_t> chunk(kStreamWindow * 2);
    for (;;) {
      unsigned got = source->read(chunk.data(), kStreamWindow);
      if (got == 0) break;
      const size_t samples = size_t(got) * data->channels;
      // Tested before appending, since the decoded length is not known in advance. 64 Mi samples
      // are about 12.7 minutes of 44.1 kHz stereo.
      if (data->pcm.size() + samples > kMaxDecodedSamples) return ERR_MEMORY;
      data->pcm.insert(data->pcm.end(), chunk.begin(), chunk.begin() + static_cast<long>(samples));
    }
    data->length = static_cast<unsigned>(data->pcm.size() / data->channels);
  }
  Sound* s = new Sound();
  s->m_system = this;
  s->m_data = std::move(data);
  m_impl->sounds.push_back(s);
  *sound = s;
  return OK;
}

Result System::playSound(Sound* sound, bool paused, Channel* channel) {
  if (!m_initialized) return ERR_UNINITIALIZED;
  if (!sound || !channel) return ERR_INVALID_PARAM;
  if (sound->m_data->stream) {
    // A stream has one read position: starting it again takes it from the voice playing it.
    for (Voice& v : m_impl->voices)
      if (v.active && v.sound == sound) v.end();
    // A new voice starts with an empty window at frame 0, so the decoder has to be at frame 0 too.
    if (!sound->m_data->source->rewind()) return ERR_FILE_BAD;
  }
  for (uint32_t i = 0; i < m_impl->voices.size(); ++i) {
    Voice& v = m_impl->voices[i];
    if (v.active) continue;
    // The generation must survive the reset; if it went back to 0, a handle from an earlier use of
    // the slot could match again.
    const uint32_t generation = v.generation;
    v = Voice();
    v.generation = generation;
    v.active = true;
    v.sound = sound;
    v.group = m_impl->groups.front().get();
    // Starting at the sound's own rate plays it at its natural speed whatever the output rate.
    v.frequency = static_cast<float>(sound->m_data->rate);
    v.paused = paused;
    *channel = Channel(this, i, generation);
    return OK;
  }
  // No playing voice is displaced when all slots are taken.
  return ERR_CHANNEL_ALLOC;
}

Voice* System::voiceAt(uint32_t index, uint32_t generation) const {
  if (index >= m_impl->voices.size()) return nullptr;
  Voice& v = m_impl->voices[index];
  // A slot reused since the handle was made is active but has a higher generation, so the handle
  // gets null.
  return v.active && v.generation == generation ? &v : nullptr;
}

void System::detachGroup(ChannelGroup* group, bool stopVoices) {
  ChannelGroup* master = m_impl->groups.front().get();
  // Voices leave the group before the erase below destroys it; otherwise gain(), held() and
  // pitch() would follow a dangling pointer.
  for (Voice& v : m_impl->voices) {
    if (!v.active || v.group != group) continue;
    if (stopVoices) v.end();
    else v.group = master;
  }
  auto& groups = m_impl->groups;
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [group](const std::unique_ptr<ChannelGroup>& g) { return g.get() == group; }),
               groups.end());
}

void System::soundReleased(Sound* sound) {
  for (Voice& v : m_impl->voices)
    if (v.active && v.sound == sound) v.end();
  auto& sounds = m_impl->sounds;
  // Taken off the list so that the System destructor does not delete it a second time.
  sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
}

namespace {

// The frame at index i of a voice's sound into out[0..1]; false past the end of the sound.
bool frameAt(Voice& v, uint64_t i, float* left, float* right) {
  Sound::Data& d = v.data();
  const int16_t* p;
  if (!d.stream) {
    if (i >= d.length) return false;
    p = &d.pcm[i * d.channels];
  } else {
    // Loops because a fast voice can step over more than one window's worth of frames.
    while (i >= v.windowStart + v.windowFrames) {
      // The last frame stays in the window: interpolation looks one frame ahead.
      v.window.resize(size_t(kStreamWindow) * d.channels);
      unsigned keep = 0;
      if (v.windowFrames > 0) {
        std::copy_n(v.window.begin() + (v.windowFrames - 1) * d.channels, d.channels, v.window.begin());
        // With frames 0 to 4095 held and 4096 wanted, frame 4095 moves to slot 0, windowStart
        // becomes 4095, and a full read of 4095 more covers 4095 to 8190.
        v.windowStart += v.windowFrames - 1;
        keep = 1;
      }
      const unsigned got = d.source->read(v.window.data() + keep * d.channels, kStreamWindow - keep);
      v.windowFrames = keep + got;
      if (got == 0) {
        // The end is found only by a read that gives nothing. For a 10000-frame stream the window
        // then holds just frame 9999, so the length is 9999 + 1.
        d.length = static_cast<unsigned>(std::min<uint64_t>(v.windowStart + v.windowFrames, UINT32_MAX));
        return false;
      }
    }
    if (i < v.windowStart) return false;  // behind the window: only after a loop wrapped
    p = &v.window[(i - v.windowStart) * d.channels];
  }
  *left = p[0];
  *right = d.channels == 2 ? p[1] : p[0];
  return true;
}

// MODE_LOOP_OFF wins when both bits are set, and with neither the sound plays once.
bool loops(const Voice& v) { return (v.data().mode & MODE_LOOP_NORMAL) && !(v.data().mode & MODE_LOOP_OFF); }

// Moves a voice back to the start of its sound; false when it cannot loop.
bool wrap(Voice& v) {
  Sound::Data& d = v.data();
  // A length of 0 has nothing to repeat and would make the fmod below yield NaN.
  if (!loops(v) || d.length == 0) return false;
  // Keeps the overshoot so the loop stays in time: position 1000.5 in a 1000-frame sound becomes
  // 0.5.
  v.position = std::fmod(v.position, static_cast<double>(d.length));
  if (d.stream) {
    if (!d.source->rewind()) return false;
    // Matches the window to the rewound decoder. With no frames held, the next refill carries
    // nothing over from the previous pass.
    v.windowStart = 0;
    v.windowFrames = 0;
  }
  return true;
}

void mixVoice(Voice& v, float* accum, unsigned frames) {
  // Leaves before the position moves, so a paused voice resumes exactly where it stopped.
  if (v.held()) return;
  const float gain = v.gain();
  const float pan = v.pan;
  // Panning only lowers the opposite side: 0.25 gives left 0.75 and right 1, and the centre leaves
  // both at full level.
  const float gl = pan > 0 ? 1 - pan : 1;
  const float gr = pan < 0 ? 1 + pan : 1;
  // Source frames per output frame: a 22050 Hz sound at pitch 1 steps by 0.5. Like the gain, it is
  // fixed for the whole call, so changes are heard from the next mix.
  const double step = static_cast<double>(v.frequency) * v.pitch() / kOutputRate;
  for (unsigned f = 0; f < frames; ++f) {
    uint64_t idx = static_cast<uint64_t>(v.position);
    float l0, r0;
    if (!frameAt(v, idx, &l0, &r0)) {
      if (!wrap(v)) {
        v.end();
        return;
      }
      idx = static_cast<uint64_t>(v.position);
      // A second miss, right after wrapping, ends the voice instead of trying again without end.
      if (!frameAt(v, idx, &l0, &r0)) {
        v.end();
        return;
      }
    }
    const double frac = v.position - static_cast<double>(idx);
    // Linear interpolation: a quarter of the way from 100 to 200 gives 125. Whole positions need
    // no look-ahead, and on the last frame, where there is no next one, the sample is used as it
    // is.
    if (frac > 0) {
      float l1, r1;
      if (frameAt(v, idx + 1, &l1, &r1)) {
        l0 += static_cast<float>((l1 - l0) * frac);
        r0 += static_cast<float>((r1 - r0) * frac);
      }
    }
    accum[f * 2] += l0 * gain * gl;
    accum[f * 2 + 1] += r0 * gain * gr;
    v.position += step;
  }
}

}  // namespace

void System::mixFrames(unsigned frames) {
  if (!m_initialized || frames == 0) return;
  // Zeroed for each mix because voices add into it, and silence remains if none is active.
  m_impl->accum.assign(size_t(frames) * 2, 0.f);
  for (Voice& v : m_impl->voices)
    if (v.active) mixVoice(v, m_impl->accum.data(), frames);
  m_lastMix.resize(size_t(frames) * 2);
  for (size_t i = 0; i < m_lastMix.size(); ++i) {
    // Voices are summed at full precision and limited only here, so two at 20000 give 32767 and
    // not a wrapped negative value.
    const float s = std::nearbyint(m_impl->accum[i]);
    m_lastMix[i] = static_cast<int16_t>(std::max(-32768.f, std::min(32767.f, s)));
  }
  m_impl->sink->write(m_lastMix.data(), frames);
  m_framesMixed += frames;
}

Result System::update() {
  if (!m_initialized) return ERR_UNINITIALIZED;
  const double now = m_clock();
  // The first reading only sets the starting point. A reading that is not finite clears it, so the
  // next finite one starts afresh and mixes nothing.
  if (!m_impl->haveTime || !std::isfinite(now)) {
    m_impl->haveTime = std::isfinite(now);
    m_impl->lastTime = now;
    return OK;
  }
  double elapsed = now - m_impl->lastTime;
  m_impl->lastTime = now;
  // A clock that stands still or goes back mixes nothing, and timing goes on from the new reading.
  if (!(elapsed > 0)) return OK;
  // After a long stall at most 44100 frames are mixed; the remaining time is dropped, not caught
  // up later.
  elapsed = std::min(elapsed, 1.0);
  // Carrying the fraction keeps output from drifting behind the clock: updates of 0.0101 s are
  // 445.41 frames each, mixed as 445, 445, then 446.
  const double exact = elapsed * kOutputRate + m_impl->carry;
  const unsigned frames = static_cast<unsigned>(exact);
  m_impl->carry = exact - frames;
  mixFrames(frames);
  return OK;
}

// Also frees the groups and remaining sounds, so no handle or pointer from this system may be used
// afterwards.
Result System::release() {
  delete this;
  return OK;
}

}  // namespace snd
