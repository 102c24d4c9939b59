// Decorations: the bend's settings, the backdrop and surroundings, and the free viewer camera.
#include "content/Decorations.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "content/Meshes.h"
#include "effects/BendScript.h"
#include "effects/InGameViewportCamera.h"
#include "effects/MoveBackAndForth.h"
#include "effects/PositionOscilator.h"
#include "effects/Rotate.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace content {

namespace {

// The bend: straight for the first stretch ahead of the player, then bending away, with culling
// tall enough for what bends back into view.
constexpr float kBendSpread = 20.0f;
constexpr float kBendHorizonOffset = 0.0f;
constexpr float kExtraCullHeight = 0.5f;

// The surroundings: shapes this far from the tunnel's axis (its walls stand at 2.4), one every
// kSurroundStep units over kSurroundCount steps starting just ahead of the player.
constexpr int kSurroundCount = 24;
constexpr float kSurroundStep = 6.0f;
constexpr float kSurroundFirst = 8.0f;
constexpr float kSurroundBehind = 12.0f;  // how far behind the player a shape goes forward again

// Carries the surroundings forward: every frame step, each carrier that has fallen more than
// `behind` units behind the player moves ahead by whole spans, and one that is more than a span
// ahead (the player jumped back) moves back, so all stay within [player - behind, + span).
class CarryAlongRun : public scene::Behaviour {
  public:
    scene::SceneObject* player = nullptr;
    std::vector<scene::SceneObject*> carriers;
    float span = 0.0f;
    float behind = 0.0f;

    void Update() override {
        if (!player || span <= 0.0f) return;
        const float from = player->transform().position().z - behind;
        for (scene::SceneObject* c : carriers) {
            glm::vec3& p = c->transform().localPosition;
            float offset = std::fmod(p.z - from, span);
            if (offset < 0.0f) offset += span;
            p.z = from + offset;
        }
    }
    void ReferencesOf(scene::References& refs) override {
        refs(player);
        refs(carriers);
    }
};

scene::SceneObject* AnyNamed(scene::Scene& scene, const std::string& name) {
    // Inactive objects too: the main-menu character may be hidden while the scene is built.
    for (const auto& o : scene.objects())
        if (o->name == name && !o->destroyRequested()) return o.get();
    return nullptr;
}

render::MaterialRef Paint(const std::string& name, const glm::vec4& colour) {
    auto m = std::make_shared<render::Material>();
    m->name = name;
    m->color = colour;
    return m;
}

struct Shapes {
    render::MeshRef box = BoxMesh("Decoration Box");
    render::MeshRef sphere = SphereMesh("Decoration Sphere", 10, 16);
};

scene::SceneObject& Shape(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                          const render::MeshRef& mesh, const render::MaterialRef& material,
                          const glm::vec3& at, float size) {
    scene::SceneObject& o = scene.Create(name, &parent);
    o.transform().localPosition = at;
    o.transform().localScale = glm::vec3(size);
    o.AddBehaviour<render::MeshRenderer>(mesh, material);
    return o;
}

void AddBend(scene::SceneObject& cameraObject, scene::SceneObject* player) {
    auto& bend = cameraObject.AddBehaviour<BendScript>();
    bend._camera = cameraObject.GetBehaviour<render::Camera>();
    bend.bendPoint = player;
    bend.horizonOffset = kBendHorizonOffset;
    bend.spread = kBendSpread;
    bend.extraCullHeight = kExtraCullHeight;
}

// A handful of shapes floating behind the character, inside the tunnel's walls.
void BuildBackdrop(scene::Scene& scene, scene::SceneObject& character, const Shapes& shapes) {
    scene::SceneObject& backdrop = scene.Create("Main Menu Backdrop", &character);
    backdrop.transform().localPosition = {0.0f, 0.0f, 4.0f};
    const struct {
        bool sphere;
        glm::vec3 at;
        float size;
        glm::vec4 colour;
        glm::vec3 spin;  // degrees per second
        glm::vec3 wobble;
    } pieces[] = {
        {false,
         {-1.5f, 1.3f, 0.5f},
         0.45f,
         {0.55f, 0.35f, 0.85f, 1.0f},
         {20, 35, 0},
         {0.3f, 0.2f, 0}},
        {true, {1.4f, 1.3f, 1.5f}, 0.6f, {0.25f, 0.6f, 0.9f, 1.0f}, {0, 0, 0}, {0.2f, 0.35f, 0.1f}},
        {false,
         {0.3f, 1.4f, 2.5f},
         0.35f,
         {0.95f, 0.55f, 0.3f, 1.0f},
         {40, 0, 25},
         {0.1f, 0.25f, 0}},
        {true,
         {-0.8f, 0.6f, 2.0f},
         0.3f,
         {0.9f, 0.85f, 0.4f, 1.0f},
         {0, 0, 0},
         {0.35f, 0.15f, 0.2f}},
        {false, {1.7f, 0.9f, 0.8f}, 0.3f, {0.4f, 0.85f, 0.6f, 1.0f}, {0, 30, 45}, {0.15f, 0.3f, 0}},
    };
    int i = 0;
    for (const auto& p : pieces) {
        ++i;
        scene::SceneObject& o =
            Shape(scene, "Backdrop Shape " + std::to_string(i), backdrop,
                  p.sphere ? shapes.sphere : shapes.box,
                  Paint("Backdrop " + std::to_string(i), p.colour), p.at, p.size);
        auto& wobble = o.AddBehaviour<PositionOscilator>();
        wobble.amp = p.wobble;
        wobble.speed = glm::vec3(0.6f, 0.8f, 0.5f) + 0.15f * static_cast<float>(i);
        if (p.spin != glm::vec3(0.0f)) {
            auto& spin = o.AddBehaviour<Rotate>();
            spin.x = p.spin.x;
            spin.y = p.spin.y;
            spin.z = p.spin.z;
        }
    }
}

// Shapes outside the walls, laid out round the axis by the golden angle so no two neighbours sit
// on the same side, each on a carrier the run moves forward.
void BuildSurroundings(scene::Scene& scene, scene::SceneObject& player, const Shapes& shapes) {
    scene::SceneObject& root = scene.Create("Surroundings");
    auto& carry = root.AddBehaviour<CarryAlongRun>();
    carry.player = &player;
    carry.span = kSurroundCount * kSurroundStep;
    carry.behind = kSurroundBehind;
    const render::MaterialRef looks[] = {
        Paint("Surroundings A", {0.35f, 0.3f, 0.7f, 1.0f}),
        Paint("Surroundings B", {0.2f, 0.55f, 0.75f, 1.0f}),
        Paint("Surroundings C", {0.75f, 0.35f, 0.55f, 1.0f}),
    };
    constexpr float golden = 2.39996323f;  // radians
    const float playerZ = player.transform().position().z;
    for (int i = 0; i < kSurroundCount; ++i) {
        const float angle = golden * static_cast<float>(i);
        const glm::vec3 outward(std::cos(angle), std::sin(angle), 0.0f);
        const float radius = 6.0f + 3.0f * static_cast<float>((i * 7) % 5) / 4.0f;
        scene::SceneObject& carrier = scene.Create("Surround " + std::to_string(i + 1), &root);
        carrier.transform().localPosition =
            glm::vec3(0.0f, 0.0f, playerZ + kSurroundFirst + kSurroundStep * static_cast<float>(i));
        carry.carriers.push_back(&carrier);

        const bool sphere = i % 3 == 1;
        const float size = 0.7f + 0.2f * static_cast<float>(i % 4);
        scene::SceneObject& o =
            Shape(scene, "Surround Shape " + std::to_string(i + 1), carrier,
                  sphere ? shapes.sphere : shapes.box, looks[i % 3], outward * radius, size);
        auto& swing = o.AddBehaviour<MoveBackAndForth>();
        // Alternately in and out from the walls and along the run.
        swing.direction = i % 2 == 0 ? outward * 1.2f : glm::vec3(0.0f, 0.0f, 1.5f);
        swing.speed = 0.4f;
        swing.randomSpeed = 0.6f;
        auto& spin = o.AddBehaviour<Rotate>();
        spin.x = 15.0f;
        spin.y = 40.0f;
        spin.z = 10.0f;
        spin.useRandom = true;
    }
}

// A free camera at the player camera's pose; the player's camera stops drawing.
scene::SceneObject& BuildViewportCamera(scene::Scene& scene, render::Camera* playerCamera) {
    scene::SceneObject& o = scene.Create("Viewport Camera");
    o.tag = "MainCamera";
    auto& cam = o.AddBehaviour<render::Camera>();
    if (playerCamera) {
        o.transform().SetPosition(playerCamera->transform().position());
        o.transform().SetRotation(playerCamera->transform().rotation());
        cam.fieldOfView = playerCamera->fieldOfView;
        cam.nearClipPlane = playerCamera->nearClipPlane;
        cam.farClipPlane = playerCamera->farClipPlane;
        cam.aspect = playerCamera->aspect;
        cam.clearColor = playerCamera->clearColor;
        playerCamera->SetEnabled(false);
    }
    o.AddBehaviour<InGameViewportCamera>();
    return o;
}

}  // namespace

void BuildDecorations(platform::Engine& engine, bool freeCamera) {
    scene::Scene& scene = engine.scene;
    const Shapes shapes;
    scene::SceneObject* player = AnyNamed(scene, "Player");
    scene::SceneObject* cameraObject = AnyNamed(scene, "Main Camera");
    render::Camera* playerCamera =
        cameraObject ? cameraObject->GetBehaviour<render::Camera>() : nullptr;
    if (!player)
        logging::Error(
            "decorations: no \"Player\"; the world is drawn unbent and the "
            "tunnel has no surroundings");
    if (!playerCamera && !freeCamera)
        logging::Error("decorations: no camera on \"Main Camera\"; the world is drawn unbent");

    if (freeCamera) {
        AddBend(BuildViewportCamera(scene, playerCamera), player);
    } else if (playerCamera && player) {
        AddBend(*cameraObject, player);
    }

    if (scene::SceneObject* character = AnyNamed(scene, "MainMenuCharacter"))
        BuildBackdrop(scene, *character, shapes);
    else
        logging::Error("decorations: no \"MainMenuCharacter\"; the main menu has no backdrop");

    if (player) BuildSurroundings(scene, *player, shapes);
}

}  // namespace content
