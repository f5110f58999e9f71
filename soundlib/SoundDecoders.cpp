/*
 * Opens a sound by name, recognises WAV or Ogg Vorbis by the first four bytes and delivers
 * interleaved 16-bit samples from either. SoundFile hides whether bytes come from hooks or stdio
 * and tracks the position; WavSource reads through it directly, while OggSource lets libvorbisfile
 * pull through static callbacks. A source owns its file. Its parse must succeed before read or
 * rewind is used, so openSource returns only parsed sources.
 */
#include "soundlib/SoundDecoders.h"
#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace snd {

// An open hook supplies the size, handle and user data; without one, stdio is used. result is
// written on every path, so it must not be null.
std::unique_ptr<SoundFile> SoundFile::open(const FileHooks& hooks, const std::string& name, Result* result) {
  std::unique_ptr<SoundFile> file(new SoundFile());
  file->m_hooks = hooks;
  if (hooks.open) {
    Result r = hooks.open(name.c_str(), 0, &file->m_size, &file->m_handle, &file->m_userData);
    if (r != OK) {
      file->m_hooks.close = nullptr;  // nothing was opened
      *result = r;
      return nullptr;
    }
  } else {
    file->m_stdio = std::fopen(name.c_str(), "rb");
    if (!file->m_stdio) {
      *result = ERR_FILE_NOTFOUND;
      return nullptr;
    }
    std::fseek(file->m_stdio, 0, SEEK_END);
    long size = std::ftell(file->m_stdio);
    std::fseek(file->m_stdio, 0, SEEK_SET);
    // A failed ftell (-1) or a length of 0x7fffffff and up gives size 0, after which seek accepts
    // position 0 only.
    file->m_size = size > 0 && size < 0x7fffffffL ? static_cast<unsigned>(size) : 0;
  }
  *result = OK;
  return file;
}

// Also runs when open fails and drops its half-built object, which is why open clears the close
// hook there: the hook would otherwise get a handle that was never obtained.
SoundFile::~SoundFile() {
  if (m_stdio) std::fclose(m_stdio);
  if (m_hooks.close) m_hooks.close(m_handle, m_userData);
}

unsigned SoundFile::read(void* buffer, unsigned count) {
  unsigned got = 0;
  if (m_stdio) {
    got = static_cast<unsigned>(std::fread(buffer, 1, count, m_stdio));
  } else if (m_hooks.read) {
    Result r = m_hooks.read(m_handle, buffer, count, &got, m_userData);
    // An end-of-file result keeps the bytes the hook did deliver; another error counts as none.
    if (r != OK && r != ERR_FILE_EOF) got = 0;
    if (got > count) got = count;  // a hook that over-reports is not believed
  }
  m_position += got;
  return got;
}

bool SoundFile::seek(unsigned position) {
  // The end itself is a valid position: with size 100, 100 passes and 101 fails.
  if (position > m_size) return false;
  bool ok = m_stdio ? std::fseek(m_stdio, static_cast<long>(position), SEEK_SET) == 0
                    : (m_hooks.seek && m_hooks.seek(m_handle, position, m_userData) == OK);
  if (ok) m_position = position;
  return ok;
}

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

class WavSource : public SoundSource {
public:
  explicit WavSource(std::unique_ptr<SoundFile> file) : m_file(std::move(file)) {}

  // Walks the chunks from byte 12 until the samples are found. The format chunk must come first,
  // since the data size is trimmed by its alignment; unknown chunks are skipped.
  Result parse() {
    unsigned char head[12];
    if (!m_file->seek(0) || m_file->read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
      return ERR_FORMAT;
    bool haveFormat = false;
    // 64 bits wide, so a chunk length near 4 GiB cannot wrap it back to an earlier offset.
    uint64_t pos = 12;
    const uint64_t size = m_file->size();
    while (pos + 8 <= size) {
      unsigned char chunk[8];
      if (!m_file->seek(static_cast<unsigned>(pos)) || m_file->read(chunk, 8) != 8) return ERR_FILE_BAD;
      const uint64_t length = le32(chunk + 4);
      const uint64_t body = pos + 8;
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        unsigned char fmt[16];
        if (length < 16 || m_file->read(fmt, 16) != 16) return ERR_FORMAT;
        const uint16_t tag = le16(fmt);
        m_channels = le16(fmt + 2);
        const uint32_t rate = le32(fmt + 4);
        m_align = le16(fmt + 12);
        m_bits = le16(fmt + 14);
        // The alignment must match the layout, such as 2 channels * 16 bits / 8 = 4. The check
        // also keeps it nonzero for the divisions by it later.
        if ((tag != 1 && tag != 0xFFFE) || m_channels < 1 || m_channels > 2 || (m_bits != 8 && m_bits != 16) ||
            rate < 1 || rate > 192000 || m_align != m_channels * m_bits / 8)
          return ERR_FORMAT;
        m_rate = static_cast<int>(rate);
        haveFormat = true;
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        if (!haveFormat) return ERR_FORMAT;
        m_dataStart = static_cast<unsigned>(body);
        // A length running past the file's end is cut to what is there, then to whole frames: 1003
        // bytes at 4 per frame leave 1000.
        m_dataSize = static_cast<unsigned>(std::min<uint64_t>(length, size - body));
        m_dataSize -= m_dataSize % m_align;
        return rewind() ? OK : ERR_FILE_BAD;
      }
      // Chunk bodies are padded to an even length: a 5-byte body takes up 6.
      pos = body + length + (length & 1);
    }
    return ERR_FORMAT;
  }

  unsigned read(int16_t* out, unsigned frames) override {
    const unsigned left = (m_dataSize - m_read) / m_align;
    if (frames > left) frames = left;
    if (frames == 0) return 0;
    const unsigned bytes = frames * m_align;
    m_raw.resize(bytes);
    const unsigned got = m_file->read(m_raw.data(), bytes) / m_align;
    m_read += got * m_align;
    const unsigned samples = got * m_channels;
    for (unsigned i = 0; i < samples; ++i) {
      // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      out[i] = m_bits == 8 ? static_cast<int16_t>((m_raw[i] - 128) * 256)
                           : static_cast<int16_t>(le16(&m_raw[i * 2]));
    }
    return got;
  }

  bool rewind() override {
    m_read = 0;
    return m_file->seek(m_dataStart);
  }

private:
  std::unique_ptr<SoundFile> m_file;
  unsigned m_align = 0;
  unsigned m_bits = 0;
  unsigned m_dataStart = 0;
  unsigned m_dataSize = 0;
  unsigned m_read = 0;
  std::vector<unsigned char> m_raw;
};

class OggSource : public SoundSource {
public:
  explicit OggSource(std::unique_ptr<SoundFile> file) : m_file(std::move(file)) {}
  ~OggSource() override {
    if (m_open) ov_clear(&m_vf);
  }

  Result parse() {
    if (!m_file->seek(0)) return ERR_FILE_BAD;
    // No close callback: m_file keeps ownership, and ov_clear in the destructor body runs before
    // that member is destroyed.
    ov_callbacks callbacks{&OggSource::readCb, &OggSource::seekCb, nullptr, &OggSource::tellCb};
    if (ov_open_callbacks(m_file.get(), &m_vf, nullptr, 0, callbacks) != 0) return ERR_FORMAT;
    m_open = true;
    vorbis_info* info = ov_info(&m_vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > 192000)
      return ERR_FORMAT;
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    return OK;
  }

  unsigned read(int16_t* out, unsigned frames) override {
    const unsigned frameBytes = 2u * static_cast<unsigned>(m_channels);
    unsigned done = 0;
    // ov_read may deliver less than asked, so it is called until the buffer is full or the stream
    // ends or fails; a gap in the data (OV_HOLE) is passed over.
    while (done < frames) {
      int section = 0;
      long got = ov_read(&m_vf, reinterpret_cast<char*>(out + done * m_channels),
                         static_cast<int>((frames - done) * frameBytes), 0, 2, 1, &section);
      if (got == OV_HOLE) continue;
      if (got <= 0) break;
      vorbis_info* info = ov_info(&m_vf, section);
      if (!info || info->channels != m_channels) break;  // a chained stream of another layout
      done += static_cast<unsigned>(got) / frameBytes;
    }
    return done;
  }

  bool rewind() override { return ov_raw_seek(&m_vf, 0) == 0; }

private:
  static size_t readCb(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    auto* file = static_cast<SoundFile*>(source);
    // Capped at 1 GiB so the count fits an unsigned; the result is in whole items, as with fread.
    const size_t bytes = std::min<size_t>(size * count, 1u << 30);
    return file->read(ptr, static_cast<unsigned>(bytes)) / size;
  }
  static int seekCb(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<SoundFile*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position() : file->size();
    int64_t target = base + offset;
    // Checked in 64 bits before the cast, which would turn a negative target into a large
    // position.
    if (target < 0 || target > file->size()) return -1;
    return file->seek(static_cast<unsigned>(target)) ? 0 : -1;
  }
  static long tellCb(void* source) { return static_cast<long>(static_cast<SoundFile*>(source)->position()); }

  std::unique_ptr<SoundFile> m_file;
  OggVorbis_File m_vf{};
  bool m_open = false;
};

}  // namespace

std::unique_ptr<SoundSource> openSource(std::unique_ptr<SoundFile> file, Result* result) {
  unsigned char magic[4] = {0, 0, 0, 0};
  if (file->read(magic, 4) != 4) {
    *result = ERR_FORMAT;
    return nullptr;
  }
  // Reading the magic left the position at 4; each parse seeks back to 0 itself.
  if (std::memcmp(magic, "RIFF", 4) == 0) {
    auto wav = std::make_unique<WavSource>(std::move(file));
    *result = wav->parse();
    return *result == OK ? std::move(wav) : nullptr;
  }
  if (std::memcmp(magic, "OggS", 4) == 0) {
    auto ogg = std::make_unique<OggSource>(std::move(file));
    *result = ogg->parse();
    return *result == OK ? std::move(ogg) : nullptr;
  }
  *result = ERR_FORMAT;
  return nullptr;
}

}  // namespace snd
