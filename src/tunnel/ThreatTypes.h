// ThreatTypes: the motion pattern of a threat, and ThreatShape, the form it is built with.
#pragma once

#include <optional>
#include <string_view>

enum class ThreatTypes {
    Coming = 1,
    Spin = 2,
    SpinBack = 3,
    UpDown = 4,
    LeftRight = 5,
    ComingLeftRight = 6,
    ComingSpin = 7,
    UpDownLeftRight = 8,
    SpinLeftRight = 9,
    SpinUpDown = 10,
    OpenCloseLeft = 11,
    OpenCloseRight = 12,
};

// Only Sphere carries a meaning the game reads (none, today); Box is the form most threats are
// built with.
enum class ThreatShape {
    Sphere = 1,
    Box = 2,
};

// The names as level files write them ("Coming", "SpinLeftRight", ...).
std::optional<ThreatTypes> ThreatTypeNamed(std::string_view name);
// The level files' name of a type; "" for a value outside the table.
std::string_view ThreatTypeName(ThreatTypes type);
std::optional<ThreatShape> ThreatShapeNamed(std::string_view name);
