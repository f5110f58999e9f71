// Whole-file reads and atomic whole-file writes of the overlay's own files (Cache.idx and the
// downloaded index), below the documents directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bundle {

// False when the file is missing or cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out);
// Writes to "<path>.tmp", flushes and renames over path: the old file stays until the new one
// is complete. False (and no change at path) on any failure.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace bundle
