// ReadyQueue: finished tracks on their way from the music worker to the game thread.
//
// The worker pushes each track as soon as it is made; the game thread takes everything waiting,
// once a frame, in the order it was pushed. What crosses is a finished clip, which nobody changes
// again (sound::Clip is immutable), and a message for the game thread to log: the worker itself
// never touches the scene or the log. Push and TakeAll may be called from any threads.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/Clip.h"

namespace music {

// Where a track goes in the game.
enum class Slot { Menu, CrazyMenu, Run, CrazyRun };

struct Delivery {
    Slot slot = Slot::Run;
    sound::ClipRef clip;  // nullptr when the track could not be made
    std::string message;  // what happened: loaded, rendered, or why it failed
};

class ReadyQueue {
  public:
    void Push(Delivery delivery);
    // Everything pushed since the last call, oldest first; empty when nothing is waiting.
    std::vector<Delivery> TakeAll();
    bool Empty();

  private:
    std::mutex mutex_;
    std::vector<Delivery> waiting_;
};

}  // namespace music
