// PngFile: PNG chunks written by hand around zlib's deflate; the rows go unfiltered.
#include "app/PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <system_error>

namespace app {

namespace {

// zlib's level 2: a frame of the game compresses about as small as a slower level would, several
// times faster. The rows are left unfiltered: the game's flat colours pack best that way.
constexpr int kDeflateLevel = 2;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    Put32(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(size + 4));
    Put32(out, static_cast<uint32_t>(crc));
}

// The whole file in memory, or false when zlib fails.
bool Encode(int width, int height, const std::vector<uint8_t>& pixels, std::vector<uint8_t>& png) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(height));
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        raw[y * (row + 1)] = 0;  // filter type: none
        std::copy_n(pixels.data() + y * row, row, raw.data() + y * (row + 1) + 1);
    }
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> idat(packed);
    if (compress2(idat.data(), &packed, raw.data(), static_cast<uLong>(raw.size()),
                  kDeflateLevel) != Z_OK)
        return false;

    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, plain
    Chunk(png, "IHDR", header.data(), header.size());
    Chunk(png, "IDAT", idat.data(), packed);
    Chunk(png, "IEND", nullptr, 0);
    return true;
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
    if (!Encode(width, height, pixels, png)) {
        error = "screenshot " + name + ": the PNG could not be encoded";
        return false;
    }
    // Written in one go after encoding, so that a failure can be told apart and cleaned up.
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
