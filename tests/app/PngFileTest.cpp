// PngFileTest: what WritePng writes reads back as the same image; what it cannot write it says.
#include "app/PngFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
