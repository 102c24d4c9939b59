// ClipPlayer: clip bookkeeping, finding parts by path, and writing the (cross-faded) pose.
#include "platform/anim/ClipPlayer.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace anim {

// Plays one clip at a time on the transforms below its object. Begin picks an entry, resets the
// clock and records the current pose if there is a fade; each Step then advances time and
// WritePose blends from that record to the clip's sample. Parts and fadeFrom_ are indexed by track
// number, so both must match the current clip's track list. A copy keeps the playing state and
// fade record but drops the part pointers, and its next Step or Begin binds them again.
ClipPlayer::ClipPlayer(const ClipPlayer& other)
    : Behaviour(other),
      entries_(other.entries_),
      current_(other.current_),
      time_(other.time_),
      fadeTime_(other.fadeTime_),
      fadeElapsed_(other.fadeElapsed_),
      fadeFrom_(other.fadeFrom_),
      driven_(other.driven_) {
    // The original's parts belong to the original's hierarchy: the copy finds its own.
    for (Entry& e : entries_) {
        e.bound = false;
        e.parts.clear();
    }
}

std::string ClipPlayer::Where() const {
    return "ClipPlayer on '" + object().name + "'";
}

int ClipPlayer::Find(const std::string& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].clip->name() == name) return static_cast<int>(i);
    return -1;
}

int ClipPlayer::Known(const std::string& name, const char* what) const {
    const int i = Find(name);
    if (i < 0)
        logging::Warning(Where() + ": " + what + " of '" + name + "', which is no clip here");
    return i;
}

void ClipPlayer::Add(ClipRef clip) {
    if (!clip) {
        logging::Warning(Where() + ": Add of no clip");
        return;
    }
    if (const int i = Find(clip->name()); i >= 0) {
        // Replacing the current clip stops playback, because fadeFrom_ was sized for the old
        // clip's tracks. The new entry also starts again at speed 1 and unbound.
        if (i == current_) current_ = -1;
        entries_[i] = Entry{std::move(clip), 1.0f, false, {}};
        return;
    }
    entries_.push_back(Entry{std::move(clip), 1.0f, false, {}});
}

void ClipPlayer::Play(const std::string& name) {
    if (const int i = Known(name, "Play"); i >= 0) Begin(i, 0.0f);
}

void ClipPlayer::CrossFade(const std::string& name, float fadeTime) {
    const int i = Known(name, "CrossFade");
    // Asking again for a clip that is still playing changes nothing, so this can be called every
    // frame. A non-looping clip that has reached its end starts over.
    if (i < 0 || (i == current_ && isPlaying(name))) return;
    Begin(i, fadeTime);
}

void ClipPlayer::CrossFadeFromStart(const std::string& name, float fadeTime) {
    if (const int i = Known(name, "CrossFadeFromStart"); i >= 0) Begin(i, fadeTime);
}

void ClipPlayer::Begin(int entry, float fadeTime) {
    Entry& e = entries_[entry];
    // Binding comes first because the fade record below takes its size from parts and reads
    // through them.
    if (!e.bound) Bind(e);
    current_ = entry;
    time_ = 0.0;
    // A negative, zero or non-finite fade becomes a straight cut, with fadeWeight at 1 from the
    // start.
    fadeTime_ = std::isfinite(fadeTime) && fadeTime > 0.0f ? fadeTime : 0.0f;
    fadeElapsed_ = 0.0f;
    fadeFrom_.assign(e.parts.size(), FadeFrom{});
    if (fadeTime_ == 0.0f) return;
    const auto& tracks = e.clip->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        // The record is taken from the transforms themselves, not from the previous clip, so a
        // fade that interrupts another starts from the half-blended pose on show.
        const scene::Transform* part = e.parts[i];
        if (!part) continue;
        switch (tracks[i].property) {
            case Clip::Property::Position:
                fadeFrom_[i].vector = part->localPosition;
                break;
            case Clip::Property::Rotation:
                fadeFrom_[i].rotation = part->localRotation;
                break;
            case Clip::Property::Scale:
                fadeFrom_[i].vector = part->localScale;
                break;
        }
    }
}

void ClipPlayer::SetSpeed(const std::string& name, float speed) {
    const int i = Known(name, "SetSpeed");
    if (i < 0) return;
    // Speed 0 is allowed and freezes the clip at its current time.
    if (!std::isfinite(speed) || speed < 0.0f) {
        logging::Warning(Where() + ": SetSpeed of '" + name + "' to " + std::to_string(speed) +
                         " refused (speeds are finite and not negative)");
        return;
    }
    entries_[i].speed = speed;
}

float ClipPlayer::speed(const std::string& name) const {
    const int i = Find(name);
    return i >= 0 ? entries_[i].speed : 1.0f;
}

const std::string& ClipPlayer::current() const {
    // A static string, so the returned reference stays valid when no clip is current.
    static const std::string none;
    return current_ >= 0 ? entries_[current_].clip->name() : none;
}

bool ClipPlayer::isPlaying(const std::string& name) const {
    if (current_ < 0) return false;
    const Clip& c = *entries_[current_].clip;
    return c.name() == name && (c.loop() || time_ < c.length());
}

double ClipPlayer::normalizedTime() const {
    if (current_ < 0) return 0.0;
    const float length = entries_[current_].clip->length();
    // Not wrapped: a looping clip of length 2 at time 5 gives 2.5. A clip without length counts as
    // finished.
    return length > 0.0f ? time_ / length : 1.0;
}

float ClipPlayer::fadeWeight() const {
    return fadeTime_ > 0.0f ? std::min(1.0f, fadeElapsed_ / fadeTime_) : 1.0f;
}

// Call this after the model's hierarchy changes, since bound parts are raw pointers. Time and fade
// carry on, and the next Step looks the parts up again.
void ClipPlayer::Rebind() {
    for (Entry& e : entries_) {
        e.bound = false;
        e.parts.clear();
    }
}

void ClipPlayer::Bind(Entry& e) {
    e.parts.clear();
    for (const Clip::Track& track : e.clip->tracks()) {
        scene::Transform* part = &transform();
        size_t from = 0;
        // Walks the path one name at a time: "Bip001/Spine" looks up "Bip001", then "Spine" below
        // it. An empty path skips the loop and leaves the root.
        while (part && from < track.path.size()) {
            size_t slash = track.path.find('/', from);
            if (slash == std::string::npos) slash = track.path.size();
            part = part->Find(track.path.substr(from, slash - from));
            from = slash + 1;
        }
        // A part whose destroy is pending goes at the end of this frame: it is missing already.
        if (part && part->object().destroyRequested()) part = nullptr;
        if (!part)
            logging::Warning(Where() + ": clip '" + e.clip->name() + "' names part '" + track.path +
                             "', which the model does not have; that track is skipped");
        // Missing parts are stored as null to keep the indices in line with the tracks.
        e.parts.push_back(part);
    }
    // Set even when parts are missing, so the warnings come once per binding and not every frame.
    e.bound = true;
}

void ClipPlayer::Update() {
    // When driven_ is set, the clip moves only through direct calls to Step.
    if (!driven_) Step(engine().clock.deltaTime());
}

void ClipPlayer::Step(float dt) {
    if (current_ < 0) return;
    Entry& e = entries_[current_];
    if (!e.bound) Bind(e);
    // Speed scales the clip but not the fade: at speed 2, a dt of 0.1 adds 0.2 to time_ and 0.1 to
    // fadeElapsed_.
    time_ += static_cast<double>(dt) * e.speed;
    fadeElapsed_ += dt;
    WritePose();
}

// Needs a current, bound entry, which Step ensures. The fade goes from a fixed pose to a moving
// one: 0.1 s into a 0.4 s fade, w is 0.25 and a quarter of the clip's present value shows.
// Transforms no track names are left untouched.
void ClipPlayer::WritePose() {
    const Entry& e = entries_[current_];
    const Clip& clip = *e.clip;
    const float t = clip.ClipTime(time_);
    const float w = fadeWeight();
    const auto& tracks = clip.tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        scene::Transform* part = e.parts[i];
        if (!part) continue;
        const Clip::Track& track = tracks[i];
        if (track.property == Clip::Property::Rotation) {
            const glm::quat q = clip.SampleRotation(track, t);
            part->localRotation = w < 1.0f ? Slerp(fadeFrom_[i].rotation, q, w) : q;
            continue;
        }
        glm::vec3 v = clip.SampleVector(track, t);
        if (w < 1.0f) v = glm::mix(fadeFrom_[i].vector, v, w);
        (track.property == Clip::Property::Position ? part->localPosition : part->localScale) = v;
    }
}

}  // namespace anim
