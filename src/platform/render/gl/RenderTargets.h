// RenderTargets: the framebuffers behind render::RenderTexture assets, for the cameras that draw
// into them and the UI that shows them.
//
// GlRenderer owns one, made in Init with the context current, and calls it on the GL thread:
// Begin before a camera with a target texture draws (binds the texture's framebuffer, sets the
// viewport to its size, clears colour and depth), End after (resolves the samples into the
// texture and binds back the framebuffer that was bound before Begin). UiPass asks Texture for
// the colour texture of a raw image's render texture; one that no camera has drawn yet is made
// see-through. Textures hold premultiplied colour when drawn over a clear colour of alpha 0 (what
// the UI's colour mode expects); rows run bottom-up, as GL's do.
// Multisampling: a target asks for antiAliasing samples and gets the most the context allows
// (GL_MAX_SAMPLES), drawn into a multisampled framebuffer that targets of one size and sample
// count share, then resolved; with none allowed it draws straight into its texture. A target
// whose framebuffer the driver will not complete is logged once and left undrawn.
// Prune drops the targets of assets that are gone.
// The screen itself may be drawn the same way: BeginScreen binds a multisampled framebuffer of
// the drawable's size (false, binding nothing, when the context allows no samples), EndScreen
// resolves it into the framebuffer that was bound before and binds that again.
// Resolving: given a resolve program (desktop GL), the samples' colour is a multisampled
// texture that one full-screen pass averages into the target; without one (GLES 3.0 has no such
// textures), or where the driver will not complete a framebuffer with one, a renderbuffer that
// the driver's blit resolves. The two give the same pixels; the pass is built once with the
// other shaders, where a software driver prepares its blit's own shaders at the first resolve
// of every launch (tens of milliseconds).
// A resolve leaves blending, depth test and face culling off and vertex array 0 bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/RenderTexture.h"

namespace gl {

class ShaderProgram;

class RenderTargets {
  public:
    // resolve: resolve.vert/.frag built for the current context, or nullptr for the blit.
    explicit RenderTargets(std::unique_ptr<ShaderProgram> resolve = nullptr);
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    bool Begin(const render::RenderTextureRef& texture, const glm::vec4& clearColor);
    void End();
    unsigned Texture(const render::RenderTextureRef& texture);  // 0: cannot be made
    void Prune();
    bool BeginScreen(int width, int height, int samples);
    void EndScreen();
    // The samples a target of this asset draws with (1: none), once it has been made.
    int SamplesOf(const render::RenderTexture& texture) const;

  private:
    struct Target {
        std::weak_ptr<render::RenderTexture> asset;
        int width = 0, height = 0, asked = 0;
        int samples = 1;
        unsigned texture = 0, framebuffer = 0, depth = 0;
        bool complete = false;
    };
    struct Multisample {
        int width = 0, height = 0, samples = 0;
        unsigned framebuffer = 0, colour = 0, depth = 0;
        bool colourTexture = false;  // colour: a multisampled texture, else a renderbuffer
    };

    Target* Get(const render::RenderTextureRef& texture);
    int MaxSamples();
    int MaxTextureSamples();               // of a multisampled colour texture
    bool MakeMultisample(Multisample& m);  // m's size and samples given; false: nothing made
    bool MakeMultisample(Multisample& m, bool colourTexture);
    static void DeleteMultisample(Multisample& m);
    // Averages m's samples into the framebuffer into (m's size), which is left bound.
    void Resolve(const Multisample& m, unsigned into);
    bool Make(Target& t, const render::RenderTexture& asset);
    // Index into multisample_, or SIZE_MAX when the driver will not make one.
    size_t SharedMultisample(int width, int height, int samples);
    static void Release(Target& t);
    void WarnOnce(const std::string& key, const std::string& message);

    std::unique_ptr<ShaderProgram> resolve_;
    unsigned emptyVao_ = 0;  // the resolve pass reads no vertex buffers
    std::unordered_map<const render::RenderTexture*, Target> targets_;
    std::vector<Multisample> multisample_;
    Multisample screen_;
    int screenUnder_ = 0;
    int maxSamples_ = -1;  // read from the context on first use
    int maxTextureSamples_ = -1;
    Target* current_ = nullptr;
    size_t currentMultisample_ = SIZE_MAX;
    int previousFramebuffer_ = 0;
    std::unordered_map<std::string, bool> warned_;
};

}  // namespace gl
