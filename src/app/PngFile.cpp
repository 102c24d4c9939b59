// PngFile: stb_image_write behind one call; its implementation lives in this file.
#include "app/PngFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace app {

namespace {
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& pixels, std::string& error) {
    const std::string name = file.string();
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "screenshot " + name + ": no image to write (" + std::to_string(width) + "x" +
                std::to_string(height) + ")";
        return false;
    }
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(Append, &png, width, height, 4, pixels.data(), width * 4)) {
        error = "screenshot " + name + ": the PNG could not be encoded";
        return false;
    }
    // Written by hand, not by stb, so that a failure can be told apart and cleaned up.
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) {
        error = "cannot write the screenshot " + name + " (" +
                std::error_code(errno, std::generic_category()).message() + ")";
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = "cannot write the screenshot " + name + " (" +
                std::error_code(errno, std::generic_category()).message() + ")";
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    }
    return true;
}

}  // namespace app
