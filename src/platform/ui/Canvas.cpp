// Canvas: scale factor, the layout walk from the screen down, and the canvases' draw order.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Group.h"
#include "platform/ui/Rect.h"

namespace ui {

namespace {

// Sides of a screen or a reference resolution below one pixel (a minimised window, a typo) count
// as one, so the ratios stay finite.
glm::vec2 AtLeastOne(glm::vec2 v) {
    return glm::vec2(v.x >= 1.0f ? v.x : 1.0f, v.y >= 1.0f ? v.y : 1.0f);
}

float Clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN included
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

void Canvas::WarnOnce() const {
    if (warned_) return;
    const bool badResolution = !(referenceResolution.x >= 1.0f && referenceResolution.y >= 1.0f);
    const bool badMatch = !(match >= 0.0f && match <= 1.0f);
    if (!badResolution && !badMatch) return;
    warned_ = true;
    logging::Error("ui: canvas '" + object().name + "' has reference resolution " +
                   std::to_string(referenceResolution.x) + " x " +
                   std::to_string(referenceResolution.y) + " and match " + std::to_string(match) +
                   "; sides below 1 count as 1 and match is held to 0..1");
}

float Canvas::ScaleFactor() const {
    return ScaleFactor(ScreenSize(object().scene()));
}

float Canvas::ScaleFactor(glm::vec2 screenPixels) const {
    WarnOnce();
    const glm::vec2 ratio = AtLeastOne(screenPixels) / AtLeastOne(referenceResolution);
    if (expand) return std::min(ratio.x, ratio.y);
    const float logWidth = std::log2(ratio.x);
    const float logHeight = std::log2(ratio.y);
    const float m = Clamp01(match);
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

Box Canvas::ReferenceBox(glm::vec2 screenPixels) const {
    return Box{glm::vec2(0.0f), AtLeastOne(screenPixels) / ScaleFactor(screenPixels)};
}

Box Canvas::Frame::Screen() const {
    const glm::vec2 a = rect.min * scale + offset;
    const glm::vec2 b = rect.max * scale + offset;
    return Box{glm::min(a, b), glm::max(a, b)};
}

Canvas::Frame Canvas::Root(glm::vec2 screenPixels) const {
    const float f = ScaleFactor(screenPixels);
    return Frame{ReferenceBox(screenPixels), glm::vec2(f), glm::vec2(0.0f)};
}

Canvas::Frame Canvas::Child(const Frame& parent, const scene::SceneObject& child) {
    Frame f;
    glm::vec2 pivot(0.5f);
    if (const Rect* r = child.GetBehaviour<Rect>()) {
        f.rect = r->Place(parent.rect);
        pivot = r->pivot;
    } else {
        f.rect = parent.rect;
    }
    // The transform's local x and y move the element on from where its anchors put it (a knob
    // sliding, a panel bouncing), in the parent's reference units.
    const glm::vec2 moved(child.transform().localPosition);
    f.rect.min += moved;
    f.rect.max += moved;
    // The child's local scale acts about its pivot, inside the parent's mapping to pixels.
    const glm::vec2 k(child.transform().localScale);
    const glm::vec2 about = f.rect.min + f.rect.size() * pivot;
    f.scale = parent.scale * k;
    f.offset = parent.scale * (1.0f - k) * about + parent.offset;
    return f;
}

Box Canvas::ScreenRect(const scene::SceneObject& element) const {
    return ScreenRect(element, ScreenSize(object().scene()));
}

Box Canvas::ScreenRect(const scene::SceneObject& element, glm::vec2 screenPixels) const {
    std::vector<const scene::SceneObject*> chain;
    const scene::SceneObject* o = &element;
    for (; o && o != &object(); o = o->parent())
        chain.push_back(o);
    if (!o) {
        logging::Error("ui: the screen rectangle of '" + element.name + "' was asked of canvas '" +
                       object().name + "', which it is not under");
        return Box{};
    }
    const Canvas* own = Of(element);
    if (own && own != this) return own->ScreenRect(element, screenPixels);
    Frame frame = Root(screenPixels);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        frame = Child(frame, **it);
    return frame.Screen();
}

void Canvas::Walk(glm::vec2 screenPixels, Visitor visit, Skip skip) const {
    scene::SceneObject& root = object();
    if (!root.activeInHierarchy() || root.destroyRequested()) return;
    float alpha = 1.0f;
    bool interactable = true, blocks = true;
    if (const scene::SceneObject* above = root.parent()) {
        alpha = Group::AlphaAt(*above);
        interactable = Group::InteractableAt(*above);
        blocks = Group::BlocksRaycastsAt(*above);
    }
    WalkFrom(root, Root(screenPixels), alpha, interactable, blocks, visit, skip);
}

void Canvas::WalkFrom(scene::SceneObject& o, const Frame& frame, float alpha, bool interactable,
                      bool blocks, Visitor visit, Skip skip) const {
    // The object is active, so its live behaviours are its enabled ones.
    o.ForEachLiveBehaviour([&](scene::Behaviour& b) {
        if (const auto* g = dynamic_cast<const Group*>(&b)) {
            alpha *= Group::Clamped(g->alpha);
            interactable = interactable && g->interactable;
            blocks = blocks && g->blocksRaycasts;
        }
    });
    visit(Element{o, frame.Screen(), glm::abs(frame.scale), alpha, interactable, blocks});
    // Alpha and the flags only combine downwards, so nothing under here can count either.
    if ((skip == Skip::UnderInvisible && alpha <= 0.0f) ||
        (skip == Skip::UnderNotBlocking && !blocks))
        return;
    const auto& children = o.children();
    for (size_t i = 0; i < children.size(); ++i) {
        scene::SceneObject& c = *children[i];
        if (!c.activeInHierarchy() || c.destroyRequested()) continue;
        if (c.GetBehaviour<Canvas>()) continue;  // drawn as a canvas of its own
        WalkFrom(c, Child(frame, c), alpha, interactable, blocks, visit, skip);
    }
}

bool Canvas::drawn() const {
    if (!isActiveAndEnabled() || object().destroyRequested()) return false;
    bool on = true;
    for (const scene::SceneObject* o = object().parent(); o && on; o = o->parent())
        o->ForEachBehaviour<Canvas>([&on](const Canvas& c) {
            if (!c.enabled()) on = false;
        });
    return on;
}

std::vector<Canvas*> Canvas::InDrawOrder(const scene::Scene& scene) {
    std::vector<Canvas*> out;
    InDrawOrder(scene, out);
    return out;
}

void Canvas::InDrawOrder(const scene::Scene& scene, std::vector<Canvas*>& out) {
    AllOf(scene, out);
    KeepDrawnInDrawOrder(out);
}

void Canvas::AllOf(const scene::Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    for (const auto& o : scene.objects())
        if (Canvas* c = o->GetBehaviour<Canvas>()) out.push_back(c);
}

void Canvas::KeepDrawnInDrawOrder(std::vector<Canvas*>& canvases) {
    std::erase_if(canvases, [](const Canvas* c) { return !c->drawn(); });
    // By sortOrder, ties in creation order: an insertion sort keeps the order and needs no
    // buffer, and there are only a handful of canvases.
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && canvases[j - 1]->sortOrder > canvases[j]->sortOrder; --j)
            std::swap(canvases[j - 1], canvases[j]);
}

Canvas* Canvas::Of(const scene::SceneObject& element) {
    return element.GetBehaviourInParent<Canvas>();
}

glm::vec2 Canvas::ScreenSize(const scene::Scene& scene) {
    if (const platform::Engine* e = scene.engine())
        return glm::vec2(static_cast<float>(e->input.screenWidth),
                         static_cast<float>(e->input.screenHeight));
    const input::Input defaults;
    return glm::vec2(static_cast<float>(defaults.screenWidth),
                     static_cast<float>(defaults.screenHeight));
}

}  // namespace ui
