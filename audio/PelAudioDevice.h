// The audio device: owns the sound system, feeds it every sound file through the resource
// system, keeps named channel groups and a cache of loaded sounds, and once per frame reaps the
// channels that stopped and the sounds nobody plays any more. Its only client is the 2D audio
// controller; the scripts never see it. Main thread only (the file callbacks touch nothing but
// their own stream).
#pragma once
#include <list>
#include <map>
#include <string>
#include "engine/Object.h"
#include "soundlib/SoundSystem.h"

enum SoundFlag : unsigned {
  SoundFlag_LoopOff = 0x01,
  SoundFlag_Loop = 0x02,
  SoundFlag_2D = 0x08,
  SoundFlag_3D = 0x10,
  SoundFlag_Stream = 0x20,
};

class PelAudioChannelGroup;

class PelAudioSound : public eng::Object {
public:
  PelAudioSound(snd::Sound* sound, const std::string& name) : m_sound(sound), m_name(name) {}
  ~PelAudioSound() override;
  const std::string& getName() const { return m_name; }
  snd::Sound* getSound() const { return m_sound; }
  void setMode(unsigned flags);

private:
  snd::Sound* m_sound;
  std::string m_name;
};

// One playing channel and the sound it keeps a reference to; deleting it stops the channel.
class PelAudioChannel {
public:
  PelAudioChannel(snd::Channel channel, PelAudioSound* sound);
  ~PelAudioChannel();
  PelAudioChannel(const PelAudioChannel&) = delete;
  PelAudioChannel& operator=(const PelAudioChannel&) = delete;

  void setPaused(bool paused) { m_channel.setPaused(paused); }
  bool getPaused() const;
  void setVolume(float volume) { m_channel.setVolume(volume); }
  float getVolume() const;
  void setFrequency(float hz) { m_channel.setFrequency(hz); }
  float getFrequency() const;
  void setPan(float pan) { m_channel.setPan(pan); }
  float getPan() const;
  void setMute(bool mute) { m_channel.setMute(mute); }
  bool getMute() const;
  void stop() { m_channel.stop(); }
  bool isPlaying() const;
  PelAudioChannelGroup* getGroup() const;
  snd::Channel& channel() { return m_channel; }
  PelAudioSound* sound() const { return m_sound; }

private:
  snd::Channel m_channel;
  PelAudioSound* m_sound;
};

class PelAudioChannelGroup {
public:
  PelAudioChannelGroup(snd::ChannelGroup* group, bool owned);
  ~PelAudioChannelGroup();
  PelAudioChannelGroup(const PelAudioChannelGroup&) = delete;
  PelAudioChannelGroup& operator=(const PelAudioChannelGroup&) = delete;

  const char* getName() const { return m_name; }
  void setVolume(float volume) { m_group->setVolume(volume); }
  float getVolume() const;
  void setPitch(float pitch) { m_group->setPitch(pitch); }
  float getPitch() const;
  void setPaused(bool paused) { m_group->setPaused(paused); }
  bool getPaused() const;
  void setMute(bool mute) { m_group->setMute(mute); }
  bool getMute() const;
  int getChannelCount() const { return static_cast<int>(m_channels.size()); }
  bool HasChannel(const PelAudioChannel* channel) const;
  void AddChannel(PelAudioChannel* channel);
  void RemoveChannel(PelAudioChannel* channel);
  // Deletes every channel that no longer plays.
  void update();
  snd::ChannelGroup* group() const { return m_group; }

private:
  snd::ChannelGroup* m_group;
  bool m_owned;  // the master group belongs to the system
  char m_name[snd::kMaxGroupName + 1];
  std::list<PelAudioChannel*> m_channels;
};

class PelAudioDevice : public eng::Object {
public:
  static PelAudioDevice* shared();

  // Starts the sound system once; true even when it cannot start (then nothing plays and
  // isCreated() is false until a later call succeeds).
  bool CreateDevice(int channels);
  bool isCreated() const { return m_system != nullptr; }
  bool SetCurrentSoundGroup(const char* name);
  PelAudioChannelGroup* CreateChannelGroup(const char* name);
  PelAudioChannelGroup* SearchChannelGroup(const char* name) const;
  PelAudioChannelGroup* CurrentChannelGroup() const { return m_currentGroup; }
  bool StopSoundGroup(const char* name);
  PelAudioSound* createSound(const char* name, unsigned flags);
  void removeSound(PelAudioSound* sound);
  PelAudioSound* getSound(const char* name) const;
  PelAudioChannel* PlaySound(PelAudioSound* sound);
  PelAudioChannel* PlaySound(PelAudioSound* sound, const char* groupName);
  PelAudioChannel* PlaySound(PelAudioSound* sound, PelAudioChannelGroup* group);
  bool SetGlobalMute(bool mute);

  void update(float dt) override;

  int getRequestedChannels() const { return m_requestedChannels; }
  const char* getDriverName() const { return m_driverName; }
  snd::System* getSystem() const { return m_system; }
  size_t soundCount() const { return m_sounds.size(); }
  size_t ungroupedCount() const { return m_ungrouped.size(); }

  static snd::Result FileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
  static snd::Result FileClose(void* handle, void* userData);
  static snd::Result FileRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void* userData);
  static snd::Result FileSeek(void* handle, unsigned position, void* userData);

private:
  PelAudioDevice();
  ~PelAudioDevice() override;

  snd::System* m_system = nullptr;
  int m_driver = 0;
  char m_driverName[256] = {0};
  int m_requestedChannels = 0;
  bool m_globalMute = false;
  std::string m_currentGroupName;
  PelAudioChannelGroup* m_masterGroup = nullptr;
  PelAudioChannelGroup* m_currentGroup = nullptr;
  std::map<std::string, PelAudioChannelGroup*> m_groups;
  std::map<std::string, PelAudioSound*> m_sounds;
  // Channels started without a group: reaped like a group's.
  std::list<PelAudioChannel*> m_ungrouped;
};
