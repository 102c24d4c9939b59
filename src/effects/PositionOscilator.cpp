// PositionOscilator: three sine wobbles with bounded phases.
#include "effects/PositionOscilator.h"

#include "effects/MotionComfort.h"

#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"

void PositionOscilator::Start() {
    m_initPos = transform().localPosition;
}

void PositionOscilator::Update() {
    // Whole turns only: a bound that is not a multiple of 2 pi would make the sine jump.
    constexpr float turn = 2.0f * std::numbers::pi_v<float>;
    const float dt = engine().clock.deltaTime();
    for (int k = 0; k < 3; ++k) {
        t[k] = std::fmod(t[k] + dt * speed[k], turn);
        m_addPos[k] = std::sin(t[k]) * amp[k];
    }
    transform().localPosition = m_initPos + m_addPos * MotionComfort::Sway();
}
