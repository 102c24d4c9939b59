// BendScript: the bend's drift, its shader globals and the camera's widened culling.
#include "effects/BendScript.h"

#include "effects/MotionComfort.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace {

// Bends the world through shader globals and widens one camera's culling to match. Update moves
// the two bend amounts through Drift and then publishes them. Around each draw of the camera,
// OnPreCull puts in the widened projection and OnPreRender takes it out again, so the wide matrix
// serves culling and not the picture. ClearBend zeroes the bend globals at the end of the object's
// life.
constexpr float kDegToRad = 0.017453292f;
// Where a culling field of view of 180 or more is held: a perspective needs less than 180.
constexpr float kWidestFieldOfView = 179.0f;

// A NaN in any of the four values fails its comparison, so it counts as unusable here.
bool UsablePerspective(float fieldOfView, float aspect, float nearClip, float farClip) {
    return fieldOfView > 0.0f && fieldOfView < 180.0f && aspect > 0.0f && nearClip > 0.0f &&
           farClip > nearClip;
}

// One step of one amount: up while strictly below +limit, down while strictly above -limit.
void StepUp(float& amount) {
    // From 0 the limit is about 300 steps away, some 5 seconds at 60 frames a second.
    if (amount < BendScript::bendLimit) amount += BendScript::bendIncrease;
}
void StepDown(float& amount) {
    if (amount > -BendScript::bendLimit) amount -= BendScript::bendIncrease;
}

}  // namespace

float BendScript::Horizon() const {
    return bendPoint ? bendPoint->transform().position().z + horizonOffset : 0.0f;
}

glm::mat4 BendScript::CullingProjection(float fieldOfView, float aspect, float nearClip,
                                        float farClip, float extraCullHeight, bool& held) {
    // A field of view of 60 with extraCullHeight 0.5 asks for 90 degrees.
    const float wanted = fieldOfView * (extraCullHeight + 1.0f);
    float widened = wanted;
    // An extraCullHeight of -1 or less lands here and keeps the camera's own field of view. On the
    // wide side, 100 degrees doubled to 200 becomes 179, while a camera already at 179.5 keeps
    // 179.5, so holding never narrows it.
    if (std::isnan(wanted) || !(wanted > 0.0f))
        widened = fieldOfView;
    else if (!(wanted < 180.0f))
        widened = std::max(kWidestFieldOfView, fieldOfView);
    // An untouched value is an exact copy, so equality is enough; a NaN equals nothing and
    // therefore counts as held.
    held = !(widened == wanted);
    // The ratio first: with no extra height it is exactly 1 and the aspect stays as it is.
    const float ratio =
        std::tan(fieldOfView * kDegToRad * 0.5f) / std::tan(widened * kDegToRad * 0.5f);
    // Horizontal extent goes with aspect times the tangent of half the angle. Going from 60 to 90
    // degrees gives a ratio of 0.577, so an aspect of 1.778 becomes about 1.026.
    return glm::perspectiveRH_NO(glm::radians(widened), aspect * ratio, nearClip, farClip);
}

void BendScript::Start() {
    if (!_camera) _camera = object().GetBehaviour<render::Camera>();
}

void BendScript::Update() {
    if (!EventManager::TunnelFlexStop) {
        time += engine().clock.deltaTime();
        if (time > 1.0f) {
            turnType = engine().random.Range(0, 5);
            // Set to 0 and not reduced by 1, so the overshoot is dropped: with 0.3 s frames a draw
            // comes every 1.2 s.
            time = 0.0f;
        }
        Drift();
    }
    // The drift has already run by here, so the amounts keep moving without a bend point.
    if (!bendPoint) return;
    render::ShaderGlobals& globals = engine().shaderGlobals;
    globals.SetGlobalFloat("_HORIZON", Horizon());
    globals.SetGlobalFloat("_SPREAD", spread);
    // Reduced motion shows the world unbent; the drift itself goes on as it would.
    globals.SetGlobalFloat("_BEND_Y", bendAmount_Y / 10.0f * MotionComfort::Bend());
    globals.SetGlobalFloat("_BEND_X", bendAmount_X / 10.0f * MotionComfort::Bend());
}

void BendScript::Drift() {
    // Both amounts move in the same frame, so the bend drifts diagonally until one reaches its
    // limit and the other goes on alone.
    switch (turnType) {
        case 1:
            StepUp(bendAmount_X);
            StepUp(bendAmount_Y);
            break;
        case 2:
            StepDown(bendAmount_X);
            StepUp(bendAmount_Y);
            break;
        case 3:
            StepUp(bendAmount_X);
            StepDown(bendAmount_Y);
            break;
        case 4:
            StepDown(bendAmount_X);
            StepDown(bendAmount_Y);
            break;
        default:
            break;
    }
}

void BendScript::OnPreCull() {
    if (!_camera) return;
    render::Camera& camera = *_camera;
    render::ShaderGlobals& globals = engine().shaderGlobals;
    // Written before the perspective test, so the shaders get the matrices even when the widening
    // is skipped.
    globals.SetGlobalMatrix("_Camera2World", camera.cameraToWorldMatrix());
    globals.SetGlobalMatrix("_World2Camera", camera.worldToCameraMatrix());
    const float fieldOfView = camera.fieldOfView;
    if (!UsablePerspective(fieldOfView, camera.aspect, camera.nearClipPlane, camera.farClipPlane)) {
        // The camera's automatic projection already says what is wrong and stands in for it.
        camera.ResetProjectionMatrix();
        return;
    }
    bool held = false;
    // Built from the camera's field of view and not from its current matrix, so the widening does
    // not compound from frame to frame.
    camera.SetProjectionMatrix(CullingProjection(fieldOfView, camera.aspect, camera.nearClipPlane,
                                                 camera.farClipPlane, extraCullHeight, held));
    if (held && !reportedHeld_) {
        const float wanted = fieldOfView * (extraCullHeight + 1.0f);
        logging::Error(
            "BendScript on '" + object().name + "': extraCullHeight " +
            std::to_string(extraCullHeight) + " turns the field of view " +
            std::to_string(fieldOfView) + " into " + std::to_string(wanted) +
            " degrees; culling with " +
            (wanted > 0.0f ? std::string("179 degrees") : "the camera's own field of view") +
            " instead");
    }
    // Following held logs one error per unbroken stretch of held culls, and logs again if the
    // value recovers and is then held anew.
    reportedHeld_ = held;
}

void BendScript::OnPreRender() {
    if (_camera) _camera->ResetProjectionMatrix();
}

void BendScript::ClearBend() {
    // The engine is fetched through the scene and tested for null, because this runs while things
    // are being torn down. Running at quit and again on destruction just writes the same zeros.
    platform::Engine* e = object().scene().engine();
    if (!e) return;
    e->shaderGlobals.SetGlobalFloat("_BEND_Y", 0.0f);
    e->shaderGlobals.SetGlobalFloat("_BEND_X", 0.0f);
    e->shaderGlobals.SetGlobalFloat("_SPREAD", 0.0f);
    e->shaderGlobals.SetGlobalFloat("_HORIZON", 0.0f);
}

void BendScript::OnDestroy() {
    ClearBend();
}

void BendScript::OnApplicationQuit() {
    ClearBend();
}

void BendScript::ReferencesOf(scene::References& refs) {
    refs(bendPoint);
    refs(_camera);
}
