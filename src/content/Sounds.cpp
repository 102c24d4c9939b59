// Sounds: the music and effect players, their generated clips and the mute control.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "audio/AudioManager.h"
#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace content {

namespace {

constexpr int kRate = 48000;

// A tone sliding from one pitch to another, faded in and out so it does not click.
sound::ClipRef Chirp(std::string name, double fromHz, double toHz, double seconds,
                     float amplitude) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(frames));
    const double fade = std::min(0.01 * kRate, frames / 4.0);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        phase += 2.0 * std::numbers::pi * (fromHz + (toHz - fromHz) * t) / kRate;
        double envelope = 1.0;
        if (i < fade) envelope = i / fade;
        if (frames - i < fade) envelope = (frames - i) / fade;
        samples[static_cast<size_t>(i)] =
            static_cast<float>(amplitude * envelope * std::sin(phase));
    }
    return sound::Clip::Create(std::move(name), std::move(samples), kRate, 1);
}

sound::SoundPlayer& Player(scene::SceneObject& o, sound::ClipRef clip, bool loop) {
    auto& player = o.AddBehaviour<sound::SoundPlayer>(std::move(clip));
    player.loop = loop;
    return player;
}

}  // namespace

const MusicTracks& InRunTracks() {
    // Short tracks keep a run's changes of track within a few seconds of each other.
    static const MusicTracks tracks{
        {sound::Clip::Sine("Run A", 220.0, 3.0, 0.25f),
         sound::Clip::Sine("Run B", 262.0, 4.0, 0.25f),
         sound::Clip::Sine("Run C", 330.0, 2.5, 0.25f)},
        {sound::Clip::Sine("Crazy Run A", 392.0, 3.0, 0.25f),
         sound::Clip::Sine("Crazy Run B", 466.0, 2.0, 0.25f),
         sound::Clip::Sine("Crazy Run C", 523.0, 3.5, 0.25f)},
    };
    return tracks;
}

void BuildSounds(platform::Engine& engine) {
    scene::Scene& scene = engine.scene;
    Player(scene.Create("BGM"), sound::Clip::Sine("Menu", 174.6, 4.0, 0.2f), true);
    Player(scene.Create("BGMCrazyMode"), sound::Clip::Sine("Crazy Menu", 349.2, 4.0, 0.2f), true);
    Player(scene.Create("BGMGame"), nullptr, false);

    // The mute control exists before the audio manager, which finds its image when created.
    scene::SceneObject* mute = scene.Find("Mute");
    if (mute) {
        auto* image = mute->GetBehaviour<ui::Image>();
        if (!image) image = &mute->AddBehaviour<ui::Image>();
        image->sprite = kUnmutedSprite;
    }

    scene::SceneObject& root = scene.Create("AudioManager");
    Player(scene.Create("Movement", &root), Chirp("Move", 600.0, 900.0, 0.08, 0.3f), false);
    Player(scene.Create("Impact", &root), Chirp("Impact", 180.0, 60.0, 0.4, 0.5f), false);
    Player(scene.Create("LevelUp", &root), Chirp("Level Up", 440.0, 1320.0, 0.6, 0.4f), false);
    Player(scene.Create("ErrorSound", &root), Chirp("Error", 200.0, 150.0, 0.25, 0.4f), false);
    Player(scene.Create("CharacterPickSound", &root), Chirp("Pick", 700.0, 1050.0, 0.2, 0.35f),
           false);
    // Added last: the manager finds its children when it wakes, at once.
    auto& audio = root.AddBehaviour<AudioManager>();
    audio.mutedSprite = kMutedSprite;
    audio.unmutedSprite = kUnmutedSprite;

    if (mute) {
        auto* button = mute->GetBehaviour<ui::Button>();
        if (!button) button = &mute->AddBehaviour<ui::Button>();
        button->AddListener([&audio] { audio.AudioStatus(); });
    }
}

}  // namespace content
