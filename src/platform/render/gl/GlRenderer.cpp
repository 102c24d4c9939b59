// GlRenderer: frame start, culling and instanced drawing of the world, particles, read-back.
#include "platform/render/gl/GlRenderer.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include <glm/matrix.hpp>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/gl/Frustum.h"
#include "platform/render/gl/MeshCache.h"
#include "platform/render/gl/RenderTargets.h"
#include "platform/render/gl/ShaderProgram.h"
#include "platform/render/gl/UiPass.h"
#include "platform/scene/Scene.h"

namespace gl {

// What Collect needs to decide whether a renderer is in view.
struct CullInfo {
    Frustum frustum;
    glm::vec3 eye;
    // Bit n stands for layer n, so a mask of 5 draws layers 0 and 2.
    uint32_t layers = 0xffffffffu;  // the camera's culling mask
};

namespace {

// Instance attributes: the model matrix's four columns, then the colour, then the look.
constexpr GLuint kModelAttribute = 4;
// The matrix takes one location for each column, 4 to 7, so the colour starts at 8. Locations 0 to
// 3 belong to the mesh's own arrays (MeshCache::Upload).
constexpr GLuint kColorAttribute = 8;
constexpr GLuint kLookAttribute = 9;

// Stands in for the globals of a scene without an engine. It is static because globals_ keeps a
// pointer to it after DrawCamera returns.
const render::ShaderGlobals& NoGlobals() {
    static const render::ShaderGlobals none;
    return none;
}

// The box that holds bounds after matrix m (same as Bounds::Transformed, without the corners).
render::Bounds WorldBox(const render::Bounds& local, const glm::mat4& m) {
    render::Bounds out;
    out.center = glm::vec3(m * glm::vec4(local.center, 1.0f));
    const glm::mat3 a(m);
    // Absolute columns give the tightest axis-aligned box around the turned one. Extents (1, 2, 3)
    // turned 90 degrees about z have columns (0, 1, 0) and (-1, 0, 0), which gives (2, 1, 3).
    out.extents = glm::abs(a[0]) * local.extents.x + glm::abs(a[1]) * local.extents.y +
                  glm::abs(a[2]) * local.extents.z;
    return out;
}

// Needs the buffer bound to target already, and leaves its contents undefined, so the caller
// writes them straight after. Doubling keeps growth rare: with room for 1000 bytes, a need of 1200
// makes 2000 and a need of 5000 makes 5000.
void Grow(size_t& capacity, size_t bytes, GLenum target) {
    // Orphaning: a new store each frame, so the driver never waits on the last frame's draws.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

}  // namespace

// Defined here, not in the header, because the unique_ptr members need their classes complete and
// the header only declares them.
GlRenderer::GlRenderer() = default;

// Needs the context current to the very end: the remaining members, the mesh cache among them,
// delete their GL objects after this body. ready_ is set last in Init, so without it there are no
// buffers to delete here.
GlRenderer::~GlRenderer() {
    targets_.reset();
    if (!ready_) return;
    GLuint buffers[] = {instanceBuffer_, particleBuffer_, quadBuffer_};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &quadVao_);
}

bool GlRenderer::Init(const GlSettings& settings, std::string& error) {
    const int version = ContextVersion();
    if (version == 0) {
        error = "gl: no current OpenGL context";
        return false;
    }
    const bool desktop = DesktopContext();
    // Equal flags mean the wrong kind of context: both true is desktop GL where ES was asked for,
    // both false the reverse. Versions compare as two digits, so desktop 3.2 is 32 and is refused.
    if (desktop == settings.gles || version < (desktop ? 33 : 30)) {
        error = std::string("gl: the context is ") + (desktop ? "OpenGL " : "OpenGL ES ") +
                std::to_string(version / 10) + "." + std::to_string(version % 10) + ", needed " +
                (settings.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
        return false;
    }
    auto world = std::make_unique<ShaderProgram>();
    auto sparks = std::make_unique<ShaderProgram>();
    if (!world->Build(settings.shaderDir, "world.vert", "world.frag", {"bend.glsl"}, settings.gles,
                      error))
        return false;
    if (!sparks->Build(settings.shaderDir, "particle.vert", "particle.frag", {"bend.glsl"},
                       settings.gles, error))
        return false;
    auto ui = std::make_unique<UiPass>();
    if (!ui->Init(settings, error)) return false;
    std::unique_ptr<ShaderProgram> resolve;
    if (!settings.gles && settings.resolvePass) {
        resolve = std::make_unique<ShaderProgram>();
        if (!resolve->Build(settings.shaderDir, "resolve.vert", "resolve.frag", {}, false, error))
            return false;
    }
    // Everything that can fail has been built in locals by now, so a failed Init leaves the
    // members untouched.
    world_ = std::move(world);
    particles_ = std::move(sparks);
    ui_ = std::move(ui);
    meshes_ = std::make_unique<MeshCache>();
    targets_ = std::make_unique<RenderTargets>(std::move(resolve));
    if (settings.samples > 1) {
        // GL answers this for the framebuffer bound at the moment, so Init has to run with the
        // window's own bound.
        GLint buffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
        if (buffers == 0) screenSamples_ = settings.samples;
    }

    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &particleBuffer_);
    glGenBuffers(1, &quadBuffer_);
    glGenVertexArrays(1, &quadVao_);
    // The corners go round the quad in order because DrawParticles draws them as a fan, (0, 1, 2)
    // and (0, 2, 3). Attribute 0 gets no divisor: it steps per vertex while the particle's data
    // steps per instance.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

void GlRenderer::SetDrawableSize(int width, int height) {
    // At least one pixel each way, so a window that reports 0 x 0 still gives a usable viewport
    // and a height to divide by.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void GlRenderer::WarnOnce(const std::string& key, const std::string& message) {
    // emplace reports true only for a new key. The key may be coarser than the message: two
    // materials that ask for the same unknown shader log one line, naming the first.
    if (warned_.emplace(key, true).second) logging::Error(message);
}

// The first call of a frame opens it, and DrawUI closes it. The viewport is set on each call,
// since a camera with a target texture may have drawn with another in between.
void GlRenderer::BeginFrameIfNeeded(const glm::vec4& clearColor, bool camera) {
    glViewport(0, 0, width_, height_);
    // glClear obeys the depth mask; with writes off the depth clears below would do nothing.
    glDepthMask(GL_TRUE);
    if (!frameOpen_) {
        frameOpen_ = true;
        drawCalls_ = 0;
        // Comes before the clears so that they land in the multisampled framebuffer. If that
        // cannot be begun, the frame goes on without it and DrawUI skips the resolve.
        screenDrawn_ = screenSamples_ > 1 && targets_ &&
                       targets_->BeginScreen(width_, height_, screenSamples_);
        glClearColor(clearColor.x, clearColor.y, clearColor.z, clearColor.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// Walks the tree depth first, handing each object's world matrix down as its children's parent,
// and sorts what it finds into groups_ and sparks_. Nothing is drawn here.
void GlRenderer::Collect(scene::SceneObject& object, const glm::mat4& parent,
                         const CullInfo& cull) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    const glm::mat4 model = parent * object.transform().localMatrix();
    // Another layer's object is left out, not its children: they have layers of their own.
    const bool drawn = (cull.layers >> object.layer()) & 1u;
    object.ForEachLiveBehaviour([&](scene::Behaviour& b) {
        if (!drawn) return;
        if (auto* r = dynamic_cast<render::MeshRenderer*>(&b)) {
            const render::MeshRef& mesh = r->mesh;
            if (!mesh || mesh->triangleCount() == 0 || r->sharedMaterials.empty()) return;
            const render::Bounds box = WorldBox(mesh->bounds(), model);
            if (!cull.frustum.Sees(box)) return;
            // The determinant's sign tells whether the winding flips: scale (-1, 1, 1) gives -1
            // and is mirrored, (-1, -1, 1) gives +1 and is not.
            const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
            // Each slot adds one instance of the whole mesh. An empty slot draws as opaque white
            // without emission or pattern, and without a warning.
            for (const render::MaterialRef& m : r->sharedMaterials) {
                const glm::vec4 colour = m ? m->color : glm::vec4(1.0f);
                if (m && m->shader != "world")
                    WarnOnce("shader:" + m->shader,
                             "gl: material '" + m->name + "' asks for shader '" + m->shader +
                                 "', which does not exist; drawing it with 'world'");
                // Alpha of 0 or less adds nothing, anything between 0 and 1 goes to a see-through
                // group, and 1 or more is opaque.
                if (colour.w <= 0.0f) continue;
                const bool transparent = colour.w < 1.0f;
                // groups_.size() is the index a new group is about to get: with three groups, a
                // new key maps to 3 and emplace_back makes groups_[3]. A known key keeps its old
                // index.
                auto [it, added] = groupIndex_.try_emplace(
                    GroupKey{mesh.get(), transparent, mirrored}, groups_.size());
                if (added) groups_.emplace_back();
                Group& g = groups_[it->second];
                // DrawCamera emptied the group and let go of its mesh, so the first instance fills
                // these in again. The key holds a bare address, and this also puts the right mesh
                // in when a new one lives at an old address.
                if (g.instances.empty()) {
                    g.mesh = mesh;
                    g.transparent = transparent;
                    g.mirrored = mirrored;
                }
                g.instances.push_back(
                    {model, colour,
                     glm::vec4(m ? m->emission : 0.0f, m && m->pattern ? 1.0f : 0.0f, 0.0f, 0.0f)});
                // Pushed together with the instance, so depth[i] belongs to instances[i]; the sort
                // in DrawGroups relies on it. The distance is to the box's centre.
                if (transparent) g.depth.push_back(glm::distance(box.center, cull.eye));
            }
        } else if (auto* p = dynamic_cast<render::ParticleEffect*>(&b)) {
            // Particle positions are used as they stand, without the model matrix, and are not
            // tested against the frustum.
            for (const render::ParticleEffect::Particle& s : p->particles()) {
                // Runs from 1 at birth to 0 at the end: age 0.5 of a lifetime of 2 gives 0.75. A
                // lifetime of 0 counts as full strength instead of dividing by zero, and the clamp
                // below catches an age past the lifetime.
                const float life = s.lifetime > 0.0f ? 1.0f - s.age / s.lifetime : 1.0f;
                glm::vec4 c = s.color;
                c.w *= std::clamp(life, 0.0f, 1.0f);
                sparks_.push_back({glm::vec4(s.position, s.size), c});
            }
        }
    });
    for (scene::SceneObject* child : object.children())
        Collect(*child, model, cull);
}

// Gathers the scene first and draws afterwards: opaque groups, see-through groups, then particles,
// which blend over what is already there.
void GlRenderer::DrawCamera(scene::Scene& scene, render::Camera& camera) {
    // A camera with a target texture draws there, and the screen's frame is not begun for it.
    const bool offscreen = camera.targetTexture != nullptr;
    if (offscreen) {
        if (!ready_ || !targets_->Begin(camera.targetTexture, camera.clearColor)) return;
    } else {
        // Runs before the early return, so the frame is opened and cleared even when the world is
        // not drawn.
        BeginFrameIfNeeded(camera.clearColor, true);
        // Under an opaque menu that fills the screen the world cannot be seen: it is not drawn.
        if (!ready_ || UiCovers(scene)) return;
    }
    platform::Engine* engine = scene.engine();
    globals_ = engine ? &engine->shaderGlobals : &NoGlobals();

    const glm::mat4 view = camera.worldToCameraMatrix();
    const glm::mat4 viewProjection = camera.projectionMatrix() * view;
    const glm::mat4 cameraToWorld = camera.cameraToWorldMatrix();
    // The last column of the camera-to-world matrix is the camera's position.
    const glm::vec3 eye(cameraToWorld[3]);
    // Culled with the camera's culling projection, which a pre-cull hook may have made taller
    // than the drawing one (BendScript does, for what the bend brings into view).
    CullInfo cull{Frustum(camera.cullingProjectionMatrix() * view), eye, camera.cullingMask};

    // Clearing keeps the vectors' memory for this camera. Dropping the mesh reference matters too:
    // a group that held on to it would keep an unused mesh alive, and Prune would not free its
    // buffers.
    for (Group& g : groups_) {
        g.instances.clear();
        g.depth.clear();
        g.mesh.reset();
    }
    if (groups_.size() > 256) {  // meshes come and go: start the table afresh now and then
        // Both go together, since the index's values are positions in groups_.
        groups_.clear();
        groupIndex_.clear();
    }
    sparks_.clear();
    // Starts from the roots only; Collect reaches the children itself, and starting from them too
    // would draw them twice and without their parents' matrices.
    for (const auto& o : scene.objects())
        if (!o->parent()) Collect(*o, glm::mat4(1.0f), cull);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    world_->Use();
    world_->SetGlobals(*globals_);
    world_->Set("uViewProjection", viewProjection);
    world_->Set("uCameraPosition", eye);
    // Fixed to the camera: whichever way the player has rolled, the walls read the same.
    world_->Set("uLightDirection",
                glm::normalize(camera.transform().rotation() * glm::normalize(lightDirection)));
    world_->Set("uAmbient", ambient);
    world_->Set("uFogColor", glm::vec3(camera.clearColor));
    world_->Set("uFogStart", fogStart);
    // Fog is full no later than the far plane, so geometry fades out before it is clipped: with
    // fogEnd 56 and a far plane at 40, fog ends at 40.
    world_->Set("uFogEnd", std::min(fogEnd, camera.farClipPlane));
    DrawGroups();
    if (!sparks_.empty()) DrawParticles(viewProjection, cameraToWorld);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    // Comes after the draws, and here because deleting buffers needs the context current.
    meshes_->Prune();
    if (offscreen) targets_->End();
}

// Packs the instances of all groups into one buffer with a single upload, then makes one instanced
// draw per group, each reading from its own offset.
void GlRenderer::DrawGroups() {
    // Opaque groups first, then the see-through ones; each group's instances sit together.
    order_.clear();
    for (size_t i = 0; i < groups_.size(); ++i)
        if (!groups_[i].instances.empty() && !groups_[i].transparent) order_.push_back(i);
    // Also the position in order_ of the first see-through group, if there is one.
    const size_t opaque = order_.size();
    for (size_t i = 0; i < groups_.size(); ++i)
        if (!groups_[i].instances.empty() && groups_[i].transparent) order_.push_back(i);
    if (order_.empty()) return;

    upload_.clear();
    starts_.clear();
    for (size_t k = 0; k < order_.size(); ++k) {
        Group& g = groups_[order_[k]];
        // Counted in instances: groups of 3 and 5 start at 0 and 3.
        starts_.push_back(upload_.size());
        if (g.transparent) {
            // Far to near, so nearer glass blends over farther.
            std::vector<size_t>& idx = sortScratch_;
            idx.resize(g.instances.size());
            std::iota(idx.begin(), idx.end(), size_t{0});
            // Sorts indices rather than instances, so depth stays matched to them and the large
            // matrices are copied only once, into upload_.
            std::sort(idx.begin(), idx.end(),
                      [&](size_t a, size_t b) { return g.depth[a] > g.depth[b]; });
            for (size_t i : idx)
                upload_.push_back(g.instances[i]);
        } else {
            upload_.insert(upload_.end(), g.instances.begin(), g.instances.end());
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = upload_.size() * sizeof(Instance);
    Grow(instanceCapacity_, bytes, GL_ARRAY_BUFFER);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

    // Meshes without normals or colours read these.
    glVertexAttrib3f(1, 0.0f, 0.0f, 0.0f);
    // An attribute whose array is disabled reads this constant. The constants belong to the
    // context, not to a vertex array, so setting them once serves every group.
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    for (size_t k = 0; k < order_.size(); ++k) {
        Group& g = groups_[order_[k]];
        // Get may upload the mesh, which changes the bound vertex array and array buffer; both are
        // therefore bound again below for each group.
        const MeshCache::Entry* e = meshes_->Get(g.mesh);
        if (!e) continue;
        if (k == opaque) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // See-through surfaces still test depth, so walls hide them, but they do not write it
            // and so cannot hide what is drawn after them.
            glDepthMask(GL_FALSE);
        }
        // A mirrored mesh's front faces arrive counter-clockwise; without the switch, face culling
        // would remove the side that should be seen.
        glFrontFace(g.mirrored ? GL_CCW : GL_CW);
        glBindVertexArray(e->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // The pointers are moved to the group's first instance, as these GL versions have no
        // base-instance draw. An Instance is 96 bytes, so a group starting at instance 3 has its
        // columns at 288, 304, 320 and 336, its colour at 352 and its look at 368.
        const size_t base = starts_[k] * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(kModelAttribute + c);
            glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
            glVertexAttribDivisor(kModelAttribute + c, 1);
        }
        glEnableVertexAttribArray(kColorAttribute);
        glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        glVertexAttribDivisor(kColorAttribute, 1);
        glEnableVertexAttribArray(kLookAttribute);
        glVertexAttribPointer(kLookAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, look)));
        glVertexAttribDivisor(kLookAttribute, 1);
        const render::Bounds& b = g.mesh->bounds();
        // These are the mesh's own bounds, before the model matrix, so one pair serves all
        // instances of the group.
        world_->Set("uBoundsMin", b.min());
        world_->Set("uBoundsSize", b.size());
        world_->Set("uEdge", e->edges ? 1.0f : 0.0f);
        glDrawElementsInstanced(GL_TRIANGLES, e->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.instances.size()));
        ++drawCalls_;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
}

// Relies on DrawCamera having set globals_ and filled sparks_, which must not be empty.
void GlRenderer::DrawParticles(const glm::mat4& viewProjection, const glm::mat4& cameraToWorld) {
    particles_->Use();
    particles_->SetGlobals(*globals_);
    particles_->Set("uViewProjection", viewProjection);
    // Camera space is GL eye space: its x and y columns are the screen's right and up.
    particles_->Set("uCameraRight", glm::normalize(glm::vec3(cameraToWorld[0])));
    particles_->Set("uCameraUp", glm::normalize(glm::vec3(cameraToWorld[1])));
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    const size_t bytes = sparks_.size() * sizeof(ParticleInstance);
    Grow(particleCapacity_, bytes, GL_ARRAY_BUFFER);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sparks_.data());
    // Attributes 4 and 8 are used again with another meaning: 4 holds the centre and size here,
    // not a matrix column.
    glEnableVertexAttribArray(kModelAttribute);
    glVertexAttribPointer(kModelAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          nullptr);
    glVertexAttribDivisor(kModelAttribute, 1);
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(kColorAttribute, 1);
    // The quad's corners run counter-clockwise while front faces are clockwise, so culling has to
    // be off.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The sparks are not sorted; without depth writes an early one cannot cut a hole in a later
    // one behind it.
    glDepthMask(GL_FALSE);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sparks_.size()));
    ++drawCalls_;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

bool GlRenderer::UiCovers(scene::Scene& scene) {
    // Kept until DrawUI resets it, so all of a frame's cameras and the UI go by the same answer.
    if (!coverKnown_) {
        covered_ = ui_->FindCover(scene, width_, height_);
        coverKnown_ = true;
    }
    return covered_;
}

void GlRenderer::DrawUI(scene::Scene& scene) {
    BeginFrameIfNeeded(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), false);
    if (ready_) {
        // Called for its effect, not its result: FindCover has to have run before Draw, also in a
        // frame where no camera drew to the screen.
        UiCovers(scene);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        drawCalls_ += ui_->Draw(scene, width_, height_, *targets_);
        targets_->Prune();
    }
    // Comes after the UI is drawn, so that the UI is part of the picture resolved onto the screen.
    if (screenDrawn_) targets_->EndScreen();
    screenDrawn_ = false;
    coverKnown_ = false;
    lastDrawCalls_ = drawCalls_;
    frameOpen_ = false;
}

int GlRenderer::SamplesOf(const render::RenderTexture& texture) const {
    // Before a successful Init there are no targets, and the answer is 0.
    return targets_ ? targets_->SamplesOf(texture) : 0;
}

// Reads whichever framebuffer is bound for reading, so it belongs after DrawUI, once the frame has
// been resolved.
std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up.
    std::vector<uint8_t> line(row);
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
    // row stays where it is.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels.data() + static_cast<size_t>(height_ - 1 - y) * row;
        std::copy(a, a + row, line.data());
        std::copy(b, b + row, a);
        std::copy(line.data(), line.data() + row, b);
    }
    return pixels;
}

}  // namespace gl
