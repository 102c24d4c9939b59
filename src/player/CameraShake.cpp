// CameraShake: a few frames of random sideways offsets, then back to rest.
#include "player/CameraShake.h"

#include "effects/MotionComfort.h"

#include "platform/Engine.h"

routine::Routine CameraShake::Shake(float duration, float magnitude) {
    shake = false;
    const glm::vec3 start = transform().localPosition;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        const float x = engine().random.Range(-3.0f, 3.0f) * magnitude;
        // Reduced motion keeps the camera still; the draw is made all the same.
        transform().localPosition = {start.x + (x - start.x) * MotionComfort::Shake(), start.y,
                                     start.z};
        elapsed += engine().clock.deltaTime();
        co_await routine::NextFrame{};
    }
    transform().localPosition = start;
}
