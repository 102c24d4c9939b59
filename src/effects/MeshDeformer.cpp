// MeshDeformer: music-driven targets every m_rate seconds, eased towards every frame.
#include "effects/MeshDeformer.h"

#include "effects/MotionComfort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "effects/SimpleFFT.h"
#include "platform/Engine.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace {

// Pushes mesh vertices along their normals by an amount made from a random draw, an attractor's
// nearness and one spectrum value, then eases the mesh towards the result. ResetMesh must have
// filled the mesh, group and rest arrays before Update does anything, and Update calls it again
// when the vertex count changes. Targets are rebuilt on a slower clock from rest positions, so
// pushes do not add up, while easing runs on each update that has a mesh. Both modes share
// DeformationAmount, which leaves the measured distance in m_approxDistance for the solid mode to
// read.
template <class T>
void FisherYates(std::vector<T>& array, clocks::Random& random) {
    if (array.size() <= 1) return;
    for (size_t m = array.size(); m >= 2; --m) {
        // k may equal m - 1, which leaves that element in place. Three elements take two draws: 0
        // to 2 swapped with element 2, then 0 to 1 swapped with element 1.
        const auto k = static_cast<size_t>(random.Range(0, static_cast<int>(m)));
        std::swap(array[k], array[m - 1]);
    }
}

}  // namespace

// Members left out here start from their in-class defaults, so a new setting must be added to this
// list or copies silently lose it.
MeshDeformer::MeshDeformer(const MeshDeformer& other)
    : Behaviour(other),
      deformationType(other.deformationType),
      relaxMesh(other.relaxMesh),
      shuffleVertices(other.shuffleVertices),
      shuffleRate(other.shuffleRate),
      reactOnAttractor(other.reactOnAttractor),
      reactionDistance(other.reactionDistance),
      power(other.power),
      direction(other.direction),
      fftPower(other.fftPower),
      randomPower(other.randomPower),
      speed(other.speed),
      m_rate(other.m_rate),
      approximator(other.approximator) {}

void MeshDeformer::ReferencesOf(scene::References& refs) {
    refs(approximator);
    refs(m_fft);
}

render::MeshRef MeshDeformer::OwnMesh(render::MeshRenderer& renderer,
                                      const render::MeshRef& current) {
    if (!renderer.mesh) return nullptr;
    // Makes a repeated ResetMesh cheap: a mesh already owned is neither copied nor renamed a
    // second time.
    if (renderer.mesh == current) return current;
    auto copy = std::make_shared<render::Mesh>(*renderer.mesh);
    copy->name += " Instance";
    copy->MarkDynamic();
    renderer.mesh = copy;
    return copy;
}

void MeshDeformer::Start() {
    m_fft = engine().scene.FindObjectOfType<SimpleFFT>();
    ResetMesh();
}

void MeshDeformer::ResetMesh() {
    auto* renderer = object().GetBehaviour<render::MeshRenderer>();
    m_mesh = renderer ? OwnMesh(*renderer, m_mesh) : nullptr;
    m_written = false;
    // A fresh array, because m_offsets may be sharing the sampler's own and writing a zero there
    // would alter it.
    m_offsets = std::make_shared<std::vector<float>>(1, 0.0f);
    if (!m_mesh) {
        if (!warnedNoMesh_) {
            warnedNoMesh_ = true;
            logging::Warning(
                "MeshDeformer on '" + object().name + "': " +
                (renderer ? "its mesh renderer has no mesh" : "the object has no mesh renderer") +
                "; nothing is deformed");
        }
        m_uList = VertexList();
        m_unique.clear();
        m_oVertices.clear();
        m_targetVertices.clear();
        return;
    }
    if (m_mesh->vertexCount() > 0 &&
        static_cast<int>(m_mesh->normals().size()) != m_mesh->vertexCount()) {
        logging::Warning("MeshDeformer on '" + object().name + "': mesh '" + m_mesh->name +
                         "' has no normals to push along; using smooth normals made from its "
                         "triangles");
        m_mesh->RecalculateNormals();
    }
    // Grouping reads the normals, so it has to come after any recalculation above.
    m_uList = VertexList::Group(m_mesh->vertices(), m_mesh->normals());
    // Copies the pointers, not the groups: shuffling m_unique leaves the order in m_uList alone,
    // while both refer to the same Vertex objects.
    m_unique = m_uList.vertices;
    m_oVertices = m_mesh->vertices();
    m_targetVertices = m_mesh->vertices();
}

void MeshDeformer::Update() {
    if (!m_mesh) return;
    // The easing loop indexes m_targetVertices by mesh vertex, so a changed count must be caught
    // before it runs.
    if (static_cast<size_t>(m_mesh->vertexCount()) != m_targetVertices.size()) {
        logging::Warning("MeshDeformer on '" + object().name + "': mesh '" + m_mesh->name +
                         "' now has " + std::to_string(m_mesh->vertexCount()) + " vertices, not " +
                         std::to_string(m_targetVertices.size()) + "; grouping it again");
        ResetMesh();
        if (!m_mesh) return;
    }
    const float dt = engine().clock.deltaTime();

    UpdateFFT();

    if (shuffleVertices) {
        m_shuffleElapsed += dt;
        if (m_shuffleElapsed >= shuffleRate) {
            m_shuffleElapsed = 0.0f;
            // In Fractured mode rest positions move to other vertex indices and successive
            // shuffles build on each other until ResetMesh. In Solid mode only the band that
            // drives each group changes.
            if (deformationType == DefromationType::Fractured)
                Shuffle(m_oVertices, engine().random);
            else
                Shuffle(m_unique, engine().random);
        }
    }

    // With m_rate 0.1 and frames of 0.04 s, three frames bring the clock to 0.12 and the fourth
    // recomputes, so targets change 0.16 s apart.
    if (m_elapsed < m_rate) {
        m_elapsed += dt;
    } else {
        m_elapsed = 0.0f;
        UpdateAttractorPosition();
        if (deformationType == DefromationType::Fractured)
            UpdateMeshBreaking();
        else
            UpdateMeshSolid();
    }

    // The upper bound stops a long frame from overshooting: at speed 7, a 0.02 s frame covers 0.14
    // of the gap, and a 0.2 s frame gives 1.4, cut to 1, landing on the target.
    const float t = std::clamp(dt * speed, 0.0f, 1.0f);
    if (m_mesh->vertexCount() > 0) {
        const std::span<glm::vec3> v = m_mesh->EditVertices();
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = v[i] + (m_targetVertices[i] - v[i]) * t;
    }
    m_written = true;
}

const std::vector<glm::vec3>& MeshDeformer::Vertices() const {
    static const std::vector<glm::vec3> none;
    return m_written && m_mesh ? m_mesh->vertices() : none;
}

void MeshDeformer::UpdateFFT() {
    if (!m_fft) return;
    // When the sampler has no array yet, the previous one stays in use, so m_offsets is not
    // replaced by null.
    if (const auto& spectrum = m_fft->Spectrum()) m_offsets = spectrum;
}

void MeshDeformer::UpdateAttractorPosition() {
    if (!reactOnAttractor) m_approxDistance = 1.0f;
    if (approximator)
        m_approxPosition = transform().InverseTransformPoint(approximator->position());
}

float MeshDeformer::GetRamdomValue() {
    return engine().random.Range(-randomPower, randomPower) + 1.0f;
}

float MeshDeformer::GetApproximationDeformation(const glm::vec3& position) {
    if (!reactOnAttractor || !approximator) return 1.0f;
    if (reactionDistance <= 0.0f) return 1.0f;
    const glm::vec3 d3 = m_approxPosition - position;
    float d = std::sqrt(d3.x * d3.x + d3.y * d3.y + d3.z * d3.z);
    // A rest position exactly at the attractor: a vanishing negative factor, not a division by 0.
    if (d == 0.0f) d = std::numeric_limits<float>::lowest();
    m_approxDistance = d;
    // With reactionDistance 1.5, a distance of 0.5 gives 3 and 1.5 gives 1; just beyond that the
    // factor drops straight to 0.
    return d > reactionDistance ? 0.0f : reactionDistance / d;
}

float MeshDeformer::GetFFTDeformationValue(int index) const {
    const std::vector<float>& spectrum = *m_offsets;
    float band = 0.0f;
    if (!spectrum.empty()) {
        const int n = static_cast<int>(spectrum.size());
        int k = index % n;
        // The remainder keeps the sign of index. With 64 bands, index 70 reads band 6 and index -1
        // reads band 63.
        if (k < 0) k += n;
        band = spectrum[static_cast<size_t>(k)];
    }
    // The frame-time term keeps a small push even when the band is 0; a power of 0 or less removes
    // it.
    return engine().clock.deltaTime() * std::clamp(power, 0.0f, 1.0f) + band * fftPower;
}

float MeshDeformer::ScaleDeformation(float amount) const {
    switch (direction) {
        case DeformationDirection::Both:
            return amount;
        case DeformationDirection::Negative:
            return -std::abs(amount);
        case DeformationDirection::Positive:
        default:
            return std::abs(amount);
    }
}

float MeshDeformer::DeformationAmount(const glm::vec3& rest, int band) {
    // Separate statements fix the order of evaluation. The random draw happens for each element
    // even when the attractor factor is 0, so the number of draws does not depend on distance.
    const float r = GetRamdomValue();
    const float a = GetApproximationDeformation(rest);
    const float f = GetFFTDeformationValue(band);
    return ScaleDeformation(r * power * a * f) * MotionComfort::Pulse();
}

void MeshDeformer::UpdateTargetVertices(const Vertex& vertex, bool relax) {
    const glm::vec3& to = relax && reactOnAttractor ? vertex.oVertex : vertex.tVertex;
    // Each vertex of the group gets the same point, so they stay together; an index outside the
    // target array is skipped.
    for (int32_t index : vertex.indices)
        if (index >= 0 && static_cast<size_t>(index) < m_targetVertices.size())
            m_targetVertices[static_cast<size_t>(index)] = to;
}

void MeshDeformer::UpdateMeshSolid() {
    for (size_t i = 0; i < m_unique.size(); ++i) {
        Vertex& g = *m_unique[i];
        const float a = DeformationAmount(g.oVertex, static_cast<int>(i));
        g.tVertex = g.oVertex + g.normal * a;
        // Uses the distance DeformationAmount has just stored for this group, so it must follow
        // that call. At exactly reactionDistance the factor is still 1, yet the group counts as
        // relaxed.
        const bool relax = reactOnAttractor ? !(m_approxDistance < reactionDistance) : relaxMesh;
        UpdateTargetVertices(g, relax);
    }
}

void MeshDeformer::UpdateMeshBreaking() {
    const std::vector<glm::vec3>& normals = m_mesh->normals();
    const bool haveNormals = normals.size() == m_oVertices.size();
    for (size_t j = 0; j < m_oVertices.size() && j < m_targetVertices.size(); ++j) {
        const float a = DeformationAmount(m_oVertices[j], static_cast<int>(j));
        // Normals stay with the vertex index while rest positions may have been shuffled. Without
        // a matching set the target is the rest position itself, though the random draw is still
        // made.
        const glm::vec3 n = haveNormals ? normals[j] : glm::vec3(0.0f);
        m_targetVertices[j] = m_oVertices[j] + n * a;
    }
}

std::vector<std::shared_ptr<Vertex>>& MeshDeformer::Shuffle(
    std::vector<std::shared_ptr<Vertex>>& array, clocks::Random& random) {
    FisherYates(array, random);
    return array;
}

std::vector<glm::vec3>& MeshDeformer::Shuffle(std::vector<glm::vec3>& array,
                                              clocks::Random& random) {
    FisherYates(array, random);
    return array;
}

routine::Routine MeshDeformer::DeactivateDelayed() {
    co_await routine::Seconds{1.0f};
    SetEnabled(false);
}
