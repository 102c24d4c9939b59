// Tween: the chained setters, their checks, and the functions that make each kind of tween.
#include "platform/tween/Tween.h"

#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Transform.h"

namespace tween {

namespace {

// Builds the description of a tween, which does nothing until it is played or appended to a
// sequence. Each maker packs its target into a Property and its end value into a vec4 with the
// same layout, and the chained setters then adjust the rest. Times and loop counts are checked on
// the way in, logged and replaced when unusable, so Runner can rely on finite times of 0 or more.
std::string Number(float v) {
    std::string s = std::to_string(v);
    // to_string pads to six decimals; trailing zeros only make the message harder to read.
    if (s.find('.') != std::string::npos) {
        // "-0.500000" becomes "-0.5", while "-2.000000" first becomes "-2." and then loses its
        // point. Text without a point, such as "nan", is left alone.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// A duration or delay that is negative or not a number is taken as 0, with one line saying so.
float Seconds(const char* call, const char* what, float seconds) {
    // NaN fails the comparison, and infinity passes it but fails isfinite.
    if (seconds >= 0.0f && std::isfinite(seconds)) return seconds;
    logging::Error(std::string("tween: ") + call + ": " + what + " " + Number(seconds) +
                   " s is not a time of 0 or more; using 0");
    return 0.0f;
}

// Checks the duration before the constructor does, so the message names the function the game
// called. The constructor then sees a valid value and logs nothing more.
Tween Make(const char* call, Property property, const glm::vec4& to, float duration) {
    return Tween(std::move(property), to, Seconds(call, "duration", duration));
}

}  // namespace

Tween::Tween(Property property, const glm::vec4& to, float duration)
    : property_(std::move(property)), to_(to), duration_(Seconds("Tween", "duration", duration)) {}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = Seconds("SetDelay", "delay", seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    // Runner counts loops only when the number is above 0, so a stored 0 would repeat without end
    // just like -1.
    if (loops == 0 || loops < -1) {
        logging::Error("tween: SetLoops(" + std::to_string(loops) +
                       ") is not a loop count (1 or more, or -1 for ever); using 1");
        loops = 1;
    }
    loops_ = loops;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

// Keeps the address only. Nothing is registered with the manager here, unlike in
// SequenceRef::SetOwner.
Tween& Tween::SetOwner(const scene::Behaviour& owner) {
    owner_ = &owner;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    onKill_ = std::move(callback);
    return *this;
}

Tween Fade(ui::Group& group, float alpha, float duration) {
    return Make("Fade", Property::GroupAlpha(group), glm::vec4(alpha, 0, 0, 0), duration);
}

Tween Color(ui::Graphic& graphic, const glm::vec4& color, float duration) {
    return Make("Color", Property::GraphicColor(graphic), color, duration);
}

Tween Color(render::MaterialRef material, const glm::vec4& color, float duration) {
    // Has to be tested before the reference is moved into the property below. A tween is still
    // returned, so chained setters keep working.
    if (!material) logging::Error("tween: Color on a null material; the tween moves nothing");
    return Make("Color", Property::MaterialColor(std::move(material)), color, duration);
}

Tween LocalMove(scene::Transform& transform, const glm::vec3& position, float duration) {
    return Make("LocalMove", Property::LocalPosition(transform), glm::vec4(position, 0), duration);
}

Tween LocalMoveX(scene::Transform& transform, float x, float duration) {
    return Make("LocalMoveX", Property::LocalX(transform), glm::vec4(x, 0, 0, 0), duration);
}

Tween LocalScale(scene::Transform& transform, const glm::vec3& scale, float duration) {
    return Make("LocalScale", Property::LocalScale(transform), glm::vec4(scale, 0), duration);
}

Tween LocalRotate(scene::Transform& transform, const glm::quat& rotation, float duration) {
    // The last frame writes the end value directly, without passing through Slerp, so a quaternion
    // of another length would reach the transform as it is.
    const glm::quat q = glm::normalize(rotation);
    return Make("LocalRotate", Property::LocalRotation(transform), glm::vec4(q.x, q.y, q.z, q.w),
                duration);
}

Tween LocalRotateEuler(scene::Transform& transform, const glm::vec3& degrees, float duration) {
    // The angles become a single orientation, so whole turns are lost: from an unturned start, 270
    // degrees about one axis plays as 90 degrees the other way.
    const glm::quat q = scene::Euler(degrees);
    return Make("LocalRotateEuler", Property::LocalRotation(transform),
                glm::vec4(q.x, q.y, q.z, q.w), duration);
}

Tween FieldOfView(render::Camera& camera, float degrees, float duration) {
    // The angle goes to the camera's fieldOfView as given, with no conversion or clamp.
    return Make("FieldOfView", Property::FieldOfView(camera), glm::vec4(degrees, 0, 0, 0),
                duration);
}

}  // namespace tween
