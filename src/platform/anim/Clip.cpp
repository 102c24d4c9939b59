// Clip: building keyframe tracks with their checks, and sampling them.
#include "platform/anim/Clip.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"

namespace anim {

// Builds checked keyframe tracks and reads values from them. Each Add call splits its keys into
// parallel arrays, has the times checked and keeps the track, stretching the clip's length if
// needed. A player then turns playing time into clip time with ClipTime and passes that to the
// Sample calls, which blend the two surrounding keys. For rotations that blend is this Slerp: q
// and -q are the same rotation, so b is negated when the dot product is negative, which keeps the
// path on the shorter arc.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    const glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    // glm::mix is a plain slerp (it falls back to a linear mix for nearly equal rotations) and
    // does not pick the short way itself.
    return glm::normalize(glm::mix(a, bb, t));
}

namespace {

// Index of the last key at or before time; keys are non-empty and time is inside them.
size_t KeyBefore(const std::vector<float>& times, float time) {
    // upper_bound finds the first key later than time, so among equal times the last one wins:
    // with keys at 0, 1, 1, 2 and time 1 it gives index 2. Callers handle both ends first, so
    // index + 1 exists too.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<size_t>(it - times.begin()) - 1;
}

}  // namespace

Clip::Clip(std::string name, bool loop) : name_(std::move(name)), loop_(loop) {}

bool Clip::CheckTimes(const std::string& path, const char* property,
                      const std::vector<float>& times) const {
    std::string problem;
    if (times.empty()) problem = "has no keys";
    for (size_t i = 0; i < times.size() && problem.empty(); ++i) {
        // The finite test comes first because comparisons with NaN are false, so a NaN time would
        // pass the order test below. Equal times are accepted and make a sudden step in the value.
        if (!std::isfinite(times[i]) || times[i] < 0.0f)
            problem = "key " + std::to_string(i) + " has time " + std::to_string(times[i]) +
                      " (times are finite and not negative)";
        else if (i > 0 && times[i] < times[i - 1])
            problem = "key " + std::to_string(i) + " at " + std::to_string(times[i]) +
                      " s comes before the key at " + std::to_string(times[i - 1]) + " s";
    }
    if (problem.empty()) return true;
    logging::Error("anim clip '" + name_ + "': " + property + " track of '" + path + "' " +
                   problem + "; track left out");
    return false;
}

void Clip::Keep(Track track) {
    // Times never decrease and are not empty after CheckTimes, so back() is the track's latest
    // key. A track that ends before the longest one holds its last value for the rest of the clip.
    length_ = std::max(length_, track.times.back());
    tracks_.push_back(std::move(track));
}

Clip& Clip::AddPosition(std::string path, std::vector<VectorKey> keys) {
    Track t{std::move(path), Property::Position, {}, {}, {}};
    for (const auto& k : keys) {
        t.times.push_back(k.time);
        t.vectors.push_back(k.value);
    }
    if (CheckTimes(t.path, "position", t.times)) Keep(std::move(t));
    return *this;
}

Clip& Clip::AddScale(std::string path, std::vector<VectorKey> keys) {
    Track t{std::move(path), Property::Scale, {}, {}, {}};
    for (const auto& k : keys) {
        t.times.push_back(k.time);
        t.vectors.push_back(k.value);
    }
    if (CheckTimes(t.path, "scale", t.times)) Keep(std::move(t));
    return *this;
}

Clip& Clip::AddRotation(std::string path, std::vector<RotationKey> keys) {
    Track t{std::move(path), Property::Rotation, {}, {}, {}};
    for (size_t i = 0; i < keys.size(); ++i) {
        const float len = glm::length(keys[i].value);
        // Written as !(len > ...) so that a NaN length is refused as well. Dividing by len below
        // then gives the unit quaternions that Slerp expects.
        if (!(len > 1e-6f) || !std::isfinite(len)) {
            logging::Error("anim clip '" + name_ + "': rotation track of '" + t.path + "' key " +
                           std::to_string(i) + " is not a rotation (zero or non-finite " +
                           "quaternion); track left out");
            return *this;
        }
        t.times.push_back(keys[i].time);
        t.rotations.push_back(keys[i].value / len);
    }
    if (CheckTimes(t.path, "rotation", t.times)) Keep(std::move(t));
    return *this;
}

float Clip::ClipTime(double playTime) const {
    // Also keeps a zero length away from fmod, which would return NaN.
    if (length_ <= 0.0f) return 0.0f;
    if (loop_) {
        // fmod keeps the sign of playTime, hence the correction: for a length of 2, a time of 5
        // wraps to 1, while -0.5 stays -0.5 and becomes 1.5.
        double wrapped = std::fmod(playTime, static_cast<double>(length_));
        if (wrapped < 0.0) wrapped += length_;
        return static_cast<float>(wrapped);
    }
    return static_cast<float>(std::clamp(playTime, 0.0, static_cast<double>(length_)));
}

// Only for position and scale tracks: a rotation track leaves vectors empty, so front() would have
// nothing to return. With keys at 0 and 2, time 0.5 blends a quarter of the way.
glm::vec3 Clip::SampleVector(const Track& track, float time) const {
    const auto& ts = track.times;
    if (time <= ts.front()) return track.vectors.front();
    if (time >= ts.back()) return track.vectors.back();
    const size_t i = KeyBefore(ts, time);
    const float span = ts[i + 1] - ts[i];
    const float f = span > 0.0f ? (time - ts[i]) / span : 1.0f;
    return glm::mix(track.vectors[i], track.vectors[i + 1], f);
}

glm::quat Clip::SampleRotation(const Track& track, float time) const {
    const auto& ts = track.times;
    if (time <= ts.front()) return track.rotations.front();
    if (time >= ts.back()) return track.rotations.back();
    const size_t i = KeyBefore(ts, time);
    const float span = ts[i + 1] - ts[i];
    const float f = span > 0.0f ? (time - ts[i]) / span : 1.0f;
    return Slerp(track.rotations[i], track.rotations[i + 1], f);
}

}  // namespace anim
