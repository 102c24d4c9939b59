// ClickSound: gives the button on its scene object a click sound.
//
// Before its first frame it adds a sound player to its object and configures the first sound
// player there (`source`: the new one, unless the object carried one already, which then plays
// the clicks instead): clip `sound`, volume 0.5, not playing by itself. It then listens to the
// button on the same object: every click calls PlaySound, which plays `sound` once on the source,
// over any click still ringing. A ClickSound that is destroyed stops answering its button's
// clicks (the button keeps its other listeners).
#pragma once

#include <memory>

#include "platform/scene/Behaviour.h"
#include "platform/sound/Clip.h"

namespace sound {
class SoundPlayer;
}
namespace ui {
class Button;
}

class ClickSound : public scene::Behaviour {
  public:
    ClickSound() = default;
    // A copy (Instantiate) has the clip; it adds its own player and listener when it starts.
    ClickSound(const ClickSound& other) : Behaviour(other), sound(other.sound) {}

    sound::ClipRef sound;  // set in the scene

    ui::Button* button() const;
    sound::SoundPlayer* source() const;

    void Start() override;
    void OnDestroy() override;

    void PlaySound();

  private:
    std::shared_ptr<bool> alive_;
};
