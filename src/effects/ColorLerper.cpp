// ColorLerper: blends its own object's colour between two colours on the game clock.
#include "effects/ColorLerper.h"

#include <algorithm>
#include <cmath>

#include "effects/AnimateTunnelManager.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

// Turns the game time since Start into a blend factor and writes the mixed colour to the
// renderer's material.
void ColorLerper::Start() {
    startTime_ = engine().clock.time();
}

void ColorLerper::Update() {
    if (AnimateTunnelManager::IsCrazyMode) return;
    auto* renderer = object().GetBehaviour<render::MeshRenderer>();
    if (!renderer) return;
    double t = engine().clock.time() - startTime_;
    if (repeatable) t = std::sin(t);
    // The negative half of the sine clamps to 0 and rests at startColor. Speed scales the wave's
    // height, not its period.
    const float f = std::clamp(static_cast<float>(t) * speed, 0.0f, 1.0f);
    renderer->material()->color = startColor + (endColor - startColor) * f;
}
