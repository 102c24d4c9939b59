// Meshes: the shapes the game is built from, made by code: a unit box and a unit sphere.
#pragma once

#include "platform/render/Mesh.h"

namespace content {

// A box of the given size centred on the origin (a unit cube by default), flat-shaded.
render::MeshRef BoxMesh(const std::string& name, const glm::vec3& size = glm::vec3(1.0f));
// A sphere of radius 0.5, smooth-shaded.
render::MeshRef SphereMesh(const std::string& name, int rings = 8, int segments = 12);

}  // namespace content
