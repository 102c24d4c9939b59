// Screens: one walk over the drawn canvases, then the hit test of every control found.
#include "autopilot/Screens.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace autopilot {

namespace {

// An image this opaque over the whole screen hides what is drawn under it.
constexpr float kOpaque = 0.9f;

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0x100000001b3ull;
}

uint64_t Mix(uint64_t h, std::string_view s) {
    for (const char c : s)
        h = Mix(h, static_cast<unsigned char>(c));
    return Mix(h, s.size());
}

// Alphas and fills in 256 steps: a fade moves it every frame, noise in the last bits does not.
uint64_t Steps(float v) {
    if (!(v > 0.0f)) return 0;
    return static_cast<uint64_t>(std::lround(std::fmin(v, 1.0f) * 255.0f));
}

bool HasEnabledGroup(const scene::SceneObject& o) {
    const ui::Group* g = o.GetBehaviour<ui::Group>();
    return g && g->enabled();
}

}  // namespace

void Screens::Read() {
    drawn_.clear();
    visible_.clear();
    visibleAt_.clear();
    candidates_.clear();
    controls_.clear();
    fingerprint_ = 0;

    const scene::Scene& scene = engine_.scene;
    const glm::vec2 pixels = ui::Canvas::ScreenSize(scene);
    const ui::Box whole{glm::vec2(0.0f), pixels};
    // The scene's canvases are looked for again only when its objects have changed.
    if (scene.structureVersion() != version_ || allCanvases_.empty()) {
        ui::Canvas::AllOf(scene, allCanvases_);
        version_ = scene.structureVersion();
    }
    canvases_ = allCanvases_;
    ui::Canvas::KeepDrawnInDrawOrder(canvases_);
    // Canvases from the top down, each walked in its own draw order; under a cover nothing more
    // is read.
    bool covered = false;
    for (auto it = canvases_.rbegin(); it != canvases_.rend() && !covered; ++it) {
        const scene::SceneObject* root = &(*it)->object();
        const bool card = HasEnabledGroup(*root);
        const size_t first = drawn_.size();
        bool inScreen = false;  // the elements walked belong to drawn_.back()
        (*it)->Walk(
            pixels,
            [&](const ui::Canvas::Element& e) {
                if (&e.object == root || (!card && e.object.parent() == root)) {
                    inScreen = &e.object != root || card;
                    if (inScreen) drawn_.push_back(Screen{&e.object, e.alpha, false, 0});
                    if (&e.object == root) return;
                }
                if (!inScreen || e.alpha <= 0.0f) return;
                Screen& screen = drawn_.back();
                if (const auto* text = e.object.GetBehaviour<ui::Text>(); text && text->enabled()) {
                    const float alpha = text->color.w * e.alpha;
                    if (alpha > 0.0f && !text->text.empty())
                        screen.shown = Mix(Mix(screen.shown, text->text), Steps(alpha));
                }
                if (const auto* image = e.object.GetBehaviour<ui::Image>();
                    image && image->enabled()) {
                    const float alpha = image->color.w * e.alpha;
                    screen.shown = Mix(Mix(screen.shown, Steps(alpha)), Steps(image->fillAmount()));
                    if (alpha >= kOpaque && image->fillAmount() >= 1.0f && e.screen.min.x <= 0.0f &&
                        e.screen.min.y <= 0.0f && e.screen.max.x >= pixels.x &&
                        e.screen.max.y >= pixels.y)
                        screen.covers = true;
                }
                if (auto* button = e.object.GetBehaviour<ui::Button>();
                    button && button->enabled() && button->IsPressable()) {
                    const glm::vec2 centre = e.screen.center();
                    if (whole.Contains(centre))
                        candidates_.push_back({button, &e.object, drawn_.size() - 1, centre});
                }
            },
            ui::Canvas::Skip::UnderInvisible);
        // This canvas's screens, top first, down to the first cover.
        for (size_t i = drawn_.size(); i-- > first && !covered;) {
            const Screen& s = drawn_[i];
            if (s.alpha <= 0.0f) continue;
            visible_.push_back(s);
            visibleAt_.push_back(i);
            fingerprint_ =
                Mix(Mix(Mix(fingerprint_, reinterpret_cast<uintptr_t>(s.object)), Steps(s.alpha)),
                    s.shown);
            covered = s.covers;
        }
    }

    // The controls of the visible screens, top screen first, hit-tested together after the walks.
    points_.clear();
    for (size_t v = 0; v < visible_.size(); ++v)
        for (const Candidate& c : candidates_)
            if (c.screen == visibleAt_[v]) {
                controls_.push_back(Control{c.button, c.object, &visible_[v], c.centre});
                points_.push_back(c.centre);
            }
    reached_.resize(points_.size());
    engine_.ui.ButtonsAt(points_, pixels, canvases_, reached_);
    size_t kept = 0;
    for (size_t i = 0; i < controls_.size(); ++i)
        if (reached_[i] == controls_[i].button) controls_[kept++] = controls_[i];
    controls_.resize(kept);
    for (const Control& c : controls_)
        fingerprint_ = Mix(fingerprint_, c.button->serial());
}

std::string_view Screens::topName() const {
    return visible_.empty() ? std::string_view() : std::string_view(visible_.front().object->name);
}

const Control* Screens::ControlNamed(std::string_view name) const {
    for (const Control& c : controls_)
        if (c.object->name == name) return &c;
    return nullptr;
}

std::string ScreenOnTop(const platform::Engine& engine) {
    Screens screens(engine);
    screens.Read();
    return std::string(screens.topName());
}

}  // namespace autopilot
