// IconTest: the game's icon at the sizes a desktop asks for: an opaque octagon on transparent
// corners, the tunnel's dark depth in the middle, the rider in front, the same left and right;
// and its SVG form, drawn by an SVG renderer, is the same picture.
#include "platform/paint/Icon.h"

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::array<int, 4> At(const std::vector<uint8_t>& px, int size, float fx, float fy) {
    const int x = static_cast<int>(fx * size), y = static_cast<int>(fy * size);
    const size_t i = (static_cast<size_t>(y) * size + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(IconTest, EverySizeShowsTheTunnelAndTheRider) {
    for (const int size : {16, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> px = paint::DrawIcon(size);
        ASSERT_EQ(px.size(), static_cast<size_t>(size) * size * 4);
        // The corners lie outside the octagon.
        for (const auto& [x, y] :
             {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(px[(static_cast<size_t>(y) * size + x) * 4 + 3], 0) << x << "," << y;
        // The middle of each side is inside it, opaque.
        for (const auto& [fx, fy] : {std::pair{0.5f, 0.1f}, {0.1f, 0.5f}, {0.9f, 0.5f}})
            EXPECT_EQ(At(px, size, fx, fy)[3], 255) << fx << "," << fy;
        // The depth of the tunnel, above the rider's head: dark.
        const auto depth = At(px, size, 0.5f, 0.42f);
        EXPECT_LT(depth[0] + depth[1] + depth[2], 60);
        // The rider's head is warm and light, its body blue.
        const auto head = At(px, size, 0.5f, 0.635f);
        EXPECT_GT(head[0], 200);
        EXPECT_GT(head[0], head[2]);
        const auto body = At(px, size, 0.5f, 0.77f);
        EXPECT_GT(body[2], body[0] + 60);
        // Mirror-symmetric about the upright axis.
        int worst = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 4; ++c)
                    worst = std::max(
                        worst,
                        std::abs(px[(static_cast<size_t>(y) * size + x) * 4 + c] -
                                 px[(static_cast<size_t>(y) * size + size - 1 - x) * 4 + c]));
        EXPECT_LE(worst, 1);
    }
}

// The scalable icon and the pixel icons are one drawing: librsvg's rendering of IconSvg() at a
// desktop's sizes matches DrawIcon's pixels but for the anti-aliasing along the edges.
TEST(IconTest, TheSvgDrawnByAnSvgRendererIsTheSamePicture) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "octaroll-icon-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "octaroll.svg") << paint::IconSvg();
    for (const int size : {48, 128, 256}) {
        SCOPED_TRACE(size);
        const fs::path png = dir / (std::to_string(size) + ".png");
        const std::string command = "rsvg-convert -w " + std::to_string(size) + " -h " +
                                    std::to_string(size) + " -o '" + png.string() + "' '" +
                                    (dir / "octaroll.svg").string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << command << " failed (rsvg-convert is in the package librsvg2-bin)";
        int w = 0, h = 0, channels = 0;
        stbi_uc* read = stbi_load(png.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(read, nullptr) << stbi_failure_reason();
        ASSERT_EQ(w, size);
        ASSERT_EQ(h, size);
        // librsvg gives premultiplied-looking edges a little differently; compare colours
        // weighted by coverage, so a transparent pixel's colour does not count.
        const std::vector<uint8_t> drawn = paint::DrawIcon(size);
        double total = 0.0;
        int far = 0;
        for (size_t i = 0; i < drawn.size(); i += 4) {
            int worst = std::abs(drawn[i + 3] - read[i + 3]);
            for (int c = 0; c < 3; ++c)
                worst = std::max(
                    worst, std::abs(drawn[i + c] * drawn[i + 3] - read[i + c] * read[i + 3]) / 255);
            total += worst;
            if (worst > 48) ++far;
        }
        stbi_image_free(read);
        const int pixels = size * size;
        // Edges are a few per cent of the pixels at 48 and fewer above; none is far off.
        EXPECT_LT(total / pixels, 3.0);
        EXPECT_LT(far, pixels / 200);
    }
    fs::remove_all(dir);
}

TEST(IconTest, ImpossibleSizesGiveNothing) {
    EXPECT_TRUE(paint::DrawIcon(0).empty());
    EXPECT_TRUE(paint::DrawIcon(-3).empty());
    EXPECT_TRUE(paint::DrawIcon(4097).empty());
    EXPECT_EQ(paint::DrawIcon(1).size(), 4u);
}

}  // namespace
