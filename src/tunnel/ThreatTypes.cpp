// ThreatTypes: names of the motion patterns and shapes, as level files write them.
#include "tunnel/ThreatTypes.h"

#include <array>
#include <utility>

namespace {
// Translates between the names in level files and the enum values, for motion patterns in both
// directions and for shapes from name to value. One table serves both directions of the pattern
// lookup, so a new pattern needs a single entry here and the array size raised with it.
constexpr std::array<std::pair<std::string_view, ThreatTypes>, 12> kNames{{
    {"Coming", ThreatTypes::Coming},
    {"Spin", ThreatTypes::Spin},
    {"SpinBack", ThreatTypes::SpinBack},
    {"UpDown", ThreatTypes::UpDown},
    {"LeftRight", ThreatTypes::LeftRight},
    {"ComingLeftRight", ThreatTypes::ComingLeftRight},
    {"ComingSpin", ThreatTypes::ComingSpin},
    {"UpDownLeftRight", ThreatTypes::UpDownLeftRight},
    {"SpinLeftRight", ThreatTypes::SpinLeftRight},
    {"SpinUpDown", ThreatTypes::SpinUpDown},
    {"OpenCloseLeft", ThreatTypes::OpenCloseLeft},
    {"OpenCloseRight", ThreatTypes::OpenCloseRight},
}};
}  // namespace

// Compares exactly, case included: "SpinBack" gives a value, "spinback" gives nullopt.
std::optional<ThreatTypes> ThreatTypeNamed(std::string_view name) {
    for (const auto& [n, t] : kNames)
        if (n == name) return t;
    return std::nullopt;
}

// The view points at a string literal in the table, so it stays valid for the whole run.
std::string_view ThreatTypeName(ThreatTypes type) {
    for (const auto& [n, t] : kNames)
        if (t == type) return n;
    return {};
}

std::optional<ThreatShape> ThreatShapeNamed(std::string_view name) {
    if (name == "Sphere") return ThreatShape::Sphere;
    if (name == "Box") return ThreatShape::Box;
    return std::nullopt;
}
