// A stream over one file of the resource archive: read from the archive until data() has the
// whole content in memory, then served from memory.
#pragma once
#include <memory>

#include "ResourcesManager/Bundle/MpqArchive.h"
#include "ResourcesManager/ResourcesManager.h"

class ResourceStreamBundle : public ResourceStream {
public:
  // Takes the entry; null (and the entry closed) when it is empty.
  static ResourceStreamBundle* create(std::unique_ptr<bundle::MpqFile> file);
  ~ResourceStreamBundle() override;

  unsigned getSize() override { return m_size; }
  const void* data() override;
  unsigned read(void* buffer, unsigned count) override;
  bool seek(int offset, int origin) override;
  unsigned GetPosition() const override { return m_position; }

private:
  ResourceStreamBundle() {}
  bool init(std::unique_ptr<bundle::MpqFile> file);

  std::unique_ptr<bundle::MpqFile> m_file;  // null once the content is in memory
  unsigned m_size = 0;
  unsigned m_position = 0;
  unsigned char* m_content = nullptr;
};
