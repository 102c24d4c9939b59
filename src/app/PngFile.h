// PngFile: writes an RGBA8 image to a PNG file.
//
// The window host calls WritePng for each screenshot. pixels are width x height RGBA8, rows top
// down. On failure (an empty image, a folder that does not exist, a full disk) it returns false
// with one line in error naming the file; a partly written file is removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& pixels, std::string& error);

}  // namespace app
