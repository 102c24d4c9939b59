// Animation: spin, coming and the bounded swing of a threat.
#include "tunnel/Animation.h"

#include "platform/Engine.h"
#include "tunnel/Threat.h"

namespace {

float Dt(const Threat& t) {
    return t.engine().clock.deltaTime();
}

// v refers to the threat's own currentValueX or currentValueY, so the step is already stored when
// the position is written from all three values. With a maximum of 2, a speed of 3 and a step of
// 0.1, 1.9 becomes 2.2, is set to 2 and the speed turns to -3; the next frame gives 1.7. Without
// the clamp, a shorter next step could leave v outside and reverse it again.
void Swing(Threat& t, float& v) {
    v += Dt(t) * t.randomMoveSpeed;
    if (v >= t.maxValue) {
        t.randomMoveSpeed = -t.randomMoveSpeed;
        v = t.maxValue;
    } else if (v <= t.minValue) {
        t.randomMoveSpeed = -t.randomMoveSpeed;
        v = t.minValue;
    }
    t.transform().localPosition = {t.currentValueX, t.currentValueY, t.currentValueZ};
}

}  // namespace

void Animation::AnimationSpin(Threat& t) {
    t.transform().Rotate(t.spinTurn.For({0.0f, 0.0f, t.randomSpinSpeed * Dt(t)}));
}

void Animation::AnimationSpinBack(Threat& t) {
    t.transform().Rotate(t.spinTurn.For({0.0f, 0.0f, -t.randomSpinSpeed * Dt(t)}));
}

void Animation::AnimationComing(Threat& t) {
    t.transform().Translate({0.0f, 0.0f, -7.0f * Dt(t)}, scene::Space::Self, t.comingFrame);
}

void Animation::AnimationLeftRight(Threat& t) {
    Swing(t, t.currentValueX);
}

void Animation::AnimationUpDown(Threat& t) {
    Swing(t, t.currentValueY);
}
