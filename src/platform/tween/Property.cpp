// Property: reading, writing and blending each kind of tweened property.
#include "platform/tween/Property.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"

namespace tween {

namespace {

// Binds a tween to one live target and moves values between that target and a vec4. Each factory
// stores a kind with the matching pointer, and Read and Write switch on that kind to choose the
// pointer, so the two must always agree. A playing tween calls Read once for its start value, then
// WriteEased each frame, which runs the ease, Blend and Write in turn. Rotations take their own
// path through Slerp, while the other kinds blend component by component.
glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// glm's four-float constructor takes w first while the vec4 keeps it last, so the identity (0, 0,
// 0, 1) becomes quat(1, 0, 0, 0).
glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

// Spherical interpolation along the shorter arc. Unlike scene::Nlerp it keeps an even angular
// speed and does not clamp e, so an overshooting ease overshoots the turn too.
glm::quat Slerp(const glm::quat& a, glm::quat b, float e) {
    float cosine = glm::dot(a, b);
    // A quaternion and its negative are the same rotation, and a negative dot means the two lie
    // more than a quarter circle apart. With a cosine of -0.5, the flip gives 0.5, so the turn is
    // 120 degrees instead of 240.
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    // Nearly the same rotation: the sine below would vanish, and a straight blend is exact enough.
    if (cosine > 0.9995f) return glm::normalize(a + (b - a) * e);
    // The cosine is at most 0.9995 here, so the sine is at least about 0.03 and the divisions
    // below stay well-behaved.
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    // At 60 degrees and e = 0.5 both weights are 0.577. At e = 1.1 they are about -0.12 and 1.05,
    // which carries the turn past b.
    return glm::normalize(a * (std::sin((1.0f - e) * angle) / sine) +
                          b * (std::sin(e * angle) / sine));
}

}  // namespace

// Sets both the object and the behaviour, so the tween can be found when either one is destroyed.
Property Property::GroupAlpha(ui::Group& group) {
    Property p(Kind::GroupAlpha, &group.object(), &group);
    p.group_ = &group;
    return p;
}

Property Property::GraphicColor(ui::Graphic& graphic) {
    Property p(Kind::GraphicColor, &graphic.object(), &graphic);
    p.graphic_ = &graphic;
    return p;
}

Property Property::MaterialColor(render::MaterialRef material) {
    // The default property has Kind::None, so Read and Write never touch the null reference.
    if (!material) return {};
    Property p(Kind::MaterialColor, nullptr, nullptr);
    p.material_ = std::move(material);
    return p;
}

// A transform is tracked through its object alone, so behaviour() stays null.
Property Property::LocalPosition(scene::Transform& transform) {
    Property p(Kind::LocalPosition, &transform.object(), nullptr);
    p.transform_ = &transform;
    return p;
}

Property Property::LocalX(scene::Transform& transform) {
    Property p(Kind::LocalX, &transform.object(), nullptr);
    p.transform_ = &transform;
    return p;
}

Property Property::LocalScale(scene::Transform& transform) {
    Property p(Kind::LocalScale, &transform.object(), nullptr);
    p.transform_ = &transform;
    return p;
}

Property Property::LocalRotation(scene::Transform& transform) {
    Property p(Kind::LocalRotation, &transform.object(), nullptr);
    p.transform_ = &transform;
    return p;
}

Property Property::FieldOfView(render::Camera& camera) {
    Property p(Kind::FieldOfView, &camera.object(), &camera);
    p.camera_ = &camera;
    return p;
}

// Unused components are returned as 0, matching the end values built in Tween.cpp, so blending
// leaves them at 0.
glm::vec4 Property::Read() const {
    switch (kind_) {
        case Kind::None:
            break;
        case Kind::GroupAlpha:
            return glm::vec4(group_->alpha, 0, 0, 0);
        case Kind::GraphicColor:
            return graphic_->color;
        case Kind::MaterialColor:
            return material_->color;
        case Kind::LocalPosition:
            return glm::vec4(transform_->localPosition, 0);
        case Kind::LocalX:
            return glm::vec4(transform_->localPosition.x, 0, 0, 0);
        case Kind::LocalScale:
            return glm::vec4(transform_->localScale, 0);
        case Kind::LocalRotation:
            return FromQuat(transform_->localRotation);
        case Kind::FieldOfView:
            return glm::vec4(camera_->fieldOfView, 0, 0, 0);
    }
    return glm::vec4(0);
}

void Property::Write(const glm::vec4& value) const {
    switch (kind_) {
        case Kind::None:
            break;
        case Kind::GroupAlpha:
            // A fade from 0 to 1 at e = 1.1 blends to 1.1 and is stored as 1. The other kinds are
            // written unclamped.
            group_->alpha = std::clamp(value.x, 0.0f, 1.0f);
            break;
        case Kind::GraphicColor:
            graphic_->color = value;
            break;
        case Kind::MaterialColor:
            material_->color = value;
            break;
        case Kind::LocalPosition:
            transform_->localPosition = glm::vec3(value);
            break;
        case Kind::LocalX:
            // Leaves y and z alone, so another tween can move them at the same time.
            transform_->localPosition.x = value.x;
            break;
        case Kind::LocalScale:
            transform_->localScale = glm::vec3(value);
            break;
        case Kind::LocalRotation:
            // Written without normalizing, so the value must already be a unit quaternion. Slerp
            // returns one, and LocalRotate normalizes its end value.
            transform_->localRotation = ToQuat(value);
            break;
        case Kind::FieldOfView:
            camera_->fieldOfView = value.x;
            break;
    }
}

glm::vec4 Property::Blend(const glm::vec4& from, const glm::vec4& to, float e) const {
    if (kind_ == Kind::LocalRotation) return FromQuat(Slerp(ToQuat(from), ToQuat(to), e));
    // Going from 2 to 4 at e = 1.1 gives 4.2.
    return from + (to - from) * e;
}

// Blend and Write are inlined here, so a tween's frame costs one call.
void Property::WriteEased(const glm::vec4& from, const glm::vec4& to, Ease ease, float t) const {
    Write(Blend(from, to, Evaluate(ease, t)));
}

}  // namespace tween
