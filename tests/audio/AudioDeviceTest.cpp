// The audio device and the 2D audio controller over sounds served by the resource system, with
// the sound system's clock driven by the test and its last mix read back.
#include <gtest/gtest.h>
#include "ResourcesManager/ResourcesManager.h"
#include "audio/PelAudioDevice.h"
#include "audio/Zor2DAudioController.h"
#include "config/ClientSettings.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/SoundFiles.h"
#include "fixtures/LuaTestUtil.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"

using namespace zortest;

namespace {

// Plays sounds from an in-memory resource store through the process-wide audio device and checks
// channels, groups, caching and the mixed samples. The device fixture installs the store, starts
// the device and replaces its clock; frame() then moves that clock, updates the device and returns
// the mix. The controller fixture builds on it with a music file and an effect file. The device
// outlives each test, so the two start tests need a process in which it has not started yet and
// skip themselves otherwise.
const char* const kMusic = "ZORGAME_MUSIC_CHANNEL_GROUP";
const char* const kEffects = "ZORGAME_EFFECT_CHANNEL_GROUP";

class AudioDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    resources = MemoryResources::install();
    device = PelAudioDevice::shared();
    ASSERT_TRUE(device->CreateDevice(100));
    // Time stands still unless frame() adds to `now`, which makes the number of mixed frames
    // repeatable.
    device->getSystem()->setClock([this] { return now; });
    frame();  // the clock's starting point
  }
  void TearDown() override { MemoryResources::uninstall(); }
  // One frame of `frames` output frames; returns the mix.
  std::vector<int16_t> frame(unsigned frames = 0) {
    // The extra nanosecond keeps rounding in the division from leaving the clock just short of a
    // whole output frame; it is far too short to add a frame itself.
    now += static_cast<double>(frames) / snd::kOutputRate + 1e-9;
    device->update(0);
    return device->getSystem()->lastMix();
  }
  MemoryResources* resources = nullptr;
  PelAudioDevice* device = nullptr;
  double now = 1;
};

TEST(AudioDeviceStart, EveryOperationIsSafeWithoutASystem) {
  PelAudioDevice* device = PelAudioDevice::shared();
  if (device->isCreated()) GTEST_SKIP() << "the device of this process has started already";
  EXPECT_EQ(device->createSound("a.wav", SoundFlag_LoopOff), nullptr);
  EXPECT_EQ(device->CreateChannelGroup("g"), nullptr);
  EXPECT_EQ(device->PlaySound(nullptr), nullptr);
  EXPECT_FALSE(device->StopSoundGroup("g"));
  device->update(0);
}

// The device reports success without a sound system and the controller is there all the same
// (its callers never check); a later start that works brings the sound.
TEST(AudioDeviceStart, AnOutputThatCannotOpenLeavesASilentDeviceThatCanBeRetried) {
  PelAudioDevice* device = PelAudioDevice::shared();
  if (device->isCreated()) GTEST_SKIP() << "the device of this process has started already";
  // The directory does not exist, so the output file cannot be opened and the start has to fail.
  config::ClientSettings::set("AudioOutput", "wav:/nonexistent-dir/out.wav");
  EXPECT_TRUE(device->CreateDevice(100));
  EXPECT_FALSE(device->isCreated());
  Zor2DAudioController* audio = Zor2DAudioController::shared();
  ASSERT_NE(audio, nullptr);
  audio->StopMusic();
  EXPECT_FALSE(audio->ReStartMusic());
  EXPECT_FALSE(audio->PlayEffect("fx/a.wav"));
  audio->SetMusicVolume(0.5f);
  // With no sound system there is no place to hold the volume, so 0.5 is not kept and the getter
  // answers 0.
  EXPECT_EQ(audio->GetMusicVolume(), 0.f);
  config::ClientSettings::set("AudioOutput", "null");
  // Asking for the shared controller is what retries the start: the same object comes back, and
  // the device is created afterwards.
  EXPECT_EQ(Zor2DAudioController::shared(), audio);
  EXPECT_TRUE(device->isCreated());
  audio->SetMusicVolume(0.5f);
  EXPECT_EQ(audio->GetMusicVolume(), 0.5f);
}

TEST_F(AudioDeviceTest, StartsOneSystemWithAtMost64Channels) {
  snd::System* system = device->getSystem();
  // SetUp asked for 100 channels, and the device cut that to 64.
  EXPECT_EQ(device->getRequestedChannels(), 64);
  // A second start reports success but keeps the running system, so pointers taken from it earlier
  // stay valid.
  EXPECT_TRUE(device->CreateDevice(8));
  EXPECT_EQ(device->getSystem(), system);
  EXPECT_STREQ(device->getDriverName(), "null output");
  ASSERT_NE(device->CurrentChannelGroup(), nullptr);
  EXPECT_EQ(device->SearchChannelGroup(device->CurrentChannelGroup()->getName()), device->CurrentChannelGroup());
}

TEST_F(AudioDeviceTest, SoundsAreCachedByLowerCasedName) {
  // The store's key is in lower case, so the mixed-case requests below find it only because the
  // device lower-cases names first.
  resources->files["sound/hit.wav"] = wavBytes(snd::kOutputRate, 1, 16, sawTooth(100, 1));
  PelAudioSound* a = device->createSound("Sound/HIT.wav", SoundFlag_LoopOff);
  ASSERT_NE(a, nullptr);
  // The cache key is the name alone: asking with other flags returns the same object and does not
  // load a second copy.
  EXPECT_EQ(device->createSound("sound/hit.WAV", SoundFlag_Loop), a);
  EXPECT_EQ(device->getSound("sound/hit.wav"), a);
  EXPECT_EQ(a->getName(), "sound/hit.wav");
  unsigned mode = 0;
  a->getSound()->getMode(&mode);
  EXPECT_EQ(mode, static_cast<unsigned>(SoundFlag_Loop));  // the newer flags hold from now on
  EXPECT_EQ(device->createSound("sound/missing.wav", SoundFlag_LoopOff), nullptr);
  // removeSound hands the cache's reference to the caller.
  device->removeSound(a);
  EXPECT_EQ(device->getSound("sound/hit.wav"), nullptr);
  // After removal the cache no longer owns the sound, so this release drops the reference it
  // handed over.
  a->release();
}

TEST_F(AudioDeviceTest, FinishedChannelsAndUnplayedSoundsAreReaped) {
  resources->files["shot.wav"] = wavBytes(snd::kOutputRate, 1, 16, sawTooth(100, 1));
  PelAudioChannelGroup* group = device->CreateChannelGroup("fx");
  PelAudioSound* sound = device->createSound("shot.wav", SoundFlag_LoopOff);
  PelAudioChannel* channel = device->PlaySound(sound, "fx");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->getGroup(), group);
  EXPECT_EQ(group->getChannelCount(), 1);
  // The sound has 100 frames and 200 are mixed, so it ends halfway through. Reaping goes in steps:
  // the next update removes the finished channel from its group, and by the one after that the
  // sound, no longer played, has left the cache.
  frame(200);  // the sound ends while this frame mixes
  frame();
  EXPECT_EQ(group->getChannelCount(), 0);
  frame();
  EXPECT_EQ(device->getSound("shot.wav"), nullptr);
  // A channel started with no current group is reaped as well.
  ASSERT_TRUE(device->SetCurrentSoundGroup(""));
  // An empty name is accepted and clears the current group, so the next PlaySound without a group
  // name has none to join.
  EXPECT_EQ(device->CurrentChannelGroup(), nullptr);
  ASSERT_NE(device->PlaySound(device->createSound("shot.wav", SoundFlag_LoopOff)), nullptr);
  EXPECT_EQ(device->ungroupedCount(), 1u);
  frame(200);
  frame();
  EXPECT_EQ(device->ungroupedCount(), 0u);
}

TEST_F(AudioDeviceTest, GroupsByNameAndGlobalMute) {
  EXPECT_FALSE(device->StopSoundGroup("nobody"));
  PelAudioChannelGroup* g = device->CreateChannelGroup("voices");
  EXPECT_EQ(device->CreateChannelGroup("voices"), g);
  ASSERT_TRUE(device->SetCurrentSoundGroup("voices"));
  EXPECT_EQ(device->CurrentChannelGroup(), g);
  // Stopping a group also removes it, and because it was the current one, the device is left with
  // no current group.
  EXPECT_TRUE(device->StopSoundGroup("voices"));
  EXPECT_EQ(device->SearchChannelGroup("voices"), nullptr);
  EXPECT_EQ(device->CurrentChannelGroup(), nullptr);
  // A name the sound system would cut could never be found again.
  EXPECT_EQ(device->CreateChannelGroup(std::string(128, 'n').c_str()), nullptr);
  EXPECT_FALSE(device->SetCurrentSoundGroup(std::string(200, 'n').c_str()));

  // Every sample is 5000, so a zero in the mix can only come from muting and not from a quiet spot
  // in the sound.
  resources->files["tone.wav"] = wavBytes(snd::kOutputRate, 1, 16, std::vector<int16_t>(1000, 5000));
  device->SetGlobalMute(true);
  // Neither the channel nor the group existed when the mute was set; both must pick it up as
  // PlaySound creates them.
  PelAudioChannel* muted = device->PlaySound(device->createSound("tone.wav", SoundFlag_Loop), "late");
  EXPECT_TRUE(muted->getMute());
  EXPECT_TRUE(device->SearchChannelGroup("late")->getMute());
  EXPECT_EQ(frame(4)[0], 0);
  // The device is shared with later tests, which would otherwise mix silence.
  device->SetGlobalMute(false);
}

TEST_F(AudioDeviceTest, FileReadReturnsWhatIsLeftAtTheEnd) {
  // The size is one full buffer of 2048 bytes plus 1000, so the second read comes up short.
  resources->files["blob.bin"] = std::string(3048, 'x');
  unsigned size = 0;
  void* handle = nullptr;
  ASSERT_EQ(PelAudioDevice::FileOpen("blob.bin", 0, &size, &handle, nullptr), snd::OK);
  EXPECT_EQ(size, 3048u);
  char buf[2048];
  unsigned got = 0;
  EXPECT_EQ(PelAudioDevice::FileRead(handle, buf, 2048, &got, nullptr), snd::OK);
  EXPECT_EQ(got, 2048u);
  // A short read reports end of file and still delivers its bytes, so callers must use the count
  // even with this result: 1000 here, then 0 once nothing is left.
  EXPECT_EQ(PelAudioDevice::FileRead(handle, buf, 2048, &got, nullptr), snd::ERR_FILE_EOF);
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(PelAudioDevice::FileRead(handle, buf, 2048, &got, nullptr), snd::ERR_FILE_EOF);
  EXPECT_EQ(got, 0u);
  // Seeking works after end of file was reported; from 3000, 48 of the 3048 bytes remain.
  EXPECT_EQ(PelAudioDevice::FileSeek(handle, 3000, nullptr), snd::OK);
  EXPECT_EQ(PelAudioDevice::FileRead(handle, buf, 2048, &got, nullptr), snd::ERR_FILE_EOF);
  EXPECT_EQ(got, 48u);
  // An offset beyond the file's 3048 bytes is refused.
  EXPECT_EQ(PelAudioDevice::FileSeek(handle, 5000, nullptr), snd::ERR_FILE_BAD);
  EXPECT_EQ(PelAudioDevice::FileClose(handle, nullptr), snd::OK);
  struct Null {
    const char* name;
    snd::Result result;
  } nulls[] = {{"close", PelAudioDevice::FileClose(nullptr, nullptr)},
               {"read", PelAudioDevice::FileRead(nullptr, buf, 1, &got, nullptr)},
               {"seek", PelAudioDevice::FileSeek(nullptr, 0, nullptr)}};
  for (const Null& n : nulls) EXPECT_EQ(n.result, snd::ERR_INVALID_HANDLE) << n.name;
  EXPECT_EQ(PelAudioDevice::FileOpen("absent.bin", 0, &size, &handle, nullptr), snd::ERR_FILE_NOTFOUND);
}

TEST_F(AudioDeviceTest, CompressedSoundsKeepTheirLastBlock) {
  // The decoder reads in large blocks; the stream's last, shorter one must still arrive.
  const std::string ogg = oggBytes(snd::kOutputRate, 2, sawTooth(9000, 2));
  resources->files["tail.ogg"] = ogg;
  PelAudioSound* whole = device->createSound("tail.ogg", SoundFlag_LoopOff);
  ASSERT_NE(whole, nullptr);
  unsigned frames = 0;
  whole->getSound()->getLength(&frames);
  // The decoded samples interleave two channels, so half their number is the length in frames. A
  // lost last block would make the sound's length smaller.
  EXPECT_EQ(frames, decodeOgg(ogg).size() / 2);
}

class AudioControllerTest : public AudioDeviceTest {
protected:
  void SetUp() override {
    // The base set-up must come first: it provides the store filled below and the device behind
    // the controller.
    AudioDeviceTest::SetUp();
    controller = Zor2DAudioController::shared();
    ASSERT_NE(controller, nullptr);
    // Kept for comparison with the mix. The file has the output's rate and two channels, so at
    // full volume its samples come through unchanged.
    music = sawTooth(3000, 2);
    resources->files["music/theme.wav"] = wavBytes(snd::kOutputRate, 2, 16, music);
    resources->files["fx/click.wav"] = wavBytes(snd::kOutputRate, 1, 16, std::vector<int16_t>(500, 1000));
  }
  PelAudioChannelGroup* group(const char* name) { return device->SearchChannelGroup(name); }
  Zor2DAudioController* controller = nullptr;
  std::vector<int16_t> music;
};

TEST_F(AudioControllerTest, MusicStopsAndRestartsFromTheBeginning) {
  EXPECT_FALSE(controller->ReStartMusic());  // nothing played yet: the empty name
  ASSERT_TRUE(controller->PlayMusic("music/theme.wav"));
  std::vector<int16_t> out = frame(100);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), music.begin()));
  controller->StopMusic();
  EXPECT_EQ(group(kMusic)->getChannelCount(), 0);
  // These 100 frames pass while the music is stopped. Had it only been paused or silenced, the
  // restart would not match the first samples again.
  frame(50);
  frame(50);
  ASSERT_TRUE(controller->ReStartMusic());
  out = frame(100);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), music.begin()));
  // Playing the same music again replaces its channel and reuses the cached sound.
  const size_t sounds = device->soundCount();
  ASSERT_TRUE(controller->PlayMusic("music/theme.wav"));
  EXPECT_EQ(group(kMusic)->getChannelCount(), 1);
  // An equal count shows that no second copy of the sound was loaded.
  EXPECT_EQ(device->soundCount(), sounds);
  // A missing file keeps what is remembered; the old music stays stopped.
  EXPECT_FALSE(controller->PlayMusic("music/none.wav"));
  EXPECT_EQ(group(kMusic)->getChannelCount(), 0);
  // Restarting still works because the failed PlayMusic did not overwrite the remembered theme.
  ASSERT_TRUE(controller->ReStartMusic());
}

TEST_F(AudioControllerTest, EffectsHaveTheirOwnChannelsAndVolume) {
  ASSERT_TRUE(controller->PlayMusic("music/theme.wav"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->PlayEffect("fx/click.wav"));
  EXPECT_EQ(group(kEffects)->getChannelCount(), 3);
  controller->SetEffectVolume(0.5f);
  EXPECT_FLOAT_EQ(controller->GetEffectVolume(), 0.5f);
  EXPECT_FLOAT_EQ(controller->GetMusicVolume(), 1.f);
  // The music has to be silent here, or its samples would be added to the effects in the mix
  // checked below.
  controller->SetMusicVolume(0);
  std::vector<int16_t> out = frame(10);
  EXPECT_EQ(out[0], 3 * 500);  // three effects at half volume, the music silent
  // Pitch, like volume, belongs to one group: doubling the music's leaves the effects at 1.
  controller->SetMusicPitch(2);
  EXPECT_FLOAT_EQ(controller->GetMusicPitch(), 2.f);
  EXPECT_FLOAT_EQ(controller->GetEffectPitch(), 1.f);
  EXPECT_FALSE(controller->PlayEffect("fx/none.wav"));
}

TEST_F(AudioControllerTest, AReapedMusicChannelIsNeverTouched) {
  ASSERT_TRUE(controller->PlayMusic("music/theme.wav"));
  // The device drops the music group with its channel; the controller must notice.
  ASSERT_TRUE(device->StopSoundGroup(kMusic));
  // The music channel is already gone with its group, so stopping must not reach for it. The
  // volume set next has no group to act on; it is remembered and applied when the restart creates
  // the group again.
  controller->StopMusic();
  controller->SetMusicVolume(0.3f);
  ASSERT_TRUE(controller->ReStartMusic());
  EXPECT_EQ(group(kMusic)->getChannelCount(), 1);
  EXPECT_FLOAT_EQ(controller->GetMusicVolume(), 0.3f);
}

TEST_F(AudioControllerTest, ScriptsReachTheControllerThroughTheBindings) {
  CPelLuaStack* stack = CPelLuaStack::create();
  // The test holds its own reference to the stack until the matching release, since L is usable
  // only while the stack lives.
  stack->retain();
  lua_State* L = stack->getLuaState();
  EXPECT_EQ(luatest::eval(L, "Zor2DAudioController:shared():PlayMusic('music/theme.wav')"), "true");
  EXPECT_EQ(luatest::eval(L, "Zor2DAudioController:shared():PlayEffect('fx/none.wav')"), "false");
  EXPECT_EQ(luatest::run(L, "local a = Zor2DAudioController:shared() a:SetEffectVolume(0.25) a:StopMusic()"), "");
  EXPECT_EQ(luatest::eval(L, "Zor2DAudioController:shared():GetEffectVolume()"), "0.25");
  EXPECT_EQ(group(kMusic)->getChannelCount(), 0);
  // Scripts get no constructor, so the shared controller is the only one they can reach.
  EXPECT_EQ(luatest::eval(L, "Zor2DAudioController.new"), "nil");
  // A table where a file name belongs raises a script error that names the method.
  EXPECT_NE(luatest::run(L, "Zor2DAudioController:shared():PlayMusic({})").find("PlayMusic"), std::string::npos);
  stack->release();
  eng::ReleasePool::current().drain();
}

}  // namespace
