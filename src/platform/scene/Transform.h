// Transform: where a scene object is, relative to its parent, and the maths of moving it.
//
// Conventions: +x right, +y up, +z forward. Rotations are unit quaternions; Euler angles are in
// degrees and apply z first, then x, then y (roll, pitch, yaw), and read back in [0, 360).
// The local fields may be written directly; world values are computed from the parent chain on
// every call, so they are always current.
#pragma once

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace scene {

class SceneObject;
class ParentFrame;

enum class Space { Self, World };

// Euler angles (degrees, z then x then y) to a rotation, and back (each angle in [0, 360)).
glm::quat Euler(const glm::vec3& degrees);
glm::vec3 EulerAngles(const glm::quat& rotation);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);

class Transform {
  public:
    explicit Transform(SceneObject& object) : object_(&object) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    SceneObject& object() const { return *object_; }
    Transform* parent() const;

    glm::vec3 localEulerAngles() const { return EulerAngles(localRotation); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = Euler(degrees); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const { return EulerAngles(rotation()); }
    // The world scale, ignoring any shear a rotated parent with a non-uniform scale introduces.
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Moves by a vector given in this object's own axes (Self) or the world's.
    void Translate(const glm::vec3& delta, Space space = Space::Self);
    // The same, with the parent's matrices and rotation as the frame keeps them (see
    // ParentFrame.h): for an object that moves every frame on parents that do not.
    void Translate(const glm::vec3& delta, Space space, ParentFrame& parentFrame);
    // Rotates by Euler angles (degrees) about this object's own axes (Self) or the world's.
    void Rotate(const glm::vec3& degrees, Space space = Space::Self);
    // The same by a rotation already made (Euler(degrees), as an EulerTurn keeps it).
    void Rotate(const glm::quat& turn, Space space = Space::Self);
    void RotateAround(const glm::vec3& worldPoint, const glm::vec3& axis, float degrees);
    // Turns so that forward points at the target and up is as close to worldUp as it can be.
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    // Re-parents the object (nullptr: to the scene root). With keepWorld the world position,
    // rotation and scale stay as they are; otherwise the local values are kept.
    void SetParent(Transform* parent, bool keepWorld = true);

    // Direct child with that name (active or not), or nullptr.
    Transform* Find(const std::string& childName) const;
    int childCount() const;
    Transform& GetChild(int index) const;

  private:
    // Translate once the parent's values are known.
    void TranslateIn(const glm::vec3& delta, Space space, const glm::mat4& parentToWorld,
                     const glm::mat4& parentToLocal, const glm::quat& parentRotation);

    SceneObject* object_;
};

}  // namespace scene
