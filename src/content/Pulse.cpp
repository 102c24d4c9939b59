// Pulse: a sampler on the music and four icospheres that pulse with it.
#include "content/Pulse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "effects/MeshDeformer.h"
#include "effects/MeshDeformerSlave.h"
#include "effects/SimpleFFT.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"

namespace content {

namespace {

// Points the sampler at whichever music is playing: the menu's track in the menus, the run's
// during a run, so the shapes pulse to what the player hears.
class FollowTheMusic : public scene::Behaviour {
  public:
    // The behaviour this one retargets. While it is null, Update does nothing.
    SimpleFFT* sampler = nullptr;
    std::vector<sound::SoundPlayer*> players;

    // Scans the players in list order and switches to the first that is playing and is not already
    // the source. When no other player is playing the source is left alone, even if it has
    // stopped, so the sampler is never set back to null here.
    void Update() override {
        if (!sampler) return;
        for (sound::SoundPlayer* p : players)
            if (p && p->isPlaying() && p != sampler->audioSource) {
                sampler->audioSource = p;
                return;
            }
    }
    void ReferencesOf(scene::References& refs) override {
        refs(sampler);
        refs(players);
    }
};

}  // namespace

render::MeshRef IcosphereMesh(const std::string& name, int subdivisions) {
    // Below 0 gives the plain icosahedron. The upper limit matters because each step multiplies
    // the mesh by four: 6 already means 81,920 triangles and 245,760 vertices.
    subdivisions = std::clamp(subdivisions, 0, 6);
    // The golden ratio, about 1.618. With it the twelve corners below are equally far from the
    // centre and all twenty faces are equilateral.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<glm::vec3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                     {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                     {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& p : points)
        p = glm::normalize(p);
    // Indices into `points`. Their winding need not be right for the renderer, as the last loop
    // turns any face that looks inward.
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each pass turns every face into four and adds one point per edge: 20, 80, 320, 1280 faces
    // and 12, 42, 162, 642 points.
    for (int s = 0; s < subdivisions; ++s) {
        // Two faces share each edge, and the second to ask gets the index the first one made. So
        // all copies of a corner in the finished mesh come from one entry of `points` and have
        // exactly equal coordinates.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // Ordering the pair makes edge (3, 7) and edge (7, 3) the same key, since neighbouring
            // faces walk their shared edge in opposite directions.
            const auto key = std::minmax(a, b);
            auto [it, fresh] = midpoints.try_emplace({key.first, key.second}, 0u);
            if (fresh) {
                // The index is taken before the push, so it is that of the point about to be
                // added. Normalizing lifts the midpoint from the flat edge onto the unit sphere.
                it->second = static_cast<uint32_t>(points.size());
                points.push_back(glm::normalize(points[a] + points[b]));
            }
            return it->second;
        };
        std::vector<std::array<uint32_t, 3>> split;
        split.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const uint32_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]),
                           ca = midpoint(f[2], f[0]);
            // Three corner triangles, then the middle one, all wound the same way as the face they
            // replace.
            split.push_back({f[0], ab, ca});
            split.push_back({f[1], bc, ab});
            split.push_back({f[2], ca, bc});
            split.push_back({ab, bc, ca});
        }
        // Replaced only after the loop, which is still reading the old faces.
        faces = std::move(split);
    }

    std::vector<glm::vec3> v, n;
    std::vector<uint32_t> tris;
    v.reserve(faces.size() * 3);
    n.reserve(faces.size() * 3);
    tris.reserve(faces.size() * 3);
    for (const auto& f : faces) {
        glm::vec3 a = points[f[0]] * 0.5f, b = points[f[1]] * 0.5f, c = points[f[2]] * 0.5f;
        // Taken from the winding as it stands. The sum a + b + c points from the centre through
        // the face, so the sign of the dot product tells outward from inward.
        glm::vec3 normal = glm::cross(b - a, c - a);
        // Fronts face out: swap to the winding whose face normal points away from the centre.
        if (glm::dot(normal, a + b + c) < 0.0f) {
            std::swap(b, c);
            normal = -normal;
        }
        normal = glm::normalize(normal);
        for (const glm::vec3& p : {a, b, c}) {
            // Read before the push, so the indices simply run 0, 1, 2 and so on. No vertex is
            // shared, which lets each triangle keep its own normal.
            tris.push_back(static_cast<uint32_t>(v.size()));
            v.push_back(p);
            n.push_back(normal);
        }
    }
    auto mesh = std::make_shared<render::Mesh>(name);
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetTriangles(std::move(tris));
    return mesh;
}

namespace {

render::MaterialRef Paint(const std::string& name, const glm::vec4& colour) {
    auto m = std::make_shared<render::Material>();
    m->name = name;
    m->color = colour;
    return m;
}

scene::SceneObject& Shape(scene::Scene& scene, const std::string& name, scene::SceneObject* parent,
                          const glm::vec3& position, float scale, const render::MeshRef& mesh,
                          const render::MaterialRef& material) {
    // Position and scale are local to the parent. The mesh has radius 0.5, so a scale of 1.6 gives
    // a radius of 0.8 in the parent's units.
    scene::SceneObject& o = scene.Create(name, parent);
    o.transform().localPosition = position;
    o.transform().localScale = glm::vec3(scale);
    o.AddBehaviour<render::MeshRenderer>(mesh, material);
    return o;
}

}  // namespace

void BuildPulsingShapes(platform::Engine& engine, sound::SoundPlayer* music) {
    scene::Scene& scene = engine.scene;
    scene::SceneObject& samplerObject = scene.Create("Pulse Sampler");
    auto& sampler = samplerObject.AddBehaviour<SimpleFFT>();
    sampler.audioSource = music;
    auto& follow = samplerObject.AddBehaviour<FollowTheMusic>();
    follow.sampler = &sampler;
    // Names that are not in the scene are skipped, so the list may be shorter than three or empty.
    for (const char* name : {"BGM", "BGMCrazyMode", "BGMGame"})
        if (auto* player = scene.FindBehaviour<sound::SoundPlayer>(name))
            follow.players.push_back(player);

    scene::SceneObject* player = scene.Find("Player");
    scene::SceneObject* hero = scene.Find("MainMenuCharacter");
    scene::SceneObject* menuParent = hero ? hero : player;

    // Menu: 1280 faces; the solid mode keeps the 642 corners closed while they pulse.
    const render::MeshRef menuMesh = IcosphereMesh("Menu Pulse", 3);
    const glm::vec3 menuAt = hero ? glm::vec3(0.0f, 0.75f, 3.5f) : glm::vec3(0.0f, 0.2f, 12.0f);
    auto& menu = Shape(scene, "Menu Pulse", menuParent, menuAt, 1.6f, menuMesh,
                       Paint("Menu Pulse", {0.35f, 0.8f, 1.0f, 1.0f}))
                     .AddBehaviour<MeshDeformer>();
    // The pushes are in mesh units (radius 0.5): a full-scale band moves a corner by about its
    // own radius, the frame-time term alone by a hundredth of it.
    menu.power = 1.0f;
    menu.fftPower = 2.0f;
    menu.speed = 10.0f;
    // The echo is a sibling of its master, not a child, so the master's scale of 1.6 does not
    // multiply its own 0.7. Both use the same mesh, so their vertices correspond one to one.
    auto& menuEcho =
        Shape(scene, "Menu Pulse Echo", menuParent, menuAt + glm::vec3(-1.9f, -0.6f, 0.5f), 0.7f,
              menuMesh, Paint("Menu Pulse Echo", {0.9f, 0.45f, 1.0f, 1.0f}))
            .AddBehaviour<MeshDeformerSlave>();
    menuEcho.m_master = &menu;

    // Down the tunnel, always the same distance ahead of the player.
    const render::MeshRef tunnelMesh = IcosphereMesh("Tunnel Pulse", 2);
    // Two subdivisions give 320 faces, a quarter of the menu shape's. The radius is 1.6, and the
    // echo sits 8 units nearer with a radius of 0.7.
    auto& tunnel = Shape(scene, "Tunnel Pulse", player, {0.0f, 0.0f, 70.0f}, 3.2f, tunnelMesh,
                         Paint("Tunnel Pulse", {1.0f, 0.55f, 0.2f, 1.0f}))
                       .AddBehaviour<MeshDeformer>();
    tunnel.power = 1.0f;
    tunnel.fftPower = 1.5f;
    tunnel.randomPower = 0.6f;
    tunnel.direction = DeformationDirection::Both;
    auto& tunnelEcho = Shape(scene, "Tunnel Pulse Echo", player, {0.0f, 0.0f, 62.0f}, 1.4f,
                             tunnelMesh, Paint("Tunnel Pulse Echo", {1.0f, 0.9f, 0.3f, 1.0f}))
                           .AddBehaviour<MeshDeformerSlave>();
    tunnelEcho.m_master = &tunnel;
    tunnelEcho.halfPower = true;
}

}  // namespace content
