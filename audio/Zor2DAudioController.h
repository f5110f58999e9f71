// The game's sound interface: one looping background music and any number of one-shot effects,
// each kind in its own channel group with its own volume and pitch. Main thread only.
#pragma once
#include <string>

class PelAudioChannel;
class PelAudioChannelGroup;

class Zor2DAudioController {
public:
  // The instance, never null. While the sound system cannot start, every operation does
  // nothing (getters give 0, plays false) and the next call tries to start it again.
  static Zor2DAudioController* shared();
  bool Initialize();

  void SetMusicVolume(float volume);
  float GetMusicVolume();
  void SetEffectVolume(float volume);
  float GetEffectVolume();
  void SetMusicPitch(float pitch);
  float GetMusicPitch();
  void SetEffectPitch(float pitch);
  float GetEffectPitch();

  bool PlayMusic(const char* file);
  bool ReStartMusic();
  void StopMusic();
  bool PlayEffect(const char* file);

private:
  Zor2DAudioController() = default;
  PelAudioChannelGroup* musicGroup();
  PelAudioChannelGroup* effectGroup();
  // The kept music channel while its group still lists it (the device deletes stopped ones).
  PelAudioChannel* liveMusicChannel();

  PelAudioChannel* m_musicChannel = nullptr;
  std::string m_musicFile;
};
