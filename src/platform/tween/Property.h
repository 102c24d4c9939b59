// Property: the one property of one target that a tween moves, read and written as a vec4.
//
// Values travel as a vec4: a float sits in x, a vec3 in xyz, a colour in xyzw and a rotation as
// its quaternion's (x, y, z, w). A property remembers the scene object its target lives on (the
// transform's object, or the object of the group, graphic or camera behaviour), so the manager
// can drop the tween when that object is destroyed. A material belongs to no object; the property
// holds a reference to it, so it lives at least as long as the tween.
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/tween/Ease.h"

namespace scene {
class SceneObject;
class Behaviour;
class Transform;
}  // namespace scene
namespace ui {
class Group;
class Graphic;
}  // namespace ui
namespace render {
class Camera;
}

namespace tween {

class Property {
  public:
    enum class Kind : uint8_t {
        None,  // moves nothing (a tween made from bad input)
        GroupAlpha,
        GraphicColor,
        MaterialColor,
        LocalPosition,
        LocalX,
        LocalScale,
        LocalRotation,
        FieldOfView,
    };

    Property() = default;
    // Behaviour targets must be attached to an object (made by AddBehaviour).
    static Property GroupAlpha(ui::Group& group);
    static Property GraphicColor(ui::Graphic& graphic);
    // A null material gives a property that moves nothing.
    static Property MaterialColor(render::MaterialRef material);
    static Property LocalPosition(scene::Transform& transform);
    static Property LocalX(scene::Transform& transform);
    static Property LocalScale(scene::Transform& transform);
    static Property LocalRotation(scene::Transform& transform);
    static Property FieldOfView(render::Camera& camera);

    Kind kind() const { return kind_; }
    glm::vec4 Read() const;
    // A group's alpha is kept within 0..1, as the group promises, even under an overshooting ease.
    void Write(const glm::vec4& value) const;
    // The value at eased progress e from `from` to `to`. e may leave [0, 1] (the Back eases).
    // Rotations turn along the shorter arc at an even angular speed.
    glm::vec4 Blend(const glm::vec4& from, const glm::vec4& to, float e) const;
    // Write(Blend(from, to, Evaluate(ease, t))) in one call: what a playing tween does each frame.
    void WriteEased(const glm::vec4& from, const glm::vec4& to, Ease ease, float t) const;

    // The scene object the target lives on; nullptr for materials.
    const scene::SceneObject* object() const { return object_; }
    // The target when it is a behaviour (group, graphic, camera), else nullptr.
    const scene::Behaviour* behaviour() const { return behaviour_; }

  private:
    Property(Kind kind, const scene::SceneObject* object, const scene::Behaviour* behaviour)
        : kind_(kind), object_(object), behaviour_(behaviour) {}

    Kind kind_ = Kind::None;
    // Which member is set follows kind_.
    union {
        ui::Group* group_ = nullptr;
        ui::Graphic* graphic_;
        scene::Transform* transform_;
        render::Camera* camera_;
    };
    render::MaterialRef material_;
    const scene::SceneObject* object_ = nullptr;
    const scene::Behaviour* behaviour_ = nullptr;
};

}  // namespace tween
