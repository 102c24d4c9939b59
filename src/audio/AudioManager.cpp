// AudioManager: the class-wide sound requests, the effect players and the mute toggle.
#include "audio/AudioManager.h"

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Image.h"

// Requests arrive through these static flags, which Update turns into calls of the Play methods;
// those use the pointers that Awake fills, where null means silence. AudioStatus stands apart and
// works on the engine's listener volume. The flags belong to the class, not to one manager, so
// they keep their value until Update or ResetClassState clears them.
bool AudioManager::moved = false;
bool AudioManager::failed = false;
bool AudioManager::levelup = false;
bool AudioManager::errorPlay = false;
bool AudioManager::characterPick = false;

// Drops requests that no Update has played yet, which would otherwise sound at the next manager's
// first Update.
void AudioManager::ResetClassState() {
    moved = failed = levelup = errorPlay = characterPick = false;
}

void AudioManager::Awake() {
    muteRenderer = object().scene().FindBehaviour<ui::Image>("Mute");
    if (!muteRenderer)
        logging::Error("AudioManager on '" + object().name +
                       "': no image on a scene object 'Mute'");
    moveSound = FindChildPlayer("Movement");
    impact = FindChildPlayer("Impact");
    levelUp = FindChildPlayer("LevelUp");
    errorSound = FindChildPlayer("ErrorSound");
    characterpickSound = FindChildPlayer("CharacterPickSound");
}

// A missing child and a child without a player both give null and the same log line.
sound::SoundPlayer* AudioManager::FindChildPlayer(const char* name) {
    scene::Transform* child = object().transform().Find(name);
    sound::SoundPlayer* player =
        child ? child->object().GetBehaviour<sound::SoundPlayer>() : nullptr;
    if (!player)
        logging::Error("AudioManager on '" + object().name + "': no sound player on a child '" +
                       name + "'");
    return player;
}

void AudioManager::Update() {
    // Each flag is cleared before its sound starts, so a request made while playing is not lost.
    if (moved) {
        moved = false;
        PlayMoveSound();
    }
    if (failed) {
        failed = false;
        PlayFailSound();
    }
    if (levelup) {
        levelup = false;
        PlayLevelUpSound();
    }
    if (errorPlay) {
        errorPlay = false;
        PlayErrorSound();
    }
    if (characterPick) {
        characterPick = false;
        PlayCharacterPickSound();
    }
}

void AudioManager::AudioStatus() {
    // A reference, so the assignments below change the engine's own volume: 0.4 becomes 0, and the
    // next call makes it 1, not 0.4.
    float& volume = engine().sound.listenerVolume;
    if (volume > 0.0f) {
        volume = 0.0f;
        // Without an image the volume still switches; only the sprite change is skipped.
        if (muteRenderer) muteRenderer->sprite = mutedSprite;
    } else if (volume == 0.0f) {
        // Always back to full volume, whatever it was before muting.
        volume = 1.0f;
        if (muteRenderer) muteRenderer->sprite = unmutedSprite;
    }
}

void AudioManager::Play(sound::SoundPlayer* player) {
    if (player) player->Play();
}

void AudioManager::PlayMoveSound() {
    Play(moveSound);
}

void AudioManager::PlayFailSound() {
    // Update handles moved before failed, so with both set in one frame the move sound is started
    // and then stopped here.
    if (moveSound) moveSound->Stop();
    Play(impact);
}

void AudioManager::PlayLevelUpSound() {
    Play(levelUp);
}
void AudioManager::PlayErrorSound() {
    Play(errorSound);
}
void AudioManager::PlayCharacterPickSound() {
    Play(characterpickSound);
}

// Passes on the same six pointers that Awake fills; the sprite names are plain strings and stay
// out.
void AudioManager::ReferencesOf(scene::References& refs) {
    refs(muteRenderer);
    refs(moveSound);
    refs(impact);
    refs(levelUp);
    refs(errorSound);
    refs(characterpickSound);
}
