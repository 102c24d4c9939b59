// ThreatTypes: names of the motion patterns and shapes, as level files write them.
#include "tunnel/ThreatTypes.h"

#include <array>
#include <utility>

std::optional<ThreatTypes> ThreatTypeNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, ThreatTypes>, 12> names{{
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
    for (const auto& [n, t] : names)
        if (n == name) return t;
    return std::nullopt;
}

std::optional<ThreatShape> ThreatShapeNamed(std::string_view name) {
    if (name == "Sphere") return ThreatShape::Sphere;
    if (name == "Box") return ThreatShape::Box;
    return std::nullopt;
}
