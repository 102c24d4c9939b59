// DeformationDirection: the sign rule a MeshDeformer applies to each deformation amount.
#pragma once

#include <cstdint>

// Positive: always outward along the normal (|a|); Negative: always inward (-|a|); Both: as
// computed, so a negative random factor pulls inward.
enum class DeformationDirection : int32_t { Positive = 0, Negative = 1, Both = 2 };
