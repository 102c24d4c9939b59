// IconTest: the game's icon at the sizes a desktop asks for: an opaque octagon on transparent
// corners, the tunnel's dark depth in the middle, the rider in front, the same left and right.
#include "platform/paint/Icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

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

TEST(IconTest, ImpossibleSizesGiveNothing) {
    EXPECT_TRUE(paint::DrawIcon(0).empty());
    EXPECT_TRUE(paint::DrawIcon(-3).empty());
    EXPECT_TRUE(paint::DrawIcon(4097).empty());
    EXPECT_EQ(paint::DrawIcon(1).size(), 4u);
}

}  // namespace
