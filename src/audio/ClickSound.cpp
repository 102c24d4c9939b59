// ClickSound: the added player and the listener on the button.
#include "audio/ClickSound.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"

// Start configures the player and registers a listener that leads to PlaySound until OnDestroy
// clears a shared flag. Button and player are looked up at each call, not stored.
ui::Button* ClickSound::button() const {
    return object().GetBehaviour<ui::Button>();
}

sound::SoundPlayer* ClickSound::source() const {
    return object().GetBehaviour<sound::SoundPlayer>();
}

void ClickSound::Start() {
    object().AddBehaviour<sound::SoundPlayer>();
    sound::SoundPlayer* player = source();
    player->clip = sound;
    player->volume = 0.5f;
    player->playOnAwake = false;
    ui::Button* b = button();
    if (!b) {
        logging::Warning("ClickSound on '" + object().name + "': no button there; it stays silent");
        return;
    }
    // The listener holds its own share of this flag, so it can still read it once the component is
    // gone, and then leaves this untouched.
    alive_ = std::make_shared<bool>(true);
    b->AddListener([this, alive = alive_] {
        if (*alive) PlaySound();
    });
}

void ClickSound::OnDestroy() {
    // Null when Start found no button or never ran.
    if (alive_) *alive_ = false;
}

void ClickSound::PlaySound() {
    sound::SoundPlayer* player = source();
    if (player && sound) player->PlayOneShot(sound);
}
