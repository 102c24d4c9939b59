// ImageTest: the fill amount stays within 0..1 whatever it is fed.
#include "platform/ui/Image.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

namespace {

TEST(Image, FillAmountIsClampedToZeroOne) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float given, kept;
    } cases[] = {
        {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f},
        {1.7f, 1.0f},  {inf, 1.0f},  {-inf, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    scene::Scene s;
    ui::Image& image = s.Create("LevelBar").AddBehaviour<ui::Image>();
    EXPECT_EQ(image.fillAmount(), 1.0f);  // a new image is full
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        image.SetFillAmount(0.5f);
        image.SetFillAmount(c.given);
        EXPECT_EQ(image.fillAmount(), c.kept);
    }
}

}  // namespace
