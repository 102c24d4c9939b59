// ClipPlayer: plays named clips on a model's parts, with cross-fades and a speed per clip.
//
// Sits on the model's root object; content Adds the clips once, game code (or a StateMachine on
// the same object) calls Play and CrossFade whenever it likes. Every frame step (phase 4) the
// player's Update advances the current clip by the game's frame time (engine().clock.deltaTime(),
// so a time scale of 0 stands still) times that clip's speed, then writes the local position,
// rotation and scale of each part a track names. A looping clip wraps; any other clip holds its
// last pose once it reaches its end. Parts no track names are never written.
//
// Play starts a clip from its beginning at once (the pose follows in the next frame step, which
// already advances it by that frame's time). CrossFade starts it from its beginning too, but
// blends from the pose the model has at that call to the clip over fadeTime seconds of game time,
// the clip's weight rising linearly from 0 to 1 (parts the new clip does not animate keep where
// they are). CrossFade to the clip that is already playing changes nothing; use
// CrossFadeFromStart to restart it. Names that are not clips log a warning and change nothing.
//
// Parts are found by path the first time a clip is played and the result is kept: a path that
// names no part below the root logs one warning (clip and path) and its track is skipped from then
// on. After adding, destroying or re-parenting parts of a model, call Rebind before its next
// frame step: the parts kept are not told when they go. A copy made by Instantiate keeps the clips
// (shared), the speeds and what is playing, and finds its own parts.
//
// A StateMachine on the same object drives the player itself (SetDriven): the player's own Update
// then does nothing, and the machine calls Step once a frame after choosing its state.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Clip.h"
#include "platform/scene/Behaviour.h"

namespace scene {
class Transform;
}

namespace anim {

class ClipPlayer : public scene::Behaviour {
  public:
    static constexpr float defaultFadeTime = 0.25f;

    ClipPlayer() = default;
    ClipPlayer(const ClipPlayer& other);

    // Adds a clip under its name; a clip with the same name is replaced (and stops if playing).
    void Add(ClipRef clip);
    bool Has(const std::string& name) const { return Find(name) >= 0; }

    void Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeTime = defaultFadeTime);
    void CrossFadeFromStart(const std::string& name, float fadeTime = defaultFadeTime);
    // Speed of one clip, 1 unless set; it is kept for every later play of that clip and applies at
    // once to a clip that is playing. Negative or non-finite speeds are refused with a warning.
    void SetSpeed(const std::string& name, float speed);
    float speed(const std::string& name) const;

    // The clip played last ("" before any), and whether it is still going: a looping clip always
    // is, any other until it reaches its end.
    const std::string& current() const;
    bool isPlaying(const std::string& name) const;
    // Seconds of the current clip played (times its speed), not wrapped and not held at the end.
    double time() const { return time_; }
    // time() over the current clip's length: 1 at the end of the first pass, 2.5 halfway into
    // the third. A clip of length 0 reads 1.
    double normalizedTime() const;
    // The current cross-fade's weight of the new clip, 1 when no fade is running.
    float fadeWeight() const;

    // Forgets the parts found so far; they are looked up again at the next Step.
    void Rebind();
    // Advances the current clip by dt seconds of game time and writes the pose. Called by the
    // player's own Update, or by the StateMachine that drives it; not by game code.
    void Step(float dt);
    void SetDriven(bool driven) { driven_ = driven; }
    bool driven() const { return driven_; }

    void Update() override;

  private:
    struct Entry {
        ClipRef clip;
        float speed = 1.0f;
        bool bound = false;
        std::vector<scene::Transform*> parts;  // one per track; nullptr: part missing
    };
    // Where a track's part was when the cross-fade began.
    struct FadeFrom {
        glm::vec3 vector{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    int Find(const std::string& name) const;
    int Known(const std::string& name, const char* what) const;
    void Begin(int entry, float fadeTime);
    void Bind(Entry& entry);
    void WritePose();
    std::string Where() const;

    std::vector<Entry> entries_;
    int current_ = -1;
    double time_ = 0.0;
    float fadeTime_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    std::vector<FadeFrom> fadeFrom_;  // one per track of the current clip
    bool driven_ = false;
};

}  // namespace anim
