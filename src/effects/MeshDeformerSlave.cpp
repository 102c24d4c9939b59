// MeshDeformerSlave: copies a MeshDeformer's latest vertex array onto its own mesh.
#include "effects/MeshDeformerSlave.h"

#include <algorithm>

#include "effects/MeshDeformer.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

MeshDeformerSlave::MeshDeformerSlave(const MeshDeformerSlave& other)
    : Behaviour(other), halfPower(other.halfPower), m_master(other.m_master) {}

void MeshDeformerSlave::ReferencesOf(scene::References& refs) {
    refs(m_master);
}

void MeshDeformerSlave::Start() {
    auto* renderer = object().GetBehaviour<render::MeshRenderer>();
    m_mesh = renderer ? MeshDeformer::OwnMesh(*renderer, m_mesh) : nullptr;
    if (!m_mesh) {
        logging::Warning("MeshDeformerSlave on '" + object().name +
                         "': no mesh renderer with a mesh; it follows nothing");
        return;
    }
    StartRoutine(InitializeDelayed());
}

routine::Routine MeshDeformerSlave::InitializeDelayed() {
    co_await routine::NextFrame{};
    m_oVertices = m_mesh->vertices();
    if (m_master && m_mesh->vertices().size() == m_master->Vertices().size()) m_doUpdate = true;
}

void MeshDeformerSlave::Update() {
    if (!m_doUpdate) return;
    const std::vector<glm::vec3>& master = m_master->Vertices();
    if (master.size() != m_oVertices.size()) return;
    // Someone else may have resized this mesh meanwhile: it takes the master's count again.
    if (static_cast<size_t>(m_mesh->vertexCount()) != master.size() &&
        !m_mesh->AssignVertices(master))
        return;
    const std::span<glm::vec3> v = m_mesh->EditVertices();
    if (halfPower) {
        for (size_t i = 0; i < master.size(); ++i)
            v[i] = (m_oVertices[i] + master[i]) * 0.5f;
    } else {
        std::copy(master.begin(), master.end(), v.begin());
    }
    // The bounds follow the new shape when the culling asks, so the follower is culled by it.
}
