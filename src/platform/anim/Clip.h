// Clip: keyframe tracks on the local transforms of a model's parts, sampled by time.
//
// Content builds a clip once (the Add calls), then shares it by ClipRef with every player that
// uses it; a clip is not changed after it is handed to a player. A track names a part by its path
// below the model's root object: "" is the root itself, "Bip001/Spine" the child "Spine" of the
// root's child "Bip001". Keys are linear in time and clamped at the ends: before the first key a
// track reads the first value, after the last key the last one. Rotations go the shorter way
// round between two keys, whatever sign the quaternions were written with.
//
// Bad keys (none, a negative or non-finite time, times going backwards, a zero rotation) leave the
// track out with one error naming the clip, the path and what is wrong.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace anim {

class Clip;
using ClipRef = std::shared_ptr<const Clip>;

// Spherical interpolation along the shorter arc, t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);

class Clip {
  public:
    enum class Property { Position, Rotation, Scale };

    struct VectorKey {
        float time;
        glm::vec3 value;
    };
    struct RotationKey {
        float time;
        glm::quat value;
    };
    struct Track {
        std::string path;
        Property property;
        std::vector<float> times;          // non-decreasing
        std::vector<glm::vec3> vectors;    // position and scale tracks
        std::vector<glm::quat> rotations;  // rotation tracks, unit length
    };

    explicit Clip(std::string name, bool loop = false);

    // Each returns *this so a clip reads as one expression; a refused track is left out.
    Clip& AddPosition(std::string path, std::vector<VectorKey> keys);
    Clip& AddRotation(std::string path, std::vector<RotationKey> keys);
    Clip& AddScale(std::string path, std::vector<VectorKey> keys);

    const std::string& name() const { return name_; }
    bool loop() const { return loop_; }
    // The time of the last key of any track (0 for a clip without tracks).
    float length() const { return length_; }
    const std::vector<Track>& tracks() const { return tracks_; }

    // Playing time to clip time: a looping clip wraps into [0, length), any other clip is held in
    // [0, length].
    float ClipTime(double playTime) const;
    // A track's value at a clip time (position and scale tracks / rotation tracks).
    glm::vec3 SampleVector(const Track& track, float time) const;
    glm::quat SampleRotation(const Track& track, float time) const;

  private:
    bool CheckTimes(const std::string& path, const char* property,
                    const std::vector<float>& times) const;
    void Keep(Track track);

    std::string name_;
    bool loop_;
    float length_ = 0.0f;
    std::vector<Track> tracks_;
};

}  // namespace anim
