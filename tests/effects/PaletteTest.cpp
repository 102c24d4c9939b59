// PaletteTest: the palettes for colour-blind players: how the deficiencies see colours, every
// level's wall with a threat colour that reads in each palette, and runs that stay the same runs.
#include "effects/Palette.h"

#include <string>

#include <gtest/gtest.h>

#include "content/LevelFile.h"
#include "effects/Colour.h"
#include "platform/clock/Random.h"

namespace {

const content::LevelFile& Levels() {
    static const content::LevelFile levels =
        *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    return levels;
}

TEST(Palette, TheSimulatedVisionsLoseTheirOwnAxisOnly) {
    const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    for (Deficiency d :
         {Deficiency::Protanopia, Deficiency::Deuteranopia, Deficiency::Tritanopia}) {
        // Greys stay greys.
        const glm::vec4 g = palette::Simulate(d, grey);
        EXPECT_NEAR(g.x, 0.5f, 0.01f);
        EXPECT_NEAR(g.y, 0.5f, 0.01f);
        EXPECT_NEAR(g.z, 0.5f, 0.01f);
    }
    // Red and green, far apart in hue, come close for the red-green deficiencies...
    for (Deficiency d : {Deficiency::Protanopia, Deficiency::Deuteranopia}) {
        const glm::vec4 r = palette::Simulate(d, red), g = palette::Simulate(d, green);
        EXPECT_LT(Colour::HueDistance(r, g), 30.0f);
    }
    // ... and stay apart for tritanopia, which loses blue from yellow instead.
    EXPECT_GT(Colour::HueDistance(palette::Simulate(Deficiency::Tritanopia, red),
                                  palette::Simulate(Deficiency::Tritanopia, green)),
              60.0f);
    // A protanope sees red darker than anyone else does.
    EXPECT_LT(Colour::RelativeLuminance(palette::Simulate(Deficiency::Protanopia, red)),
              Colour::RelativeLuminance(red) * 0.6f);
    EXPECT_NE(palette::Simulate(Deficiency::Tritanopia, blue), blue);
}

TEST(Palette, EveryLevelsWallHasAThreatColourThatReadsInEachPalette) {
    for (Palette p : {Palette::RedGreen, Palette::BlueYellow}) {
        for (size_t i = 0; i < Levels().levels.size(); ++i) {
            const content::LevelSpec& level = Levels().levels[i];
            for (const glm::vec4& wall : {level.wall, level.crazyWall}) {
                // Whatever the standard draw's hue, the pick reads as each vision sees it.
                for (float hue = 0.0f; hue < 1.0f; hue += 0.05f) {
                    const glm::vec4 pick =
                        palette::Pick(p, Colour::FromHsv(hue, 0.55f, 0.71f), wall);
                    EXPECT_GE(palette::WorstContrast(p, pick, wall), Colour::minContrast)
                        << "palette " << static_cast<int>(p) << ", level " << i + 1;
                    EXPECT_NE(
                        std::find(palette::Colours(p).begin(), palette::Colours(p).end(), pick),
                        palette::Colours(p).end());
                }
            }
        }
    }
}

TEST(Palette, ThePickFollowsTheStandardDrawsHueSoRunsAreVaried) {
    const glm::vec4 wall = Levels().levels[0].wall;
    std::vector<glm::vec4> seen;
    for (float hue = 0.0f; hue < 1.0f; hue += 0.02f) {
        const glm::vec4 pick =
            palette::Pick(Palette::RedGreen, Colour::FromHsv(hue, 0.55f, 0.71f), wall);
        if (std::find(seen.begin(), seen.end(), pick) == seen.end()) seen.push_back(pick);
    }
    EXPECT_GE(seen.size(), 2u);
    // The standard palette is the draw itself.
    const glm::vec4 drawn = Colour::FromHsv(0.3f, 0.55f, 0.71f);
    EXPECT_EQ(palette::Pick(Palette::Standard, drawn, wall), drawn);
}

}  // namespace
