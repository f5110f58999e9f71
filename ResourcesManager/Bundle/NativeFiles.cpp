/*
 * Reads a whole file in one call into a vector resized to its length; an empty file succeeds, a
 * short read returns false.
 */
#include "ResourcesManager/Bundle/NativeFiles.h"

#include "support/File.h"

namespace bundle {

bool readWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  File* file = File::create(path.c_str(), File::OpenMode_Read, 0x8000);
  if (!file) return false;
  const unsigned size = file->GetFileSize();
  out->assign(size, 0);
  const bool ok = size == 0 || file->FileRead(out->data(), size) == size;
  file->release();
  return ok;
}

}  // namespace bundle
