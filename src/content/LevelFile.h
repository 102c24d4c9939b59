// LevelFile: the level templates as designers write them in assets/levels.toml, read and checked.
//
// The program loads the file before anything runs; a mistake stops it with one message naming
// the file, line and column and what was expected, e.g.
//   assets/levels.toml:57:14: maxThreats must be between 0 and 8, found 9
//
// The file:
//   [segment]
//   pieces = 8                       # wall pieces per ring: the tunnel is an octagon
//
//   [[level]]                        # one per level, in order; the first is level 1
//   wall = "#2b6cb0"                 # wall colour in normal mode
//   crazyWall = "#ff2bd6"            # wall colour in crazy mode
//   maxThreats = 2                   # 0 ... pieces: most threats switched on in one segment
//   threatChance = 60                # 0 ... 100: chance (out of 101) that a segment gets any
//   threats = [                      # one entry per slot, at least `pieces` of them; slot i
//     { type = "Spin" },             #   sits in front of wall piece i (0 bottom, 4 top)
//     { type = "LeftRight", shape = "Sphere", size = [0.8, 0.8, 0.8], range = [-1, 1] },
//     { group = [ { type = "Coming", at = [-0.6, -1.6] }, { type = "Coming", at = [0.6, -1.6] } ]
//     },
//     ...
//   ]
// A threat: `type` (a motion pattern name, required), `shape` ("Box" or "Sphere", default
// "Box"), `size` (x, y, z, each above 0; default 1.2 × 0.5 × 0.5 for a box, 0.8 for a sphere),
// `at` (x, y in the slot's frame, where y points from the tunnel's axis away from the slot's
// wall: default (0, -1.75), just in front of the wall), `range` (min, max of the swing, default
// -2, 2).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/Result.h"
#include "tunnel/ThreatTypes.h"

namespace content {

struct ThreatSpec {
    ThreatTypes type = ThreatTypes::Spin;
    ThreatShape shape = ThreatShape::Box;
    glm::vec3 size{1.2f, 0.5f, 0.5f};
    glm::vec2 at{0.0f, -1.75f};
    float minValue = -2.0f;
    float maxValue = 2.0f;
};

struct SlotSpec {
    bool group = false;               // a group of threats switched on together
    std::vector<ThreatSpec> threats;  // one unless group
};

struct LevelSpec {
    glm::vec4 wall{1.0f};
    glm::vec4 crazyWall{1.0f};
    int maxThreats = 3;
    int threatChance = 100;
    std::vector<SlotSpec> slots;
};

struct LevelFile {
    int pieces = 8;
    std::vector<LevelSpec> levels;
};

platform::Result<LevelFile> ParseLevels(std::string_view text, const std::string& fileName);
platform::Result<LevelFile> LoadLevels(const std::filesystem::path& path);

// "#rrggbb" or "#rrggbbaa" to a colour with components in 0..1.
bool ParseColour(std::string_view text, glm::vec4& out);

}  // namespace content
