// Whole-file reads of the overlay's own files (Cache.idx and the downloaded index), below the
// documents directory. They are written with FileSystem::WriteFileReplacing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bundle {

// False when the file is missing or cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out);

}  // namespace bundle
