// MusicFeed: from the ready queue into the players and the flow controller's lists.
#include "content/music/MusicFeed.h"

#include <thread>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"

namespace music {

namespace {

// Whether the player was playing or held is read before the clip is replaced, so the answer is
// about the old clip. A player that was neither just gets the new clip and stays silent until
// something else starts it.
void Install(sound::SoundPlayer* player, sound::ClipRef clip) {
    if (!player) return;
    const bool asked = player->isPlaying(), held = player->isPaused();
    player->clip = std::move(clip);
    if (!asked && !held) return;
    // The real track takes the waiting one's place, held at its start if that one was held.
    player->Play();
    // Play comes first even for a held player, so that it keeps both states, started and paused,
    // and can be resumed later.
    if (held) player->Pause();
}

}  // namespace

void MusicFeed::Use(std::shared_ptr<ReadyQueue> ready, std::unique_ptr<MusicWorker> worker) {
    ready_ = std::move(ready);
    worker_ = std::move(worker);
}

// Runs once, from the first Update, before anything is taken from the queue. normal_ and crazy_
// are still empty then, so the two assignments clear whatever the lists held. A list pointer set
// beforehand is kept, and only a null one is looked up.
void MusicFeed::Attach() {
    if (!runs || !crazyRuns) {
        if (auto* flow = object().scene().FindObjectOfType<EventManager>(true)) {
            if (!runs) runs = &flow->gameInClips;
            if (!crazyRuns) crazyRuns = &flow->gameInClipsCrazyMode;
        }
    }
    if (runs) *runs = normal_;
    if (crazyRuns) *crazyRuns = crazy_;
    attached_ = true;
}

void MusicFeed::Update() {
    if (!attached_) Attach();
    if (!ready_) return;
    for (Delivery& d : ready_->TakeAll()) {
        if (!d.clip) {
            logging::Warning(d.message);
            continue;
        }
        if (!d.message.empty()) logging::Info(d.message);
        ++delivered_;
        switch (d.slot) {
            case Slot::Menu:
                Install(menu, std::move(d.clip));
                break;
            case Slot::CrazyMenu:
                Install(crazyMenu, std::move(d.clip));
                break;
            case Slot::Run:
                // The feed's own list takes a copy first and the game's list then takes the clip
                // by move; the other way round normal_ would get an emptied reference.
                normal_.push_back(d.clip);
                if (runs) runs->push_back(std::move(d.clip));
                break;
            case Slot::CrazyRun:
                crazy_.push_back(d.clip);
                if (crazyRuns) crazyRuns->push_back(std::move(d.clip));
                break;
        }
    }
}

bool MusicFeed::finished() const {
    // Read done before the queue: whatever the worker pushed before finishing is then seen.
    const bool workerDone = !worker_ || worker_->done();
    return workerDone && (!ready_ || ready_->Empty());
}

void MusicFeed::OnDestroy() {
    // Destroying the worker cancels and joins its threads, so this can block for the moment a
    // render needs to notice the flag.
    worker_.reset();
}

void MusicFeed::ReferencesOf(scene::References& refs) {
    refs(menu);
    refs(crazyMenu);
}

// The worker is asked before the clock, so a limit of zero still gives true when the work is done,
// and having no worker counts as done. The tracks are only in the queue at that point: the next
// Update puts them in place.
bool MusicFeed::WaitRendered(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (worker_ && !worker_->done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace music
