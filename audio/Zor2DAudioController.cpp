/*
 * Plays one background track and overlapping effects through PelAudioDevice. Volume and pitch are
 * set on two named groups, so they apply to a whole kind of sound and not to single channels. The
 * controller remembers the last music file and a channel pointer that it does not own; the device
 * may delete that channel in any update, so the pointer is checked against the music group before
 * it is used.
 */
#include "audio/Zor2DAudioController.h"
#include "audio/PelAudioDevice.h"

namespace {
// Group names longer than snd::kMaxGroupName are refused by the device, and the two must differ to
// keep the volumes apart.
const char* const kMusicGroup = "ZORGAME_MUSIC_CHANNEL_GROUP";
const char* const kEffectGroup = "ZORGAME_EFFECT_CHANNEL_GROUP";
constexpr unsigned kMusicFlags = SoundFlag_Loop | SoundFlag_2D | SoundFlag_Stream;  // 42
constexpr unsigned kEffectFlags = SoundFlag_LoopOff | SoundFlag_2D;                // 9
Zor2DAudioController* g_instance = nullptr;

// Calls get only when there is a group; 0 is the answer without one.
template <class Get>
float groupValue(PelAudioChannelGroup* group, Get get) {
  return group ? get(group) : 0.f;
}
}  // namespace

Zor2DAudioController* Zor2DAudioController::shared() {
  // Never null: the background and foreground handlers and the scripts call it unchecked.
  if (!g_instance) g_instance = new Zor2DAudioController();
  if (!PelAudioDevice::shared()->isCreated()) g_instance->Initialize();
  return g_instance;
}

// The groups are made by name on first use, so they appear once a late start succeeds.
bool Zor2DAudioController::Initialize() { return PelAudioDevice::shared()->CreateDevice(64); }

// Looked up by name each time, so a group the device dropped is made again instead of dangling.
PelAudioChannelGroup* Zor2DAudioController::musicGroup() { return PelAudioDevice::shared()->CreateChannelGroup(kMusicGroup); }
PelAudioChannelGroup* Zor2DAudioController::effectGroup() { return PelAudioDevice::shared()->CreateChannelGroup(kEffectGroup); }

void Zor2DAudioController::SetMusicVolume(float volume) {
  if (PelAudioChannelGroup* g = musicGroup()) g->setVolume(volume);
}
float Zor2DAudioController::GetMusicVolume() {
  return groupValue(musicGroup(), [](PelAudioChannelGroup* g) { return g->getVolume(); });
}
void Zor2DAudioController::SetEffectVolume(float volume) {
  if (PelAudioChannelGroup* g = effectGroup()) g->setVolume(volume);
}
float Zor2DAudioController::GetEffectVolume() {
  return groupValue(effectGroup(), [](PelAudioChannelGroup* g) { return g->getVolume(); });
}
void Zor2DAudioController::SetMusicPitch(float pitch) {
  if (PelAudioChannelGroup* g = musicGroup()) g->setPitch(pitch);
}
float Zor2DAudioController::GetMusicPitch() {
  return groupValue(musicGroup(), [](PelAudioChannelGroup* g) { return g->getPitch(); });
}
void Zor2DAudioController::SetEffectPitch(float pitch) {
  if (PelAudioChannelGroup* g = effectGroup()) g->setPitch(pitch);
}
float Zor2DAudioController::GetEffectPitch() {
  return groupValue(effectGroup(), [](PelAudioChannelGroup* g) { return g->getPitch(); });
}

// Forgets the pointer once the group no longer lists it. HasChannel only compares addresses, so a
// deleted channel is not read.
PelAudioChannel* Zor2DAudioController::liveMusicChannel() {
  PelAudioChannelGroup* group = musicGroup();
  if (!group || !group->HasChannel(m_musicChannel)) m_musicChannel = nullptr;
  return m_musicChannel;
}

bool Zor2DAudioController::PlayMusic(const char* file) {
  // Only one music channel is remembered, so the old one must go before it is replaced. The old
  // track stops even if the new file then fails to load.
  StopMusic();
  PelAudioDevice* device = PelAudioDevice::shared();
  PelAudioSound* sound = device->createSound(file, kMusicFlags);
  if (!sound) return false;
  m_musicChannel = device->PlaySound(sound, musicGroup());
  // Kept even if no channel started, so ReStartMusic can try again; a file that failed to load
  // does not replace the earlier name.
  m_musicFile = file ? file : "";
  return m_musicChannel != nullptr;
}

// Starts the remembered file from the beginning. StopMusic keeps the name, so this works after a
// stop too.
bool Zor2DAudioController::ReStartMusic() { return PlayMusic(m_musicFile.c_str()); }

void Zor2DAudioController::StopMusic() {
  if (PelAudioChannel* channel = liveMusicChannel()) musicGroup()->RemoveChannel(channel);
  m_musicChannel = nullptr;
}

// Effects are not tracked: each call adds a channel, so a file can overlap itself, and the device
// reaps the channels as they end.
bool Zor2DAudioController::PlayEffect(const char* file) {
  PelAudioDevice* device = PelAudioDevice::shared();
  PelAudioSound* sound = device->createSound(file, kEffectFlags);
  if (!sound) return false;
  return device->PlaySound(sound, effectGroup()) != nullptr;
}
