// MeshDeformerSlave: makes its own mesh repeat a MeshDeformer's deformation, fully or at half.
//
// Start gives this object's renderer its own copy of the mesh (marked dynamic) and starts
// InitializeDelayed, which waits one frame (so the master has grouped and written its first
// vertex array), then takes this mesh's vertices as its rest shape. It follows only when a
// master is set and this mesh has exactly as many vertices as the master's Vertices(); otherwise
// it stays inert for good and its mesh keeps its shape (nothing is logged).
//
// While following, every frame step writes the master's Vertices() (in the master's local
// space; vertex i follows the master's vertex i) or, with halfPower, the midpoint between it and
// this mesh's rest shape, into the mesh's own storage (its bounds follow when next asked for).
// Normals are left alone. A master whose array later changes length is not followed in those frames
// (the mesh keeps its last shape).
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/render/Mesh.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

class MeshDeformer;

class MeshDeformerSlave : public scene::Behaviour {
  public:
    MeshDeformerSlave() = default;
    // A copy has halfPower and the master, not the state.
    MeshDeformerSlave(const MeshDeformerSlave& other);

    bool halfPower = false;
    MeshDeformer* m_master = nullptr;

    bool following() const { return m_doUpdate; }
    const render::MeshRef& mesh() const { return m_mesh; }

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    routine::Routine InitializeDelayed();

    render::MeshRef m_mesh;
    std::vector<glm::vec3> m_oVertices;
    bool m_doUpdate = false;
};
