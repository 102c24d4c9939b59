// Threat: speeds drawn at the first activation, and the type table of motions per frame.
#include "tunnel/Threat.h"

#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "tunnel/Animation.h"
#include "tunnel/TunnelManager.h"

// Gives a threat its random look and speeds once, then moves it every frame. Awake calls Init for
// the material and seeds the speeds and stored coordinates; Update picks the motions by
// threatType, and the Animation functions read those fields and, for a swing, change them. Init
// leaves the renderer alone when the material list is empty.
void Threat::Init() {
    clocks::Random& random = engine().random;
    const int i = random.Range(0, static_cast<int>(threatMaterials.size()));
    if (threatMaterials.empty()) return;
    if (auto* r = object().GetBehaviour<render::MeshRenderer>())
        r->SetSharedMaterial(threatMaterials[i]);
}

void Threat::Awake() {
    Init();
    clocks::Random& random = engine().random;
    // Higher levels spin faster: at currentLevel 10 the draw gives 100 to 199.
    const int s = random.Range(50, 150) + TunnelManager::currentLevel * 5;
    randomSpinSpeed = static_cast<float>(s);
    // Keeps the speed from growing with the level without end. The redraw first becomes possible
    // at currentLevel 21 (149 + 105 = 254) and is certain from 41 on (50 + 205 = 255).
    if (s > 250) randomSpinSpeed = static_cast<float>(random.Range(50, 250));
    // The draw is a whole number and may be 0, in which case a swinging threat stays at its stored
    // place.
    randomMoveSpeed = static_cast<float>(random.Range(-4, 4));
    // A swing overwrites the whole local position from these three values, so they must start from
    // where the threat was placed; left at 0 they would make it jump to its parent's origin.
    const glm::vec3 p = transform().localPosition;
    currentValueX = p.x;
    currentValueZ = p.z;
    currentValueY = p.y;
}

void Threat::Update() {
    switch (threatType) {
        case ThreatTypes::Coming:
            Animation::AnimationComing(*this);
            break;
        case ThreatTypes::Spin:
            Animation::AnimationSpin(*this);
            break;
        case ThreatTypes::SpinBack:
            Animation::AnimationSpinBack(*this);
            break;
        // The spin changes only the rotation and the swing only the position, so the two combine
        // without disturbing each other.
        case ThreatTypes::UpDown:
            Animation::AnimationSpin(*this);
            Animation::AnimationUpDown(*this);
            break;
        case ThreatTypes::LeftRight:
            Animation::AnimationSpin(*this);
            Animation::AnimationLeftRight(*this);
            break;
        case ThreatTypes::ComingLeftRight:
            Animation::AnimationSpin(*this);
            Animation::AnimationUpDown(*this);
            Animation::AnimationComing(*this);
            break;
        case ThreatTypes::ComingSpin:
            Animation::AnimationComing(*this);
            Animation::AnimationSpin(*this);
            break;
        case ThreatTypes::UpDownLeftRight:
            Animation::AnimationUpDown(*this);
            break;
        case ThreatTypes::SpinLeftRight:
            Animation::AnimationLeftRight(*this);
            Animation::AnimationSpin(*this);
            break;
        case ThreatTypes::SpinUpDown:
            Animation::AnimationUpDown(*this);
            Animation::AnimationSpin(*this);
            break;
        // These types keep the pose they were given. As there is no default, a type without a case
        // would stand still too.
        case ThreatTypes::OpenCloseLeft:
        case ThreatTypes::OpenCloseRight:
            break;
    }
}
