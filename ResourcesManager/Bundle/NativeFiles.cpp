#include "ResourcesManager/Bundle/NativeFiles.h"

#include "support/File.h"
#include "support/FileSystem.h"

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

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  File* file = File::create(temp.c_str(), File::OpenMode_Write, 0x8000);
  if (!file) return false;
  bool ok = bytes.empty() || file->FileWrite(bytes.data(), static_cast<unsigned>(bytes.size())) == bytes.size();
  ok = file->Close() && ok;
  file->release();
  if (ok) ok = FileSystem::MoveFile(temp.c_str(), path.c_str());
  if (!ok) FileSystem::RemoveFile(temp.c_str());
  return ok;
}

}  // namespace bundle
