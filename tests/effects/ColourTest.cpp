// ColourTest: the HSV conversion and the run-start threat colour on the shared material.
#include "effects/Colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace {

TEST(ColourTest, HsvToRgbAtTheCornersOfTheHueCircle) {
    const struct {
        float h, s, v;
        glm::vec4 rgb;
    } cases[] = {
        {0.0f, 1.0f, 1.0f, {1, 0, 0, 1}},          {1.0f / 6, 1.0f, 1.0f, {1, 1, 0, 1}},
        {2.0f / 6, 1.0f, 1.0f, {0, 1, 0, 1}},      {3.0f / 6, 1.0f, 1.0f, {0, 1, 1, 1}},
        {4.0f / 6, 1.0f, 1.0f, {0, 0, 1, 1}},      {5.0f / 6, 1.0f, 1.0f, {1, 0, 1, 1}},
        {1.0f, 1.0f, 1.0f, {1, 0, 0, 1}},          {0.25f, 0.5f, 0.8f, {0.6f, 0.8f, 0.4f, 1}},
        {0.7f, 0.0f, 0.3f, {0.3f, 0.3f, 0.3f, 1}},
    };
    for (const auto& c : cases) {
        const glm::vec4 got = Colour::FromHsv(c.h, c.s, c.v);
        EXPECT_NEAR(glm::length(got - c.rgb), 0.0f, 1e-4f)
            << "hsv " << c.h << " " << c.s << " " << c.v;
    }
}

TEST(ColourTest, GeneratedColoursAreMediumBrightAndGoToTheSharedMaterialOnly) {
    platform::Engine engine(42);
    auto shared = std::make_shared<render::Material>();
    auto other = std::make_shared<render::Material>();
    other->color = glm::vec4(0.1f);
    auto& colour = engine.scene.Create("Colour").AddBehaviour<Colour>();
    colour.sharedThreatMaterial = shared;
    float minHueSeen = 1.0f, maxHueSeen = 0.0f;
    for (int i = 0; i < 200; ++i) {
        colour.GenerateColour();
        const glm::vec4 c = colour.newColour();
        ASSERT_EQ(shared->color, c);
        const float hi = std::max({c.x, c.y, c.z});
        const float lo = std::min({c.x, c.y, c.z});
        EXPECT_GE(hi, 0.7f - 1e-5f);
        EXPECT_LE(hi, 0.72f + 1e-5f);
        EXPECT_GE(lo, 0.308f - 1e-5f);
        EXPECT_LE(lo, 0.3312f + 1e-5f);
        EXPECT_EQ(c.w, 1.0f);
        // Which channel is strongest tells the hue's third.
        const float third = c.x == hi ? 0.0f : (c.y == hi ? 0.5f : 1.0f);
        minHueSeen = std::min(minHueSeen, third);
        maxHueSeen = std::max(maxHueSeen, third);
    }
    EXPECT_EQ(minHueSeen, 0.0f);
    EXPECT_EQ(maxHueSeen, 1.0f);
    EXPECT_EQ(other->color, glm::vec4(0.1f));
}

TEST(ColourTest, NoSharedMaterialIsReportedNotFollowed) {
    platform::Engine engine(1);
    auto& colour = engine.scene.Create("Colour").AddBehaviour<Colour>();
    std::vector<std::string> lines;
    logging::SetCapture([&lines](logging::Level, std::string_view l) { lines.emplace_back(l); });
    colour.GenerateColour();
    logging::SetCapture(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sharedThreatMaterial"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"Colour\""), std::string::npos) << lines[0];
}

}  // namespace
