// ColorLerper2: swings its own object's colour between two colours with a triangle wave.
#include "effects/ColorLerper2.h"

#include <algorithm>
#include <cmath>

#include "effects/AnimateTunnelManager.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

void ColorLerper2::Start() {
    if (auto* renderer = object().GetBehaviour<render::MeshRenderer>())
        material_ = renderer->material();
}

float ColorLerper2::Factor(double u, float duration) {
    const double l = duration;
    if (!(l > 0.0)) return 0.0f;  // no wave to ride: stay at endColor
    const double r = std::clamp(u - 2.0 * l * std::floor(u / (2.0 * l)), 0.0, 2.0 * l);
    const double p = l - std::abs(r - l);
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

void ColorLerper2::Update() {
    if (AnimateTunnelManager::IsCrazyMode) return;
    timer_ += engine().clock.deltaTime();
    if (timer_ < delay || !material_) return;
    const float f = Factor(engine().clock.time() * speed, duration);
    material_->color = endColor + (startColor - endColor) * f;
}
