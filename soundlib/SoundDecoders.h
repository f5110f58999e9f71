// Inside the sound stand-in: files read through the installed file-system hook (or stdio without
// one), and the decoders that turn them into 16-bit interleaved frames. Everything a decoder
// reads comes from a resource file: sizes are checked against the file before they are used.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "soundlib/SoundSystem.h"

namespace snd {

struct FileHooks {
  FileOpenCallback open = nullptr;
  FileCloseCallback close = nullptr;
  FileReadCallback read = nullptr;
  FileSeekCallback seek = nullptr;
};

// One open file; closes itself.
class SoundFile {
public:
  static std::unique_ptr<SoundFile> open(const FileHooks& hooks, const std::string& name, Result* result);
  ~SoundFile();
  // Bytes read (fewer at the end of the file).
  unsigned read(void* buffer, unsigned count);
  bool seek(unsigned position);
  unsigned size() const { return m_size; }
  unsigned position() const { return m_position; }

private:
  SoundFile() = default;
  FileHooks m_hooks;
  void* m_handle = nullptr;
  void* m_userData = nullptr;
  FILE* m_stdio = nullptr;
  unsigned m_size = 0;
  unsigned m_position = 0;
};

// Decoded frames, one or two channels of signed 16-bit samples.
class SoundSource {
public:
  virtual ~SoundSource() = default;
  // Frames decoded into out (room for frames * channels samples); 0 at the end.
  virtual unsigned read(int16_t* out, unsigned frames) = 0;
  virtual bool rewind() = 0;
  int channels() const { return m_channels; }
  int rate() const { return m_rate; }

protected:
  int m_channels = 0;
  int m_rate = 0;
};

// A WAV (PCM 8 or 16 bits, mono or stereo) or Ogg Vorbis source over the file; null with the
// reason in result when the file is neither or is damaged.
std::unique_ptr<SoundSource> openSource(std::unique_ptr<SoundFile> file, Result* result);

}  // namespace snd
