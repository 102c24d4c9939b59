// Canvas: a root of UI: the scale from reference units to pixels, and where each element lands.
//
// A canvas covers the whole screen. Its elements are the objects under it; each is laid out by
// its Rect (see Rect.h) inside its parent's rectangle, the canvas's own rectangle being the
// screen in reference units. The scale factor blends the width and height ratios of the screen
// to the reference resolution on a log scale: match 0 follows the width, 1 the height, 0.5 the
// geometric mean. With expand the smaller ratio wins instead, so the whole reference rectangle
// always fits the screen: a 540x960 portrait design stays whole in a 1280x720 landscape window
// (with room to the sides) and on a tall phone (with room above and below).
// Screen rectangles are in pixels, origin bottom-left, y up, like input::Input's pointer.
//
// Draw order (the renderer draws it, the event system hit-tests it backwards): canvases by
// sortOrder, ties in creation order; inside a canvas depth first, an object before its
// children, later siblings over earlier ones. A canvas under another canvas is drawn on its own,
// in its own place of that order, and is not part of the outer one's walk.
// The screen size is the engine's input::Input screenWidth/screenHeight (set by the host); in a
// scene without an engine it is the input's default, 540x960.
#pragma once

#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/Behaviour.h"
#include "platform/ui/Box.h"

namespace scene {
class Scene;
class SceneObject;
}  // namespace scene

namespace ui {

class Canvas : public scene::Behaviour {
  public:
    glm::vec2 referenceResolution{540.0f, 960.0f};
    float match = 0.5f;   // 0 = width .. 1 = height
    bool expand = false;  // the smaller ratio, whatever match says
    int sortOrder = 0;

    // One element met by Walk.
    struct Element {
        scene::SceneObject& object;
        Box screen;           // pixels
        glm::vec2 scale;      // pixels per reference unit here, local scales included
        float alpha;          // Group::AlphaAt(object)
        bool interactable;    // Group::InteractableAt(object)
        bool blocksRaycasts;  // Group::BlocksRaycastsAt(object)
    };

    float ScaleFactor() const;
    float ScaleFactor(glm::vec2 screenPixels) const;
    // The canvas's own rectangle in reference units: (0, 0) to the screen size / scale factor.
    Box ReferenceBox(glm::vec2 screenPixels) const;

    // Where element (this canvas's object or one under it) is on the screen, in pixels. An element
    // of a canvas nested under this one is placed by that canvas. An object that is not under this
    // canvas is an error: it is logged and an empty box at the origin comes back.
    Box ScreenRect(const scene::SceneObject& element) const;
    Box ScreenRect(const scene::SceneObject& element, glm::vec2 screenPixels) const;

    // What Walk calls for each element: the caller's callable itself, by reference, so that a
    // walk never copies or allocates whatever the callable holds. It lives as long as the call.
    class Visitor {
      public:
        template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Visitor>)
            Visitor(F&& f)  // NOLINT: taken from a lambda as it is passed
            : target_(const_cast<void*>(static_cast<const void*>(&f))),
              call_([](void* t, const Element& e) {
                  (*static_cast<std::remove_reference_t<F>*>(t))(e);
              }) {}
        void operator()(const Element& e) const { call_(target_, e); }

      private:
        void* target_;
        void (*call_)(void*, const Element&);
    };

    // What a walk may leave out: nothing, or what lies under an element drawn with no alpha (none
    // of it shows), or under one that does not block input (none of it takes a press). The
    // element itself is still visited.
    enum class Skip { Nothing, UnderInvisible, UnderNotBlocking };

    // Visits this canvas's object and every element under it that is active and not being
    // destroyed, in draw order. visit must not add, remove, re-parent or switch objects.
    void Walk(glm::vec2 screenPixels, Visitor visit, Skip skip = Skip::Nothing) const;

    // Enabled, on an active object, and every canvas above it enabled too.
    bool drawn() const;

    // Every drawn canvas of scene, bottom first.
    static std::vector<Canvas*> InDrawOrder(const scene::Scene& scene);
    // The same into out, whose storage is reused: a caller that keeps out allocates nothing.
    static void InDrawOrder(const scene::Scene& scene, std::vector<Canvas*>& out);
    // Its two steps, for a caller that keeps the first until the scene's structure changes
    // (Scene::structureVersion): the first canvas of every object, drawn or not, in creation
    // order; then, of such a list, only the drawn ones, in draw order.
    static void AllOf(const scene::Scene& scene, std::vector<Canvas*>& out);
    static void KeepDrawnInDrawOrder(std::vector<Canvas*>& canvases);
    // The canvas element belongs to: the nearest at or above it, drawn or not; null if none.
    static Canvas* Of(const scene::SceneObject& element);
    static glm::vec2 ScreenSize(const scene::Scene& scene);

  private:
    // Maps an object's layout space to pixels: p * scale + offset.
    struct Frame {
        Box rect;  // the object's rectangle in its parent's layout space
        glm::vec2 scale;
        glm::vec2 offset;
        Box Screen() const;
    };
    Frame Root(glm::vec2 screenPixels) const;
    static Frame Child(const Frame& parent, const scene::SceneObject& child);
    void WalkFrom(scene::SceneObject& object, const Frame& frame, float alpha, bool interactable,
                  bool blocks, Visitor visit, Skip skip) const;
    void WarnOnce() const;

    mutable bool warned_ = false;
};

}  // namespace ui
