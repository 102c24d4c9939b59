// PngFileTest: what WritePng writes reads back as the same image; what it cannot write it says.
#include "app/PngFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "octaroll-png-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PngFileTest, PixelsReadBackTheSameRowsTopDown) {
    // 3 x 2, every pixel different, alpha included, so a flipped or shifted row shows.
    const std::vector<uint8_t> pixels = {
        255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,  // top row
        10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120};
    std::string error;
    const fs::path file = dir / "small.png";
    ASSERT_TRUE(app::WritePng(file, 3, 2, pixels, error)) << error;
    int w = 0, h = 0, channels = 0;
    stbi_uc* read = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(read, read + pixels.size()), pixels);
    stbi_image_free(read);
}

// The chunk types in order, each checked against its CRC (a reader that checks them refuses a
// file whose sums are wrong, even if a lenient one shows it).
std::vector<std::string> CheckedChunks(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> types;
    auto get32 = [&](size_t at) {
        return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) |
               uint32_t(d[at + 3]);
    };
    size_t at = 8;
    while (at + 12 <= d.size()) {
        const uint32_t size = get32(at);
        if (at + 12 + size > d.size()) {
            types.push_back("(cut short)");
            break;
        }
        const uLong crc = crc32(0L, d.data() + at + 4, size + 4);
        types.push_back(std::string(d.begin() + long(at) + 4, d.begin() + long(at) + 8) +
                        (crc == get32(at + 8 + size) ? "" : " (bad CRC)"));
        at += 12 + size;
    }
    return types;
}

TEST_F(PngFileTest, AFrameSizedImageReadsBackWithEveryChunkSummed) {
    // 540 x 960 of the game's kind: flat colour with a gradient and a few sharp edges.
    const int w = 540, h = 960;
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(y * 255 / h);
            p[1] = (x / 60 + y / 60) % 2 ? 200 : 30;
            p[2] = uint8_t(x % 256);
            p[3] = 255;
        }
    std::string error;
    const fs::path file = dir / "frame.png";
    ASSERT_TRUE(app::WritePng(file, w, h, pixels, error)) << error;
    EXPECT_EQ(CheckedChunks(file), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    int rw = 0, rh = 0, channels = 0;
    stbi_uc* read = stbi_load(file.string().c_str(), &rw, &rh, &channels, 4);
    ASSERT_NE(read, nullptr) << stbi_failure_reason();
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), read));
    stbi_image_free(read);
    EXPECT_LT(fs::file_size(file), pixels.size() / 4) << "hardly compressed";
}

TEST_F(PngFileTest, FailuresNameTheFileAndLeaveNothing) {
    std::string error;
    const fs::path missing = dir / "no-such-folder" / "shot.png";
    EXPECT_FALSE(app::WritePng(missing, 1, 1, {1, 2, 3, 4}, error));
    EXPECT_EQ(error,
              "cannot write the screenshot " + missing.string() + " (No such file or directory)");

    const fs::path empty = dir / "empty.png";
    EXPECT_FALSE(app::WritePng(empty, 0, 0, {}, error));
    EXPECT_EQ(error, "screenshot " + empty.string() + ": no image to write (0x0)");
    // Fewer pixels than the size says: refused rather than read past the end.
    EXPECT_FALSE(app::WritePng(empty, 2, 2, {1, 2, 3, 4}, error));
    EXPECT_EQ(error, "screenshot " + empty.string() + ": no image to write (2x2)");
    EXPECT_FALSE(fs::exists(empty));
}

}  // namespace
