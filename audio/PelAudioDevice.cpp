/*
 * Wraps the sound library in channels, groups and cached sounds and ties their lifetimes together.
 * PlaySound turns a sound into a channel, which retains the sound and is owned by one list, a
 * group's or the ungrouped one. The per-frame update deletes stopped channels, which gives up
 * their hold on the sound, then releases the sounds that only the cache still holds. A channel
 * pointer is therefore good only until the channel is reaped or its group deleted. File access
 * goes through static callbacks that CreateDevice hands to the library.
 */
#include "audio/PelAudioDevice.h"
#include <algorithm>
#include <cctype>
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "support/Log.h"

namespace {

// Upper limit for the count that CreateDevice records: a request for 100 is stored as 64. The
// system itself is started with kVirtualChannels.
constexpr int kMaxChannels = 64;
constexpr int kVirtualChannels = 32;
constexpr unsigned kInitFlags = 0x20;
// The flags that reach the library as mode bits, together 0x1B. SoundFlag_Stream (0x20) is left
// out because it only selects createStream; music flags of 42 (0x2A) therefore become 0x0A.
constexpr unsigned kModeMask = SoundFlag_LoopOff | SoundFlag_Loop | SoundFlag_2D | SoundFlag_3D;

// Deletes (and so stops) every channel of the list that no longer plays.
void reapStopped(std::list<PelAudioChannel*>& channels) {
  // erase returns the following element, so the iterator is advanced by hand only for a channel
  // that stays.
  for (auto it = channels.begin(); it != channels.end();) {
    if ((*it)->isPlaying()) {
      ++it;
      continue;
    }
    delete *it;
    it = channels.erase(it);
  }
}

// Makes the cache key: names that differ only in case share one sound, and null becomes the empty
// key. The lambda takes unsigned char because tolower is undefined for negative values other than
// EOF.
std::string lowerKey(const char* name) {
  std::string key = name ? name : "";
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

// ---- sound, channel, group ----------------------------------------------------------------

PelAudioSound::~PelAudioSound() {
  if (m_sound) m_sound->release();
}

void PelAudioSound::setMode(unsigned flags) {
  if (m_sound) m_sound->setMode(flags & kModeMask);
}

// The channel retains its sound, so the cache cannot release it while this object lives.
PelAudioChannel::PelAudioChannel(snd::Channel channel, PelAudioSound* sound) : m_channel(channel), m_sound(sound) {
  m_channel.setUserData(this);
  if (m_sound) m_sound->retain();
}

PelAudioChannel::~PelAudioChannel() {
  // Stop first: the release below may drop the last reference and free the sound that is being
  // played.
  m_channel.stop();
  if (m_sound) m_sound->release();
}

// These getters ignore the result code and start from a fixed value, so the answer is defined even
// if the library writes nothing.
bool PelAudioChannel::getPaused() const {
  bool v = false;
  m_channel.getPaused(&v);
  return v;
}
float PelAudioChannel::getVolume() const {
  float v = 0;
  m_channel.getVolume(&v);
  return v;
}
float PelAudioChannel::getFrequency() const {
  float v = 0;
  m_channel.getFrequency(&v);
  return v;
}
float PelAudioChannel::getPan() const {
  float v = 0;
  m_channel.getPan(&v);
  return v;
}
bool PelAudioChannel::getMute() const {
  bool v = false;
  m_channel.getMute(&v);
  return v;
}
// A query that writes nothing counts as stopped, and reapStopped then deletes the channel.
bool PelAudioChannel::isPlaying() const {
  bool v = false;
  m_channel.isPlaying(&v);
  return v;
}

// Gets from the library's group back to its wrapper through the user data that the group's
// constructor stored. Null if a step fails or the wrapper has already cleared that data.
PelAudioChannelGroup* PelAudioChannel::getGroup() const {
  snd::ChannelGroup* group = nullptr;
  void* user = nullptr;
  if (m_channel.getChannelGroup(&group) != snd::OK || !group || group->getUserData(&user) != snd::OK) return nullptr;
  return static_cast<PelAudioChannelGroup*>(user);
}

PelAudioChannelGroup::PelAudioChannelGroup(snd::ChannelGroup* group, bool owned) : m_group(group), m_owned(owned) {
  // Leaves a valid empty string if getName writes nothing.
  m_name[0] = 0;
  m_group->setUserData(this);
  m_group->getName(m_name, sizeof(m_name));
}

PelAudioChannelGroup::~PelAudioChannelGroup() {
  // The group owns its channels; deleting them stops them and gives back their sounds.
  for (PelAudioChannel* channel : m_channels) delete channel;
  // Keeps getGroup() from returning this wrapper once it is gone.
  m_group->setUserData(nullptr);
  if (m_owned) {
    m_group->stop();
    m_group->release();
  }
}

float PelAudioChannelGroup::getVolume() const {
  float v = 0;
  m_group->getVolume(&v);
  return v;
}
float PelAudioChannelGroup::getPitch() const {
  float v = 0;
  m_group->getPitch(&v);
  return v;
}
bool PelAudioChannelGroup::getPaused() const {
  bool v = false;
  m_group->getPaused(&v);
  return v;
}
bool PelAudioChannelGroup::getMute() const {
  bool v = false;
  m_group->getMute(&v);
  return v;
}

// Compares addresses and never follows the pointer, so it can be asked about a channel that
// update() has already deleted.
bool PelAudioChannelGroup::HasChannel(const PelAudioChannel* channel) const {
  return channel && std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end();
}

// Takes ownership. A second entry for one channel would delete it twice, so repeats are ignored; a
// channel already owned by another list must not be passed, as it is not taken out there.
void PelAudioChannelGroup::AddChannel(PelAudioChannel* channel) {
  if (!channel || HasChannel(channel)) return;
  channel->channel().setChannelGroup(m_group);
  m_channels.push_back(channel);
}

// Stops and deletes the channel, so the caller's pointer is dead afterwards. A channel that is not
// in this group is left alone.
void PelAudioChannelGroup::RemoveChannel(PelAudioChannel* channel) {
  auto it = std::find(m_channels.begin(), m_channels.end(), channel);
  if (it == m_channels.end()) return;
  delete *it;
  m_channels.erase(it);
}

void PelAudioChannelGroup::update() { reapStopped(m_channels); }

// ---- device ---------------------------------------------------------------------------------

PelAudioDevice* PelAudioDevice::shared() {
  static PelAudioDevice* device = new PelAudioDevice();
  return device;
}

PelAudioDevice::PelAudioDevice() {
  // Updates begin as soon as the device object exists, possibly before any sound system does,
  // which is why update() tests m_system.
  eng::Director::shared()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
  snd::Debug_SetLevel(0);
}

PelAudioDevice::~PelAudioDevice() {
  eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
}

bool PelAudioDevice::CreateDevice(int channels) {
  if (m_system) return true;  // one system per process
  m_requestedChannels = std::min(channels, kMaxChannels);
  // A sound system that does not start is not the game's failure: the device reports success
  // and plays nothing (isCreated() stays false, a later call tries again).
  snd::System* system = nullptr;
  if (snd::System_Create(&system) != snd::OK) return true;
  system->getVersion();
  snd::Result r = system->init(kVirtualChannels, kInitFlags, nullptr);
  if (r != snd::OK) {
    Dov::XLogError("audio: the sound system did not start (%d)", static_cast<int>(r));
    // m_system is assigned only after the master group was obtained, so a failure up to there has
    // to release the local system itself.
    system->release();
    return true;
  }
  system->getDriver(&m_driver);
  system->getDriverInfo(m_driver, m_driverName, sizeof(m_driverName));
  system->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, 2048);
  snd::ChannelGroup* master = nullptr;
  if (system->getMasterChannelGroup(&master) != snd::OK || !master) {
    system->release();
    return true;
  }
  m_system = system;
  // Marked as not owned, so the wrapper's destructor neither stops nor releases it. As the current
  // group it receives sounds played without a named group.
  m_masterGroup = new PelAudioChannelGroup(master, false);
  m_groups[m_masterGroup->getName()] = m_masterGroup;
  m_currentGroup = m_masterGroup;
  m_currentGroupName = m_masterGroup->getName();
  return true;
}

// Null or empty selects no group, and later plays go to m_ungrouped. Another name is created if
// needed; if that fails, the previous choice stays.
bool PelAudioDevice::SetCurrentSoundGroup(const char* name) {
  const std::string wanted = name ? name : "";
  if (wanted == m_currentGroupName) return true;
  if (wanted.empty()) {
    m_currentGroup = nullptr;
    m_currentGroupName.clear();
    return true;
  }
  PelAudioChannelGroup* group = CreateChannelGroup(wanted.c_str());
  if (!group) return false;
  m_currentGroup = group;
  m_currentGroupName = wanted;
  return true;
}

// Finds or creates, so callers can ask by name each time and get the same group while it exists.
// Null when the system is not running or the group cannot be made.
PelAudioChannelGroup* PelAudioDevice::CreateChannelGroup(const char* name) {
  if (!m_system) return nullptr;
  const std::string wanted = name ? name : "";
  if (PelAudioChannelGroup* found = SearchChannelGroup(wanted.c_str())) return found;
  // A longer name would be cut by the sound system and never be found again.
  if (wanted.size() > static_cast<size_t>(snd::kMaxGroupName)) {
    Dov::XLogError("audio: channel group name too long (%zu bytes)", wanted.size());
    return nullptr;
  }
  snd::ChannelGroup* raw = nullptr;
  if (m_system->createChannelGroup(wanted.c_str(), &raw) != snd::OK || !raw) return nullptr;
  auto* group = new PelAudioChannelGroup(raw, true);
  if (m_globalMute) group->setMute(true);
  m_groups[group->getName()] = group;
  return group;
}

PelAudioChannelGroup* PelAudioDevice::SearchChannelGroup(const char* name) const {
  auto it = m_groups.find(name ? name : "");
  return it == m_groups.end() ? nullptr : it->second;
}

bool PelAudioDevice::StopSoundGroup(const char* name) {
  auto it = m_groups.find(name ? name : "");
  if (it == m_groups.end()) return false;
  PelAudioChannelGroup* group = it->second;
  // The map entry and both shortcut pointers are dropped before the delete, so no member is left
  // pointing at the dead group.
  m_groups.erase(it);
  if (m_currentGroup == group) {
    m_currentGroup = nullptr;
    m_currentGroupName.clear();
  }
  if (m_masterGroup == group) m_masterGroup = nullptr;
  delete group;
  return true;
}

// The returned pointer is borrowed: the cache holds the only reference. Unless a channel or the
// caller retains the sound, the next update() releases it.
PelAudioSound* PelAudioDevice::createSound(const char* name, unsigned flags) {
  if (!m_system) return nullptr;
  const std::string key = lowerKey(name);
  auto it = m_sounds.find(key);
  if (it != m_sounds.end()) {
    // A cached sound takes the new mode but stays a stream or not as first loaded, since setMode
    // masks the stream flag out.
    it->second->setMode(flags);
    return it->second;
  }
  const unsigned mode = (flags & kModeMask) | snd::MODE_HARDWARE;
  snd::Sound* raw = nullptr;
  // The lower-cased key is also the name to open, so the resource system is asked for the file in
  // that form.
  snd::Result r = (flags & SoundFlag_Stream) ? m_system->createStream(key.c_str(), mode, nullptr, &raw)
                                             : m_system->createSound(key.c_str(), mode, nullptr, &raw);
  if (r != snd::OK || !raw) return nullptr;
  auto* sound = new PelAudioSound(raw, key);
  m_sounds[key] = sound;
  return sound;
}

void PelAudioDevice::removeSound(PelAudioSound* sound) {
  if (!sound) return;
  auto it = m_sounds.find(sound->getName());
  if (it != m_sounds.end() && it->second == sound) m_sounds.erase(it);
}

PelAudioSound* PelAudioDevice::getSound(const char* name) const {
  auto it = m_sounds.find(name ? name : "");
  return it == m_sounds.end() ? nullptr : it->second;
}

PelAudioChannel* PelAudioDevice::PlaySound(PelAudioSound* sound) { return PlaySound(sound, m_currentGroup); }

// Creates a missing group. If none can be had, the sound still plays, in the ungrouped list.
PelAudioChannel* PelAudioDevice::PlaySound(PelAudioSound* sound, const char* groupName) {
  return PlaySound(sound, CreateChannelGroup(groupName));
}

PelAudioChannel* PelAudioDevice::PlaySound(PelAudioSound* sound, PelAudioChannelGroup* group) {
  if (!m_system || !sound || !sound->getSound()) return nullptr;
  snd::Channel raw;
  if (m_system->playSound(sound->getSound(), false, &raw) != snd::OK) return nullptr;
  auto* channel = new PelAudioChannel(raw, sound);
  if (m_globalMute) channel->setMute(true);
  // Each channel must enter one list: outside them update() would never reap it, and its sound
  // would stay retained.
  if (group) group->AddChannel(channel);
  else m_ungrouped.push_back(channel);
  return channel;
}

bool PelAudioDevice::SetGlobalMute(bool mute) {
  m_globalMute = mute;
  return true;
}

void PelAudioDevice::update(float) {
  // Channels go before sounds: a sound whose last channel ended loses that reference here and can
  // leave the cache in the same pass.
  for (auto& entry : m_groups) entry.second->update();
  reapStopped(m_ungrouped);
  for (auto it = m_sounds.begin(); it != m_sounds.end();) {
    // A count of 1 means that only the cache holds the sound; a single channel makes it 2 and
    // keeps it loaded.
    if (it->second->retainCount() < 2) {
      it->second->release();
      it = m_sounds.erase(it);
    } else {
      ++it;
    }
  }
  if (m_system) m_system->update();
}

// ---- file callbacks: every sound comes through the resource system ------------------------

snd::Result PelAudioDevice::FileOpen(const char* name, int, unsigned* fileSize, void** handle, void**) {
  // The stream itself serves as the handle: the other callbacks cast it back, and FileClose
  // deletes it.
  ResourceStream* stream = ResourcesManager::LoadFile(name);
  if (!stream) return snd::ERR_FILE_NOTFOUND;
  stream->data();
  *fileSize = stream->getSize();
  *handle = stream;
  return snd::OK;
}

snd::Result PelAudioDevice::FileClose(void* handle, void*) {
  if (!handle) return snd::ERR_INVALID_HANDLE;
  delete static_cast<ResourceStream*>(handle);
  return snd::OK;
}

snd::Result PelAudioDevice::FileRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void*) {
  if (!handle) return snd::ERR_INVALID_HANDLE;
  auto* stream = static_cast<ResourceStream*>(handle);
  // The stream reads all or nothing: ask only for what is left, so the last block arrives.
  const unsigned size = stream->getSize();
  // Limiting the position to the size keeps the unsigned subtraction below from wrapping around.
  const unsigned position = std::min(stream->GetPosition(), size);
  // With size 1000, position 900 and 256 bytes asked, wanted is 100; those bytes are delivered and
  // the result is ERR_FILE_EOF.
  const unsigned wanted = std::min(sizeBytes, size - position);
  const unsigned got = wanted ? stream->read(buffer, wanted) : 0;
  if (bytesRead) *bytesRead = got;
  // A read that ends exactly at the end of the file is still OK; the next one gets 0 bytes and
  // reports the end.
  return got < sizeBytes ? snd::ERR_FILE_EOF : snd::OK;
}

snd::Result PelAudioDevice::FileSeek(void* handle, unsigned position, void*) {
  if (!handle) return snd::ERR_INVALID_HANDLE;
  // seek takes a signed int, and a larger position would not fit in the cast.
  if (position > 0x7fffffffu) return snd::ERR_FILE_BAD;
  return static_cast<ResourceStream*>(handle)->seek(static_cast<int>(position), 0) ? snd::OK : snd::ERR_FILE_BAD;
}
