// Threat: one obstacle in a segment's slot, moving each frame in its type's pattern.
//
// Its creation step runs once, when it first becomes active (threats are inactive in the
// templates): Init, then the spin speed (50..149 + currentLevel * 5, redrawn from 50..249 when
// above 250), the swing speed (-4..3) and the stored local x, z, y. Every frame while active it
// applies the motions of threatType (see Animation), in the order of the type table.
#pragma once

#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/EulerTurn.h"
#include "platform/scene/ParentFrame.h"
#include "tunnel/ThreatTypes.h"

class Threat : public scene::Behaviour {
  public:
    std::vector<render::MaterialRef> threatMaterials = std::vector<render::MaterialRef>(2);
    std::vector<render::MaterialRef> threatNormalMaterials = std::vector<render::MaterialRef>(2);
    std::vector<render::MaterialRef> threatCrazyMaterials = std::vector<render::MaterialRef>(2);
    ThreatTypes threatType = ThreatTypes::Spin;
    ThreatShape threatShape = ThreatShape::Sphere;
    float randomSpinSpeed = 0.0f;  // degrees per second
    float randomMoveSpeed = 0.0f;  // units per second; the sign is the direction
    float maxValue = 2.0f;
    float minValue = -2.0f;
    float currentValueX = 0.0f;
    float currentValueZ = 0.0f;
    float currentValueY = 0.0f;
    float directionX = 3.0f;  // not used
    // The spin's turn and the slot's placement of the last frame, for the next one (see
    // Animation.cpp).
    scene::EulerTurn spinTurn;
    scene::ParentFrame comingFrame;

    // Gives this object's renderer entry i of threatMaterials as its shared material, i drawn
    // from [0, count).
    void Init();

    void Awake() override;
    void Update() override;
};
