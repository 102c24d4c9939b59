// ProgramOutput: what the tests that run the built program read back from it: its exit code
// and output, the files it wrote, and its PNG screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace testprogram {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last line that is not empty (the --stats line ends a run's output).
inline std::string LastLine(const std::string& text) {
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    return last;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// An empty image when the file is missing or not a PNG.
inline Image LoadPng(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
    if (!pixels) return image;
    image.rgba.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace testprogram
