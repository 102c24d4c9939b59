// MeshDeformer: pulses its object's mesh with the music, pushing vertices along their normals.
//
// Start finds the first SimpleFFT in the scene (there may be none), then ResetMesh. ResetMesh
// gives this object's renderer its own copy of the mesh (marked dynamic), groups coincident
// vertices (VertexList::Group), and takes the rest and target positions from the mesh; until a
// sampler's array is taken the spectrum in use is a single 0.
//
// Every frame step, in this order:
//   1. UpdateFFT: take the sampler's array (shared, so its later writes are seen at once).
//   2. Shuffle clock (only with shuffleVertices): frame time accumulates; at shuffleRate it
//      resets and shuffles the rest positions (Fractured) or the group array (Solid), drawing
//      on the engine's random source.
//   3. Target clock: below m_rate the frame time is added; otherwise the clock resets, the
//      attractor is placed and the targets recomputed (UpdateMeshBreaking or UpdateMeshSolid).
//      The frame that finds the clock expired adds nothing, so the period is m_rate plus up to
//      one frame.
//   4. Easing: each vertex moves from where the mesh has it towards its target by
//      clamp(frame time * speed, 0, 1), written in place into the mesh's own storage (Vertices()
//      is that array). Normals are left as they are; the bounds follow when next asked for.
//
// Deformation amount of an element with rest position p driven by spectrum band i, its terms
// evaluated in the order r, A, F:
//   r = engine random in [-randomPower, randomPower];         GetRamdomValue() is r + 1
//   A = GetApproximationDeformation(p): 1 without an attractor reaction or when
//       reactionDistance <= 0; else with d the distance from the attractor to p (d == 0 counts as
//       the most negative float, so it never divides by zero): 0 beyond reactionDistance, else
//       reactionDistance / d
//   F = GetFFTDeformationValue(i) = frame time * clamp(power, 0, 1) + spectrum[i mod 64] * fftPower
//   a = (r + 1) * power * A * F, then ScaleDeformation by direction.
// In Solid mode group i of the current (possibly shuffled) order takes band i; a group relaxes
// to its rest position when the attractor reaction is on and the distance just measured is at or
// beyond reactionDistance. A mesh vertex in two groups ends where the later group puts it.
//
// Faults this guards against, each with a defined outcome: no renderer or no mesh (one warning,
// nothing moves), a mesh without vertices (nothing moves), a mesh without normals (smooth normals
// are computed for the copy, once, with a warning), a vertex count changed behind its back (the
// mesh is grouped again, with a warning), an empty spectrum array (the spectrum term is 0).
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "effects/DeformationDirection.h"
#include "effects/DefromationType.h"
#include "effects/Vertex.h"
#include "effects/VertexList.h"
#include "platform/render/Mesh.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace clocks {
class Random;
}
namespace render {
class MeshRenderer;
}
namespace scene {
class Transform;
}
class SimpleFFT;

class MeshDeformer : public scene::Behaviour {
  public:
    MeshDeformer() = default;
    // A copy has the settings and the attractor, none of the state: it takes its own mesh copy
    // and builds its own groups when it starts.
    MeshDeformer(const MeshDeformer& other);

    DefromationType deformationType = DefromationType::Solid;
    bool relaxMesh = false;
    bool shuffleVertices = true;
    float shuffleRate = 0.66f;
    bool reactOnAttractor = false;
    float reactionDistance = 1.5f;
    float power = 10.0f;
    DeformationDirection direction = DeformationDirection::Positive;
    float fftPower = 1.0f;
    float randomPower = 0.3f;
    float speed = 7.0f;
    float m_rate = 0.1f;
    scene::Transform* approximator = nullptr;

    // The vertex array written to the mesh in the latest frame (empty before the first).
    const std::vector<glm::vec3>& Vertices() const;
    const render::MeshRef& mesh() const { return m_mesh; }
    const std::vector<std::shared_ptr<Vertex>>& groups() const { return m_unique; }
    const std::vector<glm::vec3>& targetVertices() const { return m_targetVertices; }
    const std::vector<glm::vec3>& restVertices() const { return m_oVertices; }
    const std::shared_ptr<std::vector<float>>& offsets() const { return m_offsets; }
    float approxDistance() const { return m_approxDistance; }
    const glm::vec3& approxPosition() const { return m_approxPosition; }

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

    void ResetMesh();
    void UpdateFFT();
    void UpdateAttractorPosition();
    void UpdateMeshSolid();
    void UpdateMeshBreaking();
    void UpdateTargetVertices(const Vertex& vertex, bool relax);
    float GetFFTDeformationValue(int index) const;
    float GetApproximationDeformation(const glm::vec3& position);
    float GetRamdomValue();
    float ScaleDeformation(float amount) const;
    // Fisher-Yates, in place, drawing from `random` (the deformer passes the engine's random
    // source, so each shuffle is a new permutation and a replay makes the same ones): for m
    // from the length down to 2, swap element m - 1 with a random k in [0, m). Arrays of 0 or 1
    // element are left alone and draw nothing. Both variants make the same permutation from the
    // same state of the source.
    static std::vector<std::shared_ptr<Vertex>>& Shuffle(
        std::vector<std::shared_ptr<Vertex>>& array, clocks::Random& random);
    static std::vector<glm::vec3>& Shuffle(std::vector<glm::vec3>& array, clocks::Random& random);

    // Waits 1 second of game time, then disables this deformer (the mesh keeps its shape).
    // Start it with StartRoutine(DeactivateDelayed()).
    routine::Routine DeactivateDelayed();

    // The renderer's mesh, replaced first by a copy of its own unless it already is `current`.
    // Marked dynamic. nullptr when the renderer has no mesh.
    static render::MeshRef OwnMesh(render::MeshRenderer& renderer, const render::MeshRef& current);

  private:
    float DeformationAmount(const glm::vec3& rest, int band);

    SimpleFFT* m_fft = nullptr;
    render::MeshRef m_mesh;
    bool m_written = false;  // the mesh's vertices are the deformed ones (Vertices())
    std::vector<glm::vec3> m_targetVertices;
    std::vector<glm::vec3> m_oVertices;
    std::vector<std::shared_ptr<Vertex>> m_unique;
    VertexList m_uList;
    std::shared_ptr<std::vector<float>> m_offsets = std::make_shared<std::vector<float>>(1, 0.0f);
    float m_elapsed = 0.0f;
    float m_shuffleElapsed = 0.0f;
    glm::vec3 m_approxPosition{0.0f};
    float m_approxDistance = 0.0f;
    bool warnedNoMesh_ = false;
};
