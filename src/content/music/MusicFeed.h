// MusicFeed: hands the tracks the music worker has finished to the game, once a frame.
//
// BuildSounds puts it on the scene object "Music" when music is rendered. Its Update (every frame,
// on the game thread) takes what the ready queue holds, in order, and puts each clip in place:
//   Menu, CrazyMenu   the clip of the player `menu` ("BGM") or `crazyMenu` ("BGMCrazyMode");
//                     a player that was playing (its silent stand-in, because the flow
//                     controller had asked for the menu music) starts the real track at once
//   Run, CrazyRun     appended to the flow controller's gameInClips or gameInClipsCrazyMode
// So the game thread only ever sees finished clips, and nothing is locked but the queue. The two
// in-run lists are found on the scene's EventManager at the first Update unless set before; from
// then on they hold exactly the tracks delivered, in delivery order (the stand-ins the scene may
// have put there are dropped). Each delivery's message is logged (a failure as a warning).
//
// The feed owns the worker: destroying the feed (or the scene) cancels the work left and waits
// for the worker thread to end.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "content/music/MusicWorker.h"
#include "content/music/ReadyQueue.h"
#include "platform/scene/Behaviour.h"
#include "platform/sound/Clip.h"

namespace sound {
class SoundPlayer;
}

namespace music {

class MusicFeed : public scene::Behaviour {
  public:
    sound::SoundPlayer* menu = nullptr;
    sound::SoundPlayer* crazyMenu = nullptr;
    std::vector<sound::ClipRef>* runs = nullptr;
    std::vector<sound::ClipRef>* crazyRuns = nullptr;

    // The queue to read; the worker that fills it, if any (kept until the feed goes).
    void Use(std::shared_ptr<ReadyQueue> ready, std::unique_ptr<MusicWorker> worker = nullptr);

    void Update() override;
    void OnDestroy() override;
    void ReferencesOf(scene::References& refs) override;

    // Clips put in place so far.
    int delivered() const { return delivered_; }
    // Nothing more will come: the worker is done and everything it made was taken.
    bool finished() const;
    // Blocks until the worker has rendered (or read back) every track, or the limit has passed;
    // true when it has. For offline captures only (--audio-out), which should hold the real
    // music from the first frame: a game never waits for its music.
    bool WaitRendered(std::chrono::milliseconds limit) const;

  private:
    void Attach();

    std::shared_ptr<ReadyQueue> ready_;
    std::unique_ptr<MusicWorker> worker_;
    std::vector<sound::ClipRef> normal_, crazy_;
    bool attached_ = false;
    int delivered_ = 0;
};

}  // namespace music
