// RenderTargets: textures, depth and multisampled framebuffers for the cameras that draw off
// screen.
#include "platform/render/gl/RenderTargets.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/render/gl/ShaderProgram.h"

namespace gl {

// Makes framebuffers for assets on demand and caches them, so a camera can draw into a texture
// that the UI samples later. Begin and Texture both go through Get, which calls Make when an asset
// is new or its description has changed; End resolves and puts the earlier framebuffer back.
// Multisampled buffers are pooled in multisample_, which only grows until destruction, so an index
// into it stays valid. The screen has its own buffer and its own saved binding, apart from those
// of Begin and End. Calls that reach GL, the destructor included, need the context current.
RenderTargets::RenderTargets(std::unique_ptr<ShaderProgram> resolve)
    : resolve_(std::move(resolve)) {
    // A core profile refuses to draw with no vertex array bound, even when the shader reads no
    // attributes. Without a resolve program the name stays 0 and the destructor skips it.
    if (resolve_) glGenVertexArrays(1, &emptyVao_);
}

RenderTargets::~RenderTargets() {
    for (auto& [key, t] : targets_)
        Release(t);
    for (Multisample& m : multisample_)
        DeleteMultisample(m);
    DeleteMultisample(screen_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

// The key decides what counts as a repeat, not the message: emplace reports true only for a key
// not seen before, so a target that fails again when remade is not logged twice.
void RenderTargets::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.emplace(key, true).second) logging::Error(message);
}

// Zeroing the names makes a second Release, or one on a target never made, do nothing. The asset
// and the size are left alone; Make overwrites the size straight after.
void RenderTargets::Release(Target& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.framebuffer = t.texture = t.depth = 0;
    t.complete = false;
}

bool RenderTargets::MakeMultisample(Multisample& m) {
    // The texture is tried only with a resolve program and a sample count within the colour
    // texture limit. A failed try has deleted what it made, so the renderbuffer try starts from
    // zeroed names. In a web build that limit comes out as 1, so two samples or more go straight
    // to the renderbuffer.
    return (resolve_ && m.samples <= MaxTextureSamples() && MakeMultisample(m, true)) ||
           MakeMultisample(m, false);
}

bool RenderTargets::MakeMultisample(Multisample& m, bool colourTexture) {
    m.colourTexture = colourTexture;
    if (colourTexture) {
#ifndef __EMSCRIPTEN__
        // The depth's samples are placed where the colour's are: fixed locations.
        glGenTextures(1, &m.colour);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m.colour);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, m.samples, GL_RGBA8, m.width, m.height,
                                GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
#endif
    } else {
        glGenRenderbuffers(1, &m.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, m.colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m.samples, GL_RGBA8, m.width, m.height);
    }
    glGenRenderbuffers(1, &m.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m.samples, GL_DEPTH_COMPONENT24, m.width,
                                     m.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Buffers can be made while another framebuffer is in use, for instance halfway through Make,
    // so the binding is saved here and put back whether or not the new one is complete.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGenFramebuffers(1, &m.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
#ifndef __EMSCRIPTEN__
    if (colourTexture)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                               m.colour, 0);
    else
#endif
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!complete) DeleteMultisample(m);
    return complete;
}

void RenderTargets::DeleteMultisample(Multisample& m) {
    if (m.framebuffer) glDeleteFramebuffers(1, &m.framebuffer);
    // A texture name and a renderbuffer name are separate number spaces, so colourTexture must
    // still say which kind colour is. GL ignores the name 0, which lets a Multisample that was
    // never made pass through.
    if (m.colourTexture)
        glDeleteTextures(1, &m.colour);
    else
        glDeleteRenderbuffers(1, &m.colour);
    glDeleteRenderbuffers(1, &m.depth);
    m.framebuffer = m.colour = m.depth = 0;
}

void RenderTargets::Resolve(const Multisample& m, unsigned into) {
    if (!m.colourTexture) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
        // Both rectangles have the same size because a blit from a multisampled framebuffer may
        // not scale. Only colour is copied; the depth samples are of no use after the camera is
        // done.
        glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        return;
    }
#ifndef __EMSCRIPTEN__
    glBindFramebuffer(GL_FRAMEBUFFER, into);
    // The pass covers the whole viewport, so it must match the target's size. The viewport is not
    // put back: whoever draws next sets its own.
    glViewport(0, 0, m.width, m.height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    resolve_->Use();
    resolve_->Set("uFrame", 0);
    resolve_->Set("uSamples", m.samples);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m.colour);
    glBindVertexArray(emptyVao_);
    // Three vertices with no buffer behind them: the vertex shader has only the vertex number to
    // work from.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
#endif
}

int RenderTargets::MaxSamples() {
    if (maxSamples_ < 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // At least 1, so the result can serve as the upper bound of a clamp that starts at 1. The
        // initial -1 means not asked yet, and the query runs once.
        maxSamples_ = std::max(most, 1);
    }
    return maxSamples_;
}

int RenderTargets::MaxTextureSamples() {
    if (maxTextureSamples_ < 0) {
        GLint most = 0;
#ifndef __EMSCRIPTEN__
        glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &most);
#endif
        maxTextureSamples_ = std::max(most, 1);
    }
    return maxTextureSamples_;
}

// A linear search is enough, as there is one entry per distinct size and sample count. Targets
// that share an entry must each be resolved before the next one draws, since they overwrite the
// same samples. A failure adds nothing to the list.
size_t RenderTargets::SharedMultisample(int width, int height, int samples) {
    for (size_t i = 0; i < multisample_.size(); ++i) {
        const Multisample& m = multisample_[i];
        if (m.width == width && m.height == height && m.samples == samples) return i;
    }
    Multisample m{width, height, samples, 0, 0, 0};
    if (!MakeMultisample(m)) return SIZE_MAX;
    multisample_.push_back(m);
    return multisample_.size() - 1;
}

bool RenderTargets::BeginScreen(int width, int height, int samples) {
    // Asking for 8 where the context allows 4 gives 4. With 1 or less there is nothing to average,
    // and the caller draws to the framebuffer already bound.
    samples = std::min(samples, MaxSamples());
    if (samples <= 1) return false;
    // A failed attempt leaves the framebuffer at 0, so the next call tries again; the warning
    // still appears once.
    if (screen_.width != width || screen_.height != height || screen_.samples != samples ||
        !screen_.framebuffer) {
        DeleteMultisample(screen_);
        screen_ = {width, height, samples, 0, 0, 0};
        if (!MakeMultisample(screen_)) {
            WarnOnce("screen", "gl: no " + std::to_string(samples) +
                                   "-sample framebuffer for the screen; edges will be hard");
            return false;
        }
    }
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    screenUnder_ = bound;
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
    return true;
}

// Call it only after BeginScreen returned true, since it relies on the framebuffer and the binding
// stored there.
void RenderTargets::EndScreen() {
    Resolve(screen_, static_cast<GLuint>(screenUnder_));
}

bool RenderTargets::Make(Target& t, const render::RenderTexture& asset) {
    Release(t);
    t.width = std::max(asset.width, 1);
    t.height = std::max(asset.height, 1);
    // Keeps the number asked for, not the one granted. Get compares against it, so an asset asking
    // for 16 where 8 is the limit is not remade on every call.
    t.asked = asset.antiAliasing;
    t.samples = std::clamp(asset.antiAliasing, 1, MaxSamples());

    // Made whenever first needed (while the UI is gathered, too): what is bound is put back.
    GLint bound = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // There are no mipmaps, and GL's default minifying filter wants them: without this the texture
    // would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // Settled before the depth buffer below, because falling back to one sample means that the
    // target draws into its own framebuffer and needs its own depth.
    if (t.samples > 1 && SharedMultisample(t.width, t.height, t.samples) == SIZE_MAX) {
        WarnOnce("samples:" + asset.name, "gl: render texture '" + asset.name + "' cannot have " +
                                              std::to_string(t.samples) +
                                              " samples a pixel; drawing it without");
        t.samples = 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    if (t.samples == 1) {
        // Drawn straight into the texture: it needs its own depth.
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    t.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (t.complete) {
        // See-through until a camera draws it.
        glViewport(0, 0, t.width, t.height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        WarnOnce("incomplete:" + asset.name, "gl: the driver cannot draw into render texture '" +
                                                 asset.name + "' (" + std::to_string(t.width) +
                                                 "x" + std::to_string(t.height) +
                                                 "); what shows it stays empty");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return t.complete;
}

// Neither owner_before the other means both point at the same control block, which a new asset at
// an old address does not share. A target the driver refused stays in the map as incomplete, so it
// returns nullptr without another attempt until the asset's description changes.
RenderTargets::Target* RenderTargets::Get(const render::RenderTextureRef& texture) {
    if (!texture) return nullptr;
    auto [it, added] = targets_.try_emplace(texture.get());
    Target& t = it->second;
    // A new asset at a freed address, or one whose description changed, is made anew.
    const bool same = !added && !t.asset.owner_before(texture) && !texture.owner_before(t.asset);
    if (!same || t.width != std::max(texture->width, 1) ||
        t.height != std::max(texture->height, 1) || t.asked != texture->antiAliasing) {
        t.asset = texture;
        Make(t, *texture);
    }
    return t.complete ? &t : nullptr;
}

bool RenderTargets::Begin(const render::RenderTextureRef& texture, const glm::vec4& clearColor) {
    Target* t = Get(texture);
    if (!t) return false;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // There is one slot for the target being drawn, so Begin calls do not nest: End must come
    // before the next Begin.
    previousFramebuffer_ = bound;
    // The pointer stays good while other targets are added, as unordered_map does not move its
    // elements. Prune must not run before End if this asset may be gone.
    current_ = t;
    currentMultisample_ =
        t->samples > 1 ? SharedMultisample(t->width, t->height, t->samples) : SIZE_MAX;
    glBindFramebuffer(GL_FRAMEBUFFER, currentMultisample_ != SIZE_MAX
                                          ? multisample_[currentMultisample_].framebuffer
                                          : t->framebuffer);
    glViewport(0, 0, t->width, t->height);
    // glClear obeys the depth mask, so a mask left off by earlier drawing would keep the old
    // depth.
    glDepthMask(GL_TRUE);
    glClearColor(clearColor.x, clearColor.y, clearColor.z, clearColor.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void RenderTargets::End() {
    if (!current_) return;
    if (currentMultisample_ != SIZE_MAX)
        Resolve(multisample_[currentMultisample_], current_->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    current_ = nullptr;
    currentMultisample_ = SIZE_MAX;
}

unsigned RenderTargets::Texture(const render::RenderTextureRef& texture) {
    Target* t = Get(texture);
    return t ? t->texture : 0;
}

// Reads what Make settled on and creates nothing: 0 for an asset that has no target yet.
int RenderTargets::SamplesOf(const render::RenderTexture& texture) const {
    auto it = targets_.find(&texture);
    return it == targets_.end() ? 0 : it->second.samples;
}

void RenderTargets::Prune() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        // The key may be a dangling address by now, so only the weak reference is asked.
        if (it->second.asset.expired()) {
            Release(it->second);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace gl
