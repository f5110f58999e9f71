/*
 * Serves one archive entry in two phases: reads go through the open entry until data() copies the
 * whole content into a PelMemoryAllocator buffer, after which the entry is dropped and reads come
 * from that buffer. m_position follows the caller through both phases, so the switch does not move
 * the stream.
 */
#include "ResourcesManager/Bundle/ResourceStreamBundle.h"

#include "PelMemory/PelMemoryAllocator.h"

ResourceStreamBundle* ResourceStreamBundle::create(std::unique_ptr<bundle::MpqFile> file) {
  ResourceStreamBundle* stream = new ResourceStreamBundle;
  if (!stream) return nullptr;
  if (!stream->init(std::move(file))) {
    delete stream;
    return nullptr;
  }
  return stream;
}

ResourceStreamBundle::~ResourceStreamBundle() {
  if (m_content) PelMemoryAllocator::Free(m_content);
}

bool ResourceStreamBundle::init(std::unique_ptr<bundle::MpqFile> file) {
  m_file = std::move(file);
  if (!m_file) return false;
  m_size = m_file->size();
  m_position = 0;
  return m_size != 0;
}

const void* ResourceStreamBundle::data() {
  if (m_content) return m_content;
  unsigned char* buffer = static_cast<unsigned char*>(PelMemoryAllocator::Allocate(m_size));
  if (!buffer) return nullptr;
  // Always the whole entry, wherever earlier reads left the archive file.
  m_file->setPosition(0);
  const uint32_t got = m_file->read(buffer, m_size);
  if (got != m_size) {
    PelMemoryAllocator::Free(buffer);
    // A failed load puts the entry back at the stream's position, so a later read() continues
    // where the caller left off.
    m_file->setPosition(m_position);
    return nullptr;
  }
  m_content = buffer;
  m_file.reset();
  return m_content;
}

unsigned ResourceStreamBundle::read(void* buffer, unsigned count) {
  if (m_content) return readFromMemory(m_content, m_size, &m_position, buffer, count);
  const uint32_t got = m_file->read(buffer, count);
  // Counting only the bytes delivered keeps m_position in step with the entry after a short read.
  m_position += got;
  return got;
}

bool ResourceStreamBundle::seek(int offset, int origin) {
  unsigned target;
  if (!seekTarget(m_position, m_size, offset, origin, &target)) return false;
  m_position = target;
  if (m_file) m_file->setPosition(target);
  return true;
}
