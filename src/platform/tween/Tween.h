// Tween: what a tween moves, to where, over how long and how; and the tween module's one include.
//
// A Tween is a description: make one with a function below, set what you need with the chained
// setters, then either play it on its own or append it to a sequence (see Manager.h):
//
//   tween::Handle h = engine().tweens.Play(
//       tween::LocalMove(transform(), {0, 1, 0}, 0.5f)
//           .SetEase(tween::Ease::InOutSine)
//           .SetDelay(0.2f)
//           .OnComplete([this] { arrived = true; }));
//   engine().tweens.IsActive(h);      // false once it has ended, whatever the slot holds later
//   engine().tweens.Kill(h);          // stays where it is, runs on-kill; Kill(h, true) lands first
//
//   tween::SequenceRef seq = engine().tweens.Sequence();   // starts playing by itself
//   seq.Append(tween::LocalScale(piece, {1.6f, 0.8f, 1.6f}, 0.3f))
//       .Append(tween::LocalScale(piece, {2, 1, 2}, 0.3f))
//       .SetLoops(-1)
//       .SetRecyclable()
//       .OnKill([&piece] { piece.localScale = {2, 1, 2}; });
//
// Defaults: ease OutQuad, no delay, one loop, game time (deltaTime: a time scale of 0 holds the
// tween still; SetUnscaled follows real time instead), no callbacks, no owner.
// Bad values (a negative duration or delay, a loop count of 0 or below -1, a null material) are
// logged once, naming the call, and replaced by the nearest sensible value.
#pragma once

#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/tween/Ease.h"
#include "platform/tween/Property.h"
// The engine includes this header only; the manager comes with it.
#include "platform/tween/Manager.h"

namespace tween {

class Tween {
  public:
    // Moves nothing and takes no time.
    Tween() = default;
    // The value travels as Property describes. A duration of 0 lands at once when played (after
    // any delay), or, in a sequence, when the sequence reaches it.
    Tween(Property property, const glm::vec4& to, float duration);

    Tween& SetEase(Ease ease);
    // Seconds (of the tween's own clock) between its first advance and its start. The value it
    // starts from is read when the delay is over.
    Tween& SetDelay(float seconds);
    // How many times it plays, -1 for ever. Each loop starts again from the captured start value.
    Tween& SetLoops(int loops);
    // Real frame time instead of game time: it moves on through a pause (time scale 0).
    Tween& SetUnscaled(bool unscaled = true);
    // KillAll(owner) ends every tween so marked; a destroyed owner's tweens end silently.
    Tween& SetOwner(const scene::Behaviour& owner);
    // Runs when the tween reaches its end value: after its last loop, or on Kill(h, true).
    Tween& OnComplete(std::function<void()> callback);
    // Runs at every end but a silent one: after on-complete, or on Kill.
    Tween& OnKill(std::function<void()> callback);

  private:
    friend class Manager;
    friend class SequenceRef;
    friend struct Runner;

    Property property_;
    glm::vec4 to_{0.0f};
    float duration_ = 0.0f;
    float delay_ = 0.0f;
    int loops_ = 1;
    Ease ease_ = Ease::OutQuad;
    bool unscaled_ = false;
    const scene::Behaviour* owner_ = nullptr;
    std::function<void()> onComplete_;
    std::function<void()> onKill_;
};

// The properties a tween can move. Each goes from the value it finds when it starts to the given
// end value over duration seconds.
Tween Fade(ui::Group& group, float alpha, float duration);
Tween Color(ui::Graphic& graphic, const glm::vec4& color, float duration);
Tween Color(render::MaterialRef material, const glm::vec4& color, float duration);
Tween LocalMove(scene::Transform& transform, const glm::vec3& position, float duration);
Tween LocalMoveX(scene::Transform& transform, float x, float duration);
Tween LocalScale(scene::Transform& transform, const glm::vec3& scale, float duration);
// Turns along the shorter arc to the rotation; the Euler form takes degrees (scene::Euler).
Tween LocalRotate(scene::Transform& transform, const glm::quat& rotation, float duration);
Tween LocalRotateEuler(scene::Transform& transform, const glm::vec3& degrees, float duration);
Tween FieldOfView(render::Camera& camera, float degrees, float duration);

}  // namespace tween
