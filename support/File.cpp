/*
 * Moves bytes between callers and a stdio stream through one buffer that serves either reading or
 * writing, as the mode given to init decides. SetEndianSwap registers FileRead and FileWrite,
 * plain or with byte swapping, as the transfer functions, and those two reach the stream through
 * DiskRead and DiskWrite. In read mode the bytes from m_uiBufferPos up to m_uiBufferFill are still
 * unread; in write mode the bytes below m_uiBufferPos still await writing and the fill stays 0.
 * Flush, Seek and Close settle that state before the stream moves or closes.
 */
#include "support/File.h"
#include <cstring>
#include "PelMemory/PelMemoryAllocator.h"
#include "support/Assert.h"

File* File::create(const char* path, int mode, unsigned bufferSize) {
  File* file = new File;
  if (!file) return nullptr;
  if (!file->init(path, mode, bufferSize)) {
    // init can fail with the stream already open, so the object is released and its destructor
    // cleans up.
    file->release();
    return nullptr;
  }
  return file;
}

File::File()
    : m_uiBufferSize(0),
      m_uiBufferFill(0),
      m_uiBufferPos(0),
      m_pBuffer(nullptr),
      m_pFile(nullptr),
      m_iMode(OpenMode_Read),
      m_bError(false) {}

File::~File() {
  // Close still writes out of m_pBuffer, so it has to run before the buffer is freed.
  Close();
  PelMemoryAllocator::Free(m_pBuffer);
}

bool File::init(const char* path, int mode, unsigned bufferSize) {
  PEL_ASSERT(mode >= OpenMode_Read && mode <= OpenMode_Append);
  static const char* const kModes[] = {"rb", "wb", "ab"};
  // The range is tested besides the assertion because mode indexes kModes below.
  if (mode < OpenMode_Read || mode > OpenMode_Append || !path) return false;
  SetEndianSwap(false);
  m_iMode = mode;
  m_pFile = std::fopen(path, kModes[mode]);
  m_uiBufferSize = bufferSize;
  m_uiBufferFill = m_uiBufferPos = 0;
  if (!m_pFile) return false;
  // With size 0 m_pBuffer stays null, which FileRead and FileWrite take to mean unbuffered.
  if (bufferSize == 0) return true;
  m_pBuffer = static_cast<unsigned char*>(PelMemoryAllocator::Allocate(bufferSize, __FILE__, __LINE__, __func__));
  return m_pBuffer != nullptr;
}

void File::SetEndianSwap(bool swap) {
  if (swap)
    SetTransferFunctions(ReadAndSwapOf<File, &File::FileRead>, WriteAndSwapOf<File, &File::FileWrite>);
  else
    SetTransferFunctions(ReadNoSwapOf<File, &File::FileRead>, WriteNoSwapOf<File, &File::FileWrite>);
}

unsigned File::DiskRead(void* destination, unsigned length) {
  return m_pFile ? static_cast<unsigned>(std::fread(destination, 1, length, m_pFile)) : 0;
}

unsigned File::DiskWrite(const void* source, unsigned length) {
  return m_pFile ? static_cast<unsigned>(std::fwrite(source, 1, length, m_pFile)) : 0;
}

unsigned File::FileRead(void* destination, unsigned length) {
  PEL_ASSERT(m_iMode == OpenMode_Read);
  if (m_bError || m_iMode != OpenMode_Read) return 0;
  unsigned char* out = static_cast<unsigned char*>(destination);
  if (!m_pBuffer) return DiskRead(out, length);
  unsigned held = m_uiBufferFill - m_uiBufferPos;
  if (held >= length) {
    std::memcpy(out, m_pBuffer + m_uiBufferPos, length);
    m_uiBufferPos += length;
    return length;
  }
  // With an 8-byte buffer, 2 bytes held and 5 wanted, 2 are copied here, the buffer is refilled, 3
  // more follow and m_uiBufferPos ends at 3.
  std::memcpy(out, m_pBuffer + m_uiBufferPos, held);
  length -= held;
  Flush();
  if (length > m_uiBufferSize) return held + DiskRead(out + held, length);
  m_uiBufferFill = DiskRead(m_pBuffer, m_uiBufferSize);
  // Near the end of the file the refill can be shorter than the request; the caller then gets a
  // short count and no error flag is set.
  unsigned part = length < m_uiBufferFill ? length : m_uiBufferFill;
  std::memcpy(out + held, m_pBuffer, part);
  m_uiBufferPos = part;
  return held + part;
}

unsigned File::FileWrite(const void* source, unsigned length) {
  PEL_ASSERT(m_iMode != OpenMode_Read);
  PEL_ASSERT(length != 0);
  if (m_bError || m_iMode == OpenMode_Read || length == 0) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(source);
  if (!m_pBuffer) return WriteThrough(in, length);
  unsigned room = m_uiBufferSize - m_uiBufferPos;
  if (length <= room) {
    std::memcpy(m_pBuffer + m_uiBufferPos, in, length);
    m_uiBufferPos += length;
    return length;
  }
  // With an 8-byte buffer filled to 6, writing 5 bytes puts 2 here, flushes all 8 and leaves 3
  // buffered; writing 10 leaves 8, which bypass the buffer.
  std::memcpy(m_pBuffer + m_uiBufferPos, in, room);
  m_uiBufferPos += room;
  if (!Flush()) return 0;
  length -= room;
  if (length >= m_uiBufferSize) return room + WriteThrough(in + room, length);
  std::memcpy(m_pBuffer, in + room, length);
  m_uiBufferPos = length;
  return room + length;
}

unsigned File::WriteThrough(const unsigned char* source, unsigned length) {
  unsigned written = DiskWrite(source, length);
  if (written != length) m_bError = true;
  return written;
}

bool File::Flush() {
  PEL_ASSERT(!m_bError);
  if (m_bError) return false;
  if (m_iMode == OpenMode_Read) {
    m_uiBufferFill = m_uiBufferPos = 0;
    return true;
  }
  // An unbuffered file keeps m_uiBufferPos at 0, so the null buffer is not passed on.
  if (m_uiBufferPos != 0 && DiskWrite(m_pBuffer, m_uiBufferPos) != m_uiBufferPos) {
    m_bError = true;
    return false;
  }
  m_uiBufferPos = 0;
  return true;
}

bool File::Seek(int offset) { return Seek(offset, ms_iSeekCur); }

bool File::Seek(int offset, int whence) {
  PEL_ASSERT(whence >= ms_iSeekSet && whence <= ms_iSeekEnd);
  PEL_ASSERT(m_iMode != OpenMode_Append);
  if (whence < ms_iSeekSet || whence > ms_iSeekEnd || m_iMode == OpenMode_Append) return false;
  if (m_bError || !m_pFile) return false;
  long target = offset;
  if (whence == ms_iSeekCur && m_iMode == OpenMode_Read) {
    // With 100 bytes buffered and 40 consumed, an offset of 10 only moves the position to 50. An
    // offset of 80 leaves the buffer, and the stream, standing at 100, has to move by 80 + 40 -
    // 100 = 20.
    long inBuffer = static_cast<long>(m_uiBufferPos) + offset;
    if (inBuffer >= 0 && inBuffer < static_cast<long>(m_uiBufferFill)) {
      m_uiBufferPos = static_cast<unsigned>(inBuffer);
      m_uiPosition += offset;
      return true;
    }
    // The system's position stands at the end of the buffered data.
    target += static_cast<long>(m_uiBufferPos) - static_cast<long>(m_uiBufferFill);
  }
  // This comes after the target is computed, since it clears the counters used there, and before
  // fseek, so that pending writes land at the old position.
  if (!Flush()) return false;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  long now;
  if (std::fseek(m_pFile, target, kWhence[whence]) != 0 || (now = std::ftell(m_pFile)) < 0 ||
      static_cast<unsigned long>(now) > 0xFFFFFFFFul) {
    m_bError = true;
    return false;
  }
  m_uiPosition = static_cast<uint32_t>(now);
  return true;
}

unsigned File::GetFileSize() const {
  if (!m_pFile) return 0;
  long here = std::ftell(m_pFile);
  if (here < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(m_pFile);
  // Going back to the old position keeps the buffered bytes in step with the stream.
  std::fseek(m_pFile, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<unsigned>(end);
}

bool File::Close() {
  if (!m_pFile) return false;
  // Flush asserts that no error is set, so it is skipped after one; the stream is closed either
  // way.
  bool ok = !m_bError && Flush();
  if (std::fclose(m_pFile) != 0) ok = false;
  m_pFile = nullptr;
  if (!ok) m_bError = true;
  return ok;
}
