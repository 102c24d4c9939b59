// DefromationType: how a MeshDeformer moves its mesh (the name keeps the game's spelling).
#pragma once

#include <cstdint>

// Solid: coincident vertices move together, the surface stays closed.
// Fractured: every vertex moves alone and rest positions are shuffled among them.
enum class DefromationType : int32_t { Solid = 0, Fractured = 1 };
