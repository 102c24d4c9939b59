// Transform: local and world placement, computed along the parent chain.
#include "platform/scene/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/scene/ParentFrame.h"
#include "platform/scene/SceneObject.h"

namespace scene {

namespace {
// angleAxis, but a turn of exactly +0 is the identity it would give, without its sine and cosine
// (a spin about one axis, every frame, turns about the other two by nothing).
glm::quat Turn(float radians, const glm::vec3& axis) {
    // -0 compares equal to 0, so the sign test sends it on to angleAxis, whose sine keeps the
    // minus sign in the result; only +0 takes the shortcut, and the quaternion comes out the same
    // either way.
    if (radians == 0.0f && !std::signbit(radians)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(radians, axis);
}
}  // namespace

// The rightmost factor acts on a vector first, which gives the order z, x, y; swapping factors
// changes the meaning of every stored angle. For (0, 90, 0) qx and qz are identities and forward
// (0, 0, 1) turns to (1, 0, 0).
glm::quat Euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = Turn(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = Turn(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = Turn(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
// fmod keeps the sign of its input: 725 gives 5, while -90 stays -90 and becomes 270. A tiny
// negative such as -0.000001 rounds to exactly 360 when 360 is added, so the last test brings it
// to 0 and keeps the range half open.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod can hand back 360 for values a hair below a multiple of it.
    return d >= 360.0f ? 0.0f : d;
}
}  // namespace

glm::vec3 EulerAngles(const glm::quat& q) {
    // Inverse of R = Ry * Rx * Rz: R[2][1] (row 1, col 2 in maths order) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    // asin answers only within -90 to 90, so a steeper pitch reads back as another triple for the
    // same rotation: Euler(100, 0, 0) returns about (80, 180, 180).
    float x = std::asin(sx);
    float y, z;
    // Both atan2 pairs below carry the common factor cos(x), which cancels while it is clearly
    // above zero. Past about 89.74 degrees it is too small to give usable angles.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: all the yaw/roll sits in y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Here only y - z (x at 90) or y + z (x at -90) can be recovered. Euler(90, 50, 20) comes
        // back as about (90, 30, 0): the same rotation, in different angles.
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation, so flipping b when the dot product is negative picks the
    // shorter way round. It also keeps the sum of two unit quaternions below away from zero
    // length.
    const glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(a * (1.0f - t) + bb * t);
}

// Points into the parent's own SceneObject, so the result is valid only as long as that object
// lives; nullptr means a root.
Transform* Transform::parent() const {
    return object_->parent_ ? &object_->parent_->transform_ : nullptr;
}

// Builds T * R * S: a point is scaled first, then rotated, then moved.
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

// Recurses up to the root, so each call costs one matrix product per ancestor.
glm::mat4 Transform::localToWorldMatrix() const {
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

// Needs a non-zero scale on every axis along the chain, since a flattened matrix has no inverse.
// InverseTransformPoint and SetPosition under a parent depend on this too.
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = parent();
    // Solves world = parent * local for local. Normalising stops rounding errors from building up
    // over repeated turns.
    localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

// Multiplies axis by axis: a local (3, 1, 1) under a parent of (2, 1, 1) gives (6, 1, 1).
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
    // SetPosition(position() + ...), with the parent's matrix worked out once for both ways.
    const Transform* p = parent();
    // Without a parent, local and world space are the same, so no matrix is needed.
    if (!p) {
        localPosition += space == Space::Self ? localRotation * delta : delta;
        return;
    }
    const glm::mat4 toWorld = p->localToWorldMatrix();
    TranslateIn(delta, space, toWorld, glm::inverse(toWorld), p->rotation());
}

void Transform::Translate(const glm::vec3& delta, Space space, ParentFrame& parentFrame) {
    // A root has no parent values to look up, so the frame is not consulted.
    if (!parent()) {
        Translate(delta, space);
        return;
    }
    const ParentFrame::Values& v = parentFrame.Of(*this);
    TranslateIn(delta, space, v.toWorld, v.toLocal, v.rotation);
}

void Transform::TranslateIn(const glm::vec3& delta, Space space, const glm::mat4& parentToWorld,
                            const glm::mat4& parentToLocal, const glm::quat& parentRotation) {
    // Only rotations are applied to delta, so a Self step has its length in world units whatever
    // the scales. Under an unrotated parent scaled by 2, a step of (0, 0, 1) moves one world unit
    // and adds 0.5 to localPosition.z. parentToLocal must be the inverse of parentToWorld, or the
    // object would jump even for a zero delta.
    const glm::vec3 world = glm::vec3(parentToWorld * glm::vec4(localPosition, 1.0f)) +
                            (space == Space::Self ? parentRotation * localRotation * delta : delta);
    localPosition = glm::vec3(parentToLocal * glm::vec4(world, 1.0f));
}

void Transform::Rotate(const glm::vec3& degrees, Space space) {
    Rotate(Euler(degrees), space);
}

void Transform::Rotate(const glm::quat& q, Space space) {
    // Multiplying on the right turns about the object's own axes, on the left about the world's;
    // the latter has to go through the world rotation and back.
    if (space == Space::Self)
        localRotation = glm::normalize(localRotation * q);
    else
        SetRotation(q * rotation());
}

// The axis is in world space and must not have zero length, as it is normalised. Turning 90
// degrees about +y round the origin takes (1, 0, 0) to (0, 0, -1), and the object's facing turns
// by the same amount.
void Transform::RotateAround(const glm::vec3& worldPoint, const glm::vec3& axis, float degrees) {
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    SetPosition(worldPoint + q * (position() - worldPoint));
    SetRotation(q * rotation());
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    const glm::vec3 dir = worldTarget - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation is left
    // alone.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);  // looking straight up
    // Reached when worldUp and the view direction both lie along z, so both cross products vanish;
    // x is then square to the view.
    if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are where x, y and z end up, so forward() then returns f. The cross order above
    // keeps the basis right-handed, which quat_cast needs.
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Uses rotation only, so position and scale have no effect and the length is kept.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    SceneObject& me = *object_;
    SceneObject* np = newParent ? &newParent->object() : nullptr;
    // Already there: child order and local values stay untouched. The walk below starts at np
    // itself, so an object cannot become its own parent either.
    if (np == me.parent_) return;
    // Refuse cycles: a parent cannot become its own descendant's child.
    for (SceneObject* a = np; a; a = a->parent_)
        if (a == &me) return;

    // These read through parent_, so they must be taken before the links change.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();

    // Both sides of the link change together. The object goes to the end of the new parent's list,
    // which sets its GetChild index.
    if (me.parent_) std::erase(me.parent_->children_, &me);
    me.parent_ = np;
    if (np) np->children_.push_back(&me);

    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = np ? newParent->lossyScale() : glm::vec3(1.0f);
        // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3. Where the
        // parent's axis is 0, the world value is stored instead of dividing by zero.
        localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                               ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Runs with or without keepWorld, since the new ancestors decide whether the object is active;
    // the root counts as active.
    me.RefreshActive(np ? np->activeInHierarchy_ : true);
}

// With duplicate names the first in child order wins, and children marked destroyed are skipped.
Transform* Transform::Find(const std::string& childName) const {
    for (SceneObject* c : object_->children_)
        if (!c->destroyed_ && c->name == childName) return &c->transform_;
    return nullptr;
}

// Counts the whole list, including children marked destroyed that are still in it, so it matches
// the indices of GetChild.
int Transform::childCount() const {
    return static_cast<int>(object_->children_.size());
}

// at() throws std::out_of_range for a bad index; a negative one converts to a huge unsigned value
// and throws too.
Transform& Transform::GetChild(int index) const {
    return object_->children_.at(index)->transform_;
}

}  // namespace scene
