// GlRenderer: the OpenGL backend: the world through each camera, then the UI, into the window.
//
// The host makes an OpenGL 3.3 core context (or GLES 3.0, settings.gles) current, calls Init
// once, SetDrawableSize whenever the window's pixels change, and sets engine.renderer; the
// engine's render phase then calls DrawCamera for each camera and DrawUI once (Renderer.h). The
// host swaps after DrawUI. Everything runs on the thread that owns the context.
//
// A frame: the first DrawCamera clears colour (the camera's clear colour) and depth, later
// cameras of the same frame clear depth only; a frame with no camera is cleared to black by
// DrawUI. The world: enabled MeshRenderers on active objects, each material slot drawing the
// mesh once, culled against the camera's culling projection (Camera::cullingProjectionMatrix:
// the drawing one unless a pre-cull hook changed it, as BendScript does to keep what the bend
// brings into view from above and below), grouped by mesh
// and shader and drawn instanced with a per-instance matrix and colour (material colour), so
// the number of draw calls follows the number of distinct meshes, not of objects. Opaque first,
// then see-through instances far to near. Lighting is one directional light fixed to the
// camera's axes plus ambient; fog blends into the camera's clear colour with distance. The
// world's shaders read every global of engine().shaderGlobals they declare (the bend). Particle
// effects are drawn as camera-facing soft quads, fading over their life.
// A camera with a target texture (Camera.h) draws into it instead, with its own clear, viewport
// and samples (RenderTargets), and leaves the screen's frame alone; a camera draws only the
// objects on the layers of its culling mask.
// The UI (UiPass): after the cameras, over everything, in the canvases' draw order. While a
// plain opaque block of the UI covers the whole screen (a menu's backdrop), the cameras that draw
// to the screen draw nothing (their hooks still run) and the UI starts at that block; cameras
// with a target texture still draw (what they draw may be shown over the block).
//
// What cannot be drawn (an unknown shader, a sprite id that does not exist) is logged once and
// skipped; the frame goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace render {
class ShaderGlobals;
}
namespace scene {
class SceneObject;
}

namespace gl {

class MeshCache;
class RenderTargets;
class ShaderProgram;
class UiPass;
struct CullInfo;

struct GlSettings {
    std::string shaderDir;
    bool gles = false;
    // Samples a pixel for smooth edges on the screen. A context whose own framebuffer is
    // multisampled already is left to do it; otherwise the frame is drawn into a multisampled
    // framebuffer of the renderer's own (as many samples as the context allows, up to this)
    // and resolved onto the screen when DrawUI ends. 0 or 1: none.
    int samples = 0;
    // Desktop GL resolves multisampled frames with a pass of its own (resolve.vert/.frag), GLES
    // with the driver's blit; false: the blit on the desktop too (the tests compare the two).
    bool resolvePass = true;
};

class GlRenderer : public render::Renderer {
  public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current context of the kind settings name. Compiles the shaders from shaderDir; on
    // failure returns false with one line naming the file and the compiler's message.
    bool Init(const GlSettings& settings, std::string& error);
    void SetDrawableSize(int width, int height);  // pixels of the default framebuffer
    void DrawCamera(scene::Scene& scene, render::Camera& camera) override;
    void DrawUI(scene::Scene& scene) override;  // UI over everything; no swap (the host swaps)
    // Of the last complete frame (cameras + UI).
    int drawCalls() const { return lastDrawCalls_; }
    // The samples a pixel the frame is drawn with through the renderer's own framebuffer (0:
    // none, the screen's own framebuffer is drawn into).
    int screenSamples() const { return screenSamples_; }
    // The samples a pixel a render texture is drawn with (1: none; 0: not drawn yet).
    int SamplesOf(const render::RenderTexture& texture) const;
    // The drawable's pixels as RGBA8, rows top-down, after the frame was drawn.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;

    // The look. The light goes along lightDirection given in the camera's axes (+x right, +y up,
    // +z forward): from above and behind, so floors and the threats' faces towards the player
    // catch it. Fog starts at fogStart units from the camera and is full at fogEnd.
    glm::vec3 lightDirection{0.3f, -0.65f, 0.7f};
    float ambient = 0.5f;
    float fogStart = 14.0f;
    float fogEnd = 56.0f;

  private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 look;  // x: the material's emission
    };
    struct Group {
        render::MeshRef mesh;
        bool transparent = false;
        bool mirrored = false;  // a negative scale turns the winding round
        std::vector<Instance> instances;
        std::vector<float> depth;  // see-through groups: distance of each instance, for sorting
    };
    struct GroupKey {
        const render::Mesh* mesh;
        bool transparent;
        bool mirrored;
        bool operator==(const GroupKey&) const = default;
    };
    struct GroupKeyHash {
        size_t operator()(const GroupKey& k) const {
            return std::hash<const void*>()(k.mesh) ^ (k.transparent ? 0x9e3779b9u : 0u) ^
                   (k.mirrored ? 0x7f4a7c15u : 0u);
        }
    };
    struct ParticleInstance {
        glm::vec4 centerSize;
        glm::vec4 color;
    };

    void BeginFrameIfNeeded(const glm::vec4& clearColor, bool camera);
    // Whether this frame's UI hides the screen whole (UiPass::FindCover), looked for once a frame.
    bool UiCovers(scene::Scene& scene);
    void Collect(scene::SceneObject& object, const glm::mat4& parent, const CullInfo& cull);
    void DrawGroups();
    void DrawParticles(const glm::mat4& viewProjection, const glm::mat4& cameraToWorld);
    void WarnOnce(const std::string& key, const std::string& message);

    std::unique_ptr<MeshCache> meshes_;
    std::unique_ptr<ShaderProgram> world_, particles_;
    std::unique_ptr<UiPass> ui_;
    std::unique_ptr<RenderTargets> targets_;
    const render::ShaderGlobals* globals_ = nullptr;
    bool ready_ = false;
    bool frameOpen_ = false;
    int screenSamples_ = 0;                      // asked of the renderer's own framebuffer
    bool screenDrawn_ = false;                   // this frame went through it
    bool coverKnown_ = false, covered_ = false;  // UiCovers, for the frame being drawn
    int width_ = 540, height_ = 960;
    int drawCalls_ = 0, lastDrawCalls_ = 0;
    unsigned instanceBuffer_ = 0, particleBuffer_ = 0, quadVao_ = 0, quadBuffer_ = 0;
    size_t instanceCapacity_ = 0, particleCapacity_ = 0;

    // Kept from frame to frame so a settled scene draws without allocating.
    std::vector<Group> groups_;
    std::unordered_map<GroupKey, size_t, GroupKeyHash> groupIndex_;
    std::vector<Instance> upload_;
    std::vector<size_t> order_, starts_, sortScratch_;
    std::vector<ParticleInstance> sparks_;
    std::unordered_map<std::string, bool> warned_;
};

}  // namespace gl
