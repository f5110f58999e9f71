// The sound stand-in: decoding, mixing rules and handles, through a system driven by a test
// clock into its last mix and a WAV file.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include "fixtures/SoundFiles.h"
#include "fixtures/TempDir.h"
#include "soundlib/SoundSystem.h"

using namespace zortest;

namespace {

// Runs a system on a clock that reads now, so time passes only when a test moves it. Tests load a
// sound from bytes, play it and compare the samples that mix returns. TearDown releases the system
// before dir is destroyed.
class SoundSystemTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running with a system that did not start.
  void SetUp() override { ASSERT_EQ(start("null"), snd::OK); }
  void TearDown() override {
    if (system) system->release();
  }
  // Output and clock are set before init, and the first update comes before any sound plays, so
  // later mixes count from a known time.
  snd::Result start(const std::string& output) {
    snd::System_Create(&system);
    system->setOutput(output);
    system->setClock([this] { return now; });
    snd::Result r = system->init(32, 0, nullptr);
    if (r == snd::OK) system->update();  // the clock's starting point
    return r;
  }
  // Mixes exactly `frames` frames and returns them.
  std::vector<int16_t> mix(unsigned frames) {
    // The sum can round to just under a whole frame, which would lose one. At 44100 frames a
    // second the extra 1e-9 s is about 0.00004 of a frame, enough to make up for that without
    // adding a frame.
    now += static_cast<double>(frames) / snd::kOutputRate + 1e-9;
    system->update();
    return system->lastMix();
  }
  // Writes the bytes to a file first, because the system opens sounds by path. A failure is
  // recorded without ending the test, so callers that must not go on with a null sound assert on
  // the result. The sound is the caller's to release.
  snd::Sound* load(const std::string& name, const std::string& bytes, unsigned mode, bool stream = false) {
    writeFile(dir.file(name), bytes);
    snd::Sound* sound = nullptr;
    snd::Result r = stream ? system->createStream(dir.file(name).c_str(), mode, nullptr, &sound)
                           : system->createSound(dir.file(name).c_str(), mode, nullptr, &sound);
    EXPECT_EQ(r, snd::OK) << name;
    return sound;
  }
  snd::Channel play(snd::Sound* sound) {
    snd::Channel ch;
    EXPECT_EQ(system->playSound(sound, false, &ch), snd::OK);
    return ch;
  }

  TempDir dir;
  snd::System* system = nullptr;
  // Starts away from zero: a system that counted from time 0 would see 100 seconds pass before the
  // first mix.
  double now = 100;
};

// Stereo output of a mono or stereo input, frame by frame.
std::vector<int16_t> asStereo(const std::vector<int16_t>& in, int channels, size_t frames) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; ++i) {
    out.push_back(in[i * channels]);
    // Mono repeats its one sample on the right: frame 3 gives in[3] twice. In stereo, frame 3
    // gives in[6] and in[7].
    out.push_back(in[i * channels + (channels == 2 ? 1 : 0)]);
  }
  return out;
}

TEST_F(SoundSystemTest, DecodedFilesPlaySampleForSample) {
  struct Case {
    const char* name;
    int channels;
    int bits;
    bool stream;
  } cases[] = {{"stereo16.wav", 2, 16, false}, {"mono16.wav", 1, 16, false}, {"mono8.wav", 1, 8, false},
               {"stream16.wav", 2, 16, true}, {"streammono.wav", 1, 16, true}};
  for (const Case& c : cases) {
    std::vector<int16_t> samples = sawTooth(5000, c.channels);
    // The low byte is cleared before the file is written, so the same vector serves as input and
    // as expected output: 0x1234 becomes 0x1200, and -1 becomes -256.
    if (c.bits == 8)
      for (int16_t& s : samples) s = static_cast<int16_t>(s & ~0xFF);  // what 8 bits keep
    // The files use the output rate, so one source frame gives one output frame and the comparison
    // can be exact.
    snd::Sound* sound = load(c.name, wavBytes(snd::kOutputRate, c.channels, c.bits, samples),
                             snd::MODE_LOOP_OFF, c.stream);
    ASSERT_NE(sound, nullptr);
    play(sound);
    std::vector<int16_t> out = mix(5000);
    EXPECT_EQ(out, asStereo(samples, c.channels, 5000)) << c.name;
    sound->release();
  }
}

TEST_F(SoundSystemTest, OggPlaysAsTheReferenceDecoderReadsIt) {
  // The expected samples come from decoding the same bytes independently, not from the saw tooth,
  // so any change made by the encoding does not count as an error.
  const std::string bytes = oggBytes(snd::kOutputRate, 2, sawTooth(20000, 2));
  int channels = 0;
  const std::vector<int16_t> reference = decodeOgg(bytes, &channels);
  ASSERT_EQ(channels, 2);
  // The reference may be longer than the sound put in, but not shorter: std::equal below takes its
  // length from the mix and would read past a shorter reference.
  ASSERT_GE(reference.size(), 2u * 20000);
  for (bool stream : {false, true}) {
    snd::Sound* sound = load(stream ? "s.ogg" : "w.ogg", bytes, snd::MODE_LOOP_OFF, stream);
    ASSERT_NE(sound, nullptr);
    play(sound);
    std::vector<int16_t> out = mix(20000);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), reference.begin())) << "stream " << stream;
    sound->release();
  }
}

TEST_F(SoundSystemTest, LoopingSoundsWrapAndOneShotsEnd) {
  const std::vector<int16_t> samples = sawTooth(100, 2);
  for (bool stream : {false, true}) {
    snd::Sound* loop = load(stream ? "ls.wav" : "lw.wav", wavBytes(snd::kOutputRate, 2, 16, samples),
                            snd::MODE_LOOP_NORMAL, stream);
    snd::Channel ch = play(loop);
    // 250 frames of a 100-frame sound are two full passes and a half, so output frame 230 must
    // equal source frame 30.
    std::vector<int16_t> out = mix(250);
    for (size_t i = 0; i < 250; ++i) ASSERT_EQ(out[i * 2], samples[(i % 100) * 2]) << i << " stream " << stream;
    bool playing = false;
    ch.isPlaying(&playing);
    EXPECT_TRUE(playing);
    // Switched to play once, it ends at the end of the sound.
    loop->setMode(snd::MODE_LOOP_OFF);
    // The voice stands at frame 50 after the mix above, so 50 frames remain and 200 are more than
    // enough to end it.
    mix(200);
    EXPECT_EQ(ch.isPlaying(&playing), snd::ERR_INVALID_HANDLE);
    // The variable was true before, so this shows that isPlaying writes false even when it returns
    // an error.
    EXPECT_FALSE(playing);
    loop->release();
  }
}

TEST_F(SoundSystemTest, StaleHandlesTouchNothing) {
  snd::Sound* sound = load("a.wav", wavBytes(snd::kOutputRate, 1, 16, sawTooth(10, 1)), snd::MODE_LOOP_OFF);
  snd::Channel first = play(sound);
  mix(50);  // the one-shot ended; its voice is free again
  // A constant sample makes the check below independent of the play position. It would read 0
  // instead of 1000 if the stale handle's setVolume(0) reached the new voice.
  snd::Sound* loop = load("b.wav", wavBytes(snd::kOutputRate, 1, 16, std::vector<int16_t>(100, 1000)), snd::MODE_LOOP_NORMAL);
  snd::Channel second = play(loop);
  // The old handle must be refused even if the second sound now plays on the voice it once named.
  EXPECT_EQ(first.stop(), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(first.setVolume(0), snd::ERR_INVALID_HANDLE);
  bool playing = false;
  second.isPlaying(&playing);
  EXPECT_TRUE(playing);
  EXPECT_EQ(mix(10)[0], 1000);
  // Releasing a sound stops what plays it.
  loop->release();
  EXPECT_EQ(second.isPlaying(&playing), snd::ERR_INVALID_HANDLE);
  sound->release();
}

TEST_F(SoundSystemTest, MixerClampsAndSaturates) {
  // A constant loop gives 30000 at any position, so one sound serves the whole table and the
  // results depend on volume and pan alone.
  snd::Sound* loud = load("loud.wav", wavBytes(snd::kOutputRate, 1, 16, std::vector<int16_t>(1000, 30000)), snd::MODE_LOOP_NORMAL);
  // NaN makes both < and > false, so a clamp built from those comparisons does not catch it. The
  // table therefore fixes a result for each: silence for volume, centre for pan.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Pan takes away from the far side only: at the centre both sides keep full level, at 1 the left
  // is silent, and -5 counts as -1.
  struct Case {
    const char* name;
    float volume;
    float pan;
    int left;
    int right;
  } cases[] = {
      {"unity", 1, 0, 30000, 30000},     {"volume above one", 2, 0, 30000, 30000},
      {"NaN volume is silence", nan, 0, 0, 0}, {"negative volume", -1, 0, 0, 0},
      {"half", 0.5f, 0, 15000, 15000},   {"pan right", 1, 1, 0, 30000},
      {"pan beyond left", 1, -5, 30000, 0}, {"NaN pan is centre", 1, nan, 30000, 30000},
  };
  for (const Case& c : cases) {
    snd::Channel ch = play(loud);
    ch.setVolume(c.volume);
    ch.setPan(c.pan);
    std::vector<int16_t> out = mix(4);
    EXPECT_EQ(out[0], c.left) << c.name;
    EXPECT_EQ(out[1], c.right) << c.name;
    // Stopped before the next case, as a voice left playing would add its samples to that case's
    // mix.
    ch.stop();
  }
  // Two loud voices saturate instead of wrapping.
  snd::Channel a = play(loud), b = play(loud);
  std::vector<int16_t> out = mix(4);
  // 30000 + 30000 is 60000, beyond the 16-bit limit of 32767. Wrapping would give -5536, a loud
  // click of the wrong sign.
  EXPECT_EQ(out[0], 32767);
  a.stop();
  b.stop();
  // Frequency and pitch stay positive.
  snd::Channel c = play(loud);
  EXPECT_EQ(c.setFrequency(0), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(c.setFrequency(nan), snd::ERR_INVALID_PARAM);
  float hz = 0;
  c.getFrequency(&hz);
  // The refused calls must leave the old value in place, here the rate of the file itself. The
  // pitch check below follows the same rule with the default of 1.
  EXPECT_EQ(hz, snd::kOutputRate);
  snd::ChannelGroup* master = nullptr;
  system->getMasterChannelGroup(&master);
  EXPECT_EQ(master->setPitch(-1), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(master->setPitch(nan), snd::ERR_INVALID_PARAM);
  float pitch = 0;
  master->getPitch(&pitch);
  EXPECT_EQ(pitch, 1);
  loud->release();
}

TEST_F(SoundSystemTest, GroupsScaleMuteAndPauseTheirVoices) {
  snd::Sound* tone = load("t.wav", wavBytes(snd::kOutputRate, 1, 16, std::vector<int16_t>(100, 8000)), snd::MODE_LOOP_NORMAL);
  snd::ChannelGroup* effects = nullptr;
  ASSERT_EQ(system->createChannelGroup("effects", &effects), snd::OK);
  snd::Channel ch = play(tone);
  ch.setChannelGroup(effects);
  effects->setVolume(0.25f);
  // 8000 * 0.25 is 2000; the constant tone again makes the first sample enough to judge by.
  EXPECT_EQ(mix(2)[0], 2000);
  effects->setMute(true);
  EXPECT_EQ(mix(2)[0], 0);
  // Mute is lifted before the pause, so the next zero can come from the pause alone.
  effects->setMute(false);
  effects->setPaused(true);
  EXPECT_EQ(mix(2)[0], 0);
  effects->setPaused(false);
  int count = 0;
  effects->getNumChannels(&count);
  // Muting and pausing do not end the voice; it still counts as a member of the group.
  EXPECT_EQ(count, 1);
  // A released group hands its voices to the master group.
  effects->release();
  // Back at 8000, so the 0.25 belonged to the group and did not stick to the voice.
  EXPECT_EQ(mix(2)[0], 8000);
  snd::ChannelGroup* group = nullptr;
  ch.getChannelGroup(&group);
  snd::ChannelGroup* master = nullptr;
  system->getMasterChannelGroup(&master);
  EXPECT_EQ(group, master);
  // The master group takes over voices from released groups, so a caller may not release it.
  EXPECT_EQ(master->release(), snd::ERR_INVALID_PARAM);
  // A name longer than a group keeps is refused.
  snd::ChannelGroup* longGroup = nullptr;
  EXPECT_EQ(system->createChannelGroup(std::string(128, 'g').c_str(), &longGroup), snd::ERR_INVALID_PARAM);
  // 127 characters and the closing zero exactly fill the 128-byte buffer read below; one more
  // character is refused, not cut off.
  EXPECT_EQ(system->createChannelGroup(std::string(127, 'g').c_str(), &longGroup), snd::OK);
  char name[128];
  longGroup->getName(name, sizeof(name));
  EXPECT_EQ(std::string(name), std::string(127, 'g'));
  tone->release();
}

TEST_F(SoundSystemTest, DamagedFilesAreRefused) {
  // The edits below rely on the plain WAV layout: 12 bytes of RIFF header, a 24-byte format chunk,
  // then the data chunk at offset 36. The channel count is at 22, the sample rate at 24 to 27 and
  // the bits per sample at 34, low byte first.
  const std::string good = wavBytes(snd::kOutputRate, 2, 16, sawTooth(64, 2));
  std::string threeChannels = good;
  threeChannels[22] = 3;
  std::string bits24 = good;
  bits24[34] = 24;
  std::string zeroRate = good;
  for (int i = 24; i < 28; ++i) zeroRate[i] = 0;
  // Keeps the RIFF header but puts the data chunk ahead of the format chunk, so the samples arrive
  // before anything says how to read them.
  std::string dataFirst = good.substr(0, 12) + good.substr(36) + good.substr(12, 24);
  // The size bytes read 0x7FFFFFFF in little-endian order, the largest signed 32-bit value. Adding
  // it to an offset in 32-bit signed arithmetic would overflow, so the bound has to be checked
  // without that sum.
  std::string hugeChunk = good.substr(0, 12) + std::string("junk\xff\xff\xff\x7f", 8) + good.substr(12);
  // Each row breaks one thing. The cut at byte 30 falls inside the format chunk, which spans bytes
  // 12 to 35, and the damaged Ogg row keeps the OggS marker so that rubbish follows a valid start.
  struct Case {
    const char* name;
    std::string bytes;
    snd::Result expected;
  } cases[] = {
      {"empty", "", snd::ERR_FORMAT},
      {"not a sound", "hello world, not a sound", snd::ERR_FORMAT},
      {"header only", good.substr(0, 12), snd::ERR_FORMAT},
      {"cut in the format", good.substr(0, 30), snd::ERR_FORMAT},
      {"three channels", threeChannels, snd::ERR_FORMAT},
      {"24 bits", bits24, snd::ERR_FORMAT},
      {"rate zero", zeroRate, snd::ERR_FORMAT},
      {"data before format", dataFirst, snd::ERR_FORMAT},
      {"chunk past the end", hugeChunk, snd::ERR_FORMAT},
      {"damaged ogg", std::string("OggS") + std::string(200, '\x01'), snd::ERR_FORMAT},
  };
  for (const Case& c : cases) {
    // The name has no extension, so the kind of file can be told from its bytes alone.
    writeFile(dir.file("bad"), c.bytes);
    snd::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(dir.file("bad").c_str(), 0, nullptr, &sound), c.expected) << c.name;
    // A stream must be refused when it is opened, not later while it plays.
    EXPECT_EQ(system->createStream(dir.file("bad").c_str(), 0, nullptr, &sound), c.expected) << c.name;
  }
  snd::Sound* sound = nullptr;
  EXPECT_EQ(system->createSound(dir.file("missing.wav").c_str(), 0, nullptr, &sound), snd::ERR_FILE_NOTFOUND);
  // A data chunk that claims more than the file holds plays what is there.
  std::string cut = good.substr(0, good.size() - 100);
  snd::Sound* partial = load("cut.wav", cut, snd::MODE_LOOP_OFF);
  unsigned frames = 0;
  partial->getLength(&frames);
  // 64 stereo 16-bit frames take 256 bytes. Cutting 100 leaves 156, which is 39 frames of 4 bytes.
  EXPECT_EQ(frames, 64u - 25u);
  partial->release();
}

TEST(SoundOutput, WavSinkWritesAFileOthersRead) {
  TempDir dir;
  snd::System* system = nullptr;
  snd::System_Create(&system);
  system->setOutput("wav:" + dir.file("out.wav"));
  double now = 0;
  system->setClock([&] { return now; });
  ASSERT_EQ(system->init(8, 0, nullptr), snd::OK);
  writeFile(dir.file("in.wav"), wavBytes(snd::kOutputRate, 2, 16, sawTooth(3000, 2)));
  snd::Sound* sound = nullptr;
  ASSERT_EQ(system->createSound(dir.file("in.wav").c_str(), snd::MODE_LOOP_OFF, nullptr, &sound), snd::OK);
  snd::Channel ch;
  system->playSound(sound, false, &ch);
  // Sets the starting time at 0, so the next update covers exactly the 0.1 seconds that follow.
  system->update();
  now = 0.1;  // 4410 frames
  system->update();
  // A long hitch mixes one second at most.
  now = 10;
  system->update();
  // 9.9 seconds passed before the last update, but it adds just 44100 frames to the first 4410.
  EXPECT_EQ(system->framesMixed(), 4410u + 44100u);
  // An independent reader sees the file's frames and the sound's first samples.
  std::string script = "import wave,struct,sys\nw=wave.open(sys.argv[1])\n"
                       "print(w.getnchannels(),w.getframerate(),w.getsampwidth(),w.getnframes(),"
                       "*struct.unpack('<4h',w.readframes(2)))";
  // The script prints channels, rate, bytes per sample and frame count, then two stereo frames
  // read as four 16-bit numbers.
  writeFile(dir.file("check.py"), script);
  std::string cmd = "/usr/bin/python3 " + dir.file("check.py") + " " + dir.file("out.wav") + " > " + dir.file("seen");
  // Runs before the system is released, so the header sizes that the reader relies on must already
  // be right while the output is still open.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<int16_t> first = sawTooth(2, 2);
  char expected[128];
  // 48510 is 4410 + 44100, the same total that framesMixed reports.
  std::snprintf(expected, sizeof(expected), "2 44100 2 48510 %d %d %d %d\n", first[0], first[1], first[2], first[3]);
  EXPECT_EQ(readFile(dir.file("seen")), expected);
  system->release();
}

TEST(SoundOutput, UnopenableOutputFailsInit) {
  snd::System* system = nullptr;
  snd::System_Create(&system);
  system->setOutput("wav:/nonexistent-dir/out.wav");
  EXPECT_EQ(system->init(8, 0, nullptr), snd::ERR_OUTPUT_INIT);
  snd::ChannelGroup* group = nullptr;
  // After a failed init the system stays uninitialized: calls report that instead of using a
  // half-built mixer, and release is still allowed.
  EXPECT_EQ(system->getMasterChannelGroup(&group), snd::ERR_UNINITIALIZED);
  EXPECT_EQ(system->update(), snd::ERR_UNINITIALIZED);
  system->release();
  snd::System_Create(&system);
  // An output name that the system does not know fails in init, with the same error as a file that
  // cannot be opened.
  system->setOutput("speakers");
  EXPECT_EQ(system->init(8, 0, nullptr), snd::ERR_OUTPUT_INIT);
  system->release();
}

}  // namespace
