// EventManagerMusic: the flow controller's music: the menu tracks and the in-run tracks.
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"
#include "player/PlayerController.h"

namespace {

bool CrazyModeStored(platform::Engine& engine) {
    return engine.settings->GetInt("CrazyMode", 0) == 1;
}

void Play(sound::SoundPlayer* player) {
    if (player) player->Play();
}

void Stop(sound::SoundPlayer* player) {
    if (player) player->Stop();
}

}  // namespace

void EventManager::FindMusicPlayers() {
    scene::Scene& scene = object().scene();
    const std::pair<sound::SoundPlayer**, const char*> wanted[] = {
        {&BGM, "BGM"}, {&BGMCrazyMode, "BGMCrazyMode"}, {&GameIn, "BGMGame"}};
    for (auto [field, name] : wanted) {
        *field = scene.FindBehaviour<sound::SoundPlayer>(name);
        if (!*field)
            logging::Warning("EventManager on '" + object().name +
                             "': no sound player on a scene object '" + name +
                             "', that music stays silent");
    }
}

void EventManager::BGMMusic() {
    if (CrazyModeStored(engine())) {
        Play(BGMCrazyMode);
        Stop(BGM);
    } else {
        Stop(BGMCrazyMode);
        Play(BGM);
    }
    Stop(GameIn);
}

void EventManager::GameInMusic() {
    Stop(BGM);
    Stop(BGMCrazyMode);
    GameInMusicInit();
    if (!GameIn) return;
    // An empty list leaves no clip: the run goes on in silence, without the last track.
    if (GameIn->clip)
        GameIn->Play();
    else
        GameIn->Stop();
}

void EventManager::GameInMusicInit() {
    if (!GameIn) return;
    const auto& clips = CrazyModeStored(engine()) ? gameInClipsCrazyMode : gameInClips;
    const int count = static_cast<int>(clips.size());
    if (count == 0) {
        GameIn->clip = nullptr;
        return;
    }
    if (count == 1) {
        // Nothing else to draw: the one track follows itself.
        GameIn->clip = clips.front();
        return;
    }
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (clips[i] == GameIn->clip) last = i;
    // With two or more tracks the draw ends: at most one position is refused.
    int next = engine().random.Range(0, count);
    while (next == last)
        next = engine().random.Range(0, count);
    GameIn->clip = clips[next];
}

void EventManager::Update() {
    PauseUnderCover();
    // A run's tracks follow one another; pausing keeps acceptInput, so the music plays on. A
    // track held by the sampler's key has not ended.
    if (playerController && playerController->acceptInput && GameIn && !GameIn->isPlaying() &&
        !GameIn->isPaused())
        GameInMusic();
}
