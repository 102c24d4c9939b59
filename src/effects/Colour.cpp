// Colour: gives the material the threats share a new random colour at every run start.
#include "effects/Colour.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/log/Log.h"

glm::vec4 Colour::FromHsv(float h, float s, float v) {
    h = h - std::floor(h);  // hue 1 is hue 0
    const float scaled = h * 6.0f;
    const int sector = static_cast<int>(scaled) % 6;
    const float f = scaled - std::floor(scaled);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

void Colour::GenerateColour() {
    clocks::Random& random = engine().random;
    const float h = random.Range(0.0f, 1.0f);
    const float s = random.Range(0.54f, 0.56f);
    const float v = random.Range(0.7f, 0.72f);
    newColour_ = FromHsv(h, s, v);
    if (!sharedThreatMaterial) {
        logging::Error("Colour: no sharedThreatMaterial on \"" + object().name +
                       "\"; the threat colour stays as it is");
        return;
    }
    sharedThreatMaterial->color = newColour_;
}
