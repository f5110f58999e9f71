// Writes RGBA pixels (8 bits a channel, rows from the top) to a PNG file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// False, with the reason logged, when the size and the pixels disagree or the file cannot be
// written.
bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace eng
