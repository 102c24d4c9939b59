// PlayerController: keys and touches to a target roll; forward motion and roll at the physics step.
#include "player/PlayerController.h"

#include "audio/AudioManager.h"
#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/ui/Image.h"
#include "player/CameraShake.h"
#include "player/ScoreManager.h"

// Looks up the collaborators once and registers this controller with the event manager. The score
// manager has to be found before it is handed on. Lookups that find nothing are tolerated here,
// and the physics step tests player and mainCameraShake before using them.
void PlayerController::Awake() {
    scene::Scene& scene = object().scene();
    scoreManager = scene.FindObjectOfType<ScoreManager>();
    mainCameraShake = scene.FindObjectOfType<CameraShake>();
    eventManager = scene.FindObjectOfType<EventManager>();
    if (eventManager) {
        eventManager->playerController = this;
        eventManager->scoreManager = scoreManager;
    }
    player = object().GetBehaviour<physics::Body>();
}

void PlayerController::ResetModelTilt() {
    if (Character* c = CharacterManager::activeCharacter) c->AnimateFixRotation();
}

// Starts a tween from the image's present colour to the same red, green and blue with the given
// alpha. A null image is skipped, so the touch images are optional.
void PlayerController::FadeImage(ui::Image* image, float alpha, float duration) {
    if (!image) return;
    glm::vec4 c = image->color;
    c.w = alpha;
    engine().tweens.Play(tween::Color(*image, c, duration));
}

void PlayerController::Update() {
    // Paused: keys and taps on the pause screen (or the settings over it) are not turns, which
    // the roll would otherwise catch up on when the run resumes.
    if (engine().clock.timeScale == 0.0f) return;
    // Only new turns are refused here. wantedRotation keeps its value, so the physics step still
    // finishes a roll asked for earlier.
    if (!acceptInput) {
        ResetModelTilt();
        return;
    }
    const input::Input& in = engine().input;
    // The frame time makes a held turn independent of the frame rate: with rotationSpeed 5 and a
    // frame of 0.02 s, the step is 5 * 0.02 * 10 = 1, or 50 per second.
    const float step = rotationSpeed * engine().clock.deltaTime() * 10.0f;
    Character* character = CharacterManager::activeCharacter;

    if (!in.isMobilePlatform) {
        if (rotationType == RotationType::FixedAngle) {
            // Fixed turns are taken on the key's release, so holding a key adds one fixedAngle and
            // does not repeat.
            if (in.GetActionUp("right")) {
                wantedRotation.z += fixedAngle;
                AudioManager::moved = true;
            }
            if (in.GetActionUp("left")) {
                wantedRotation.z -= fixedAngle;
                AudioManager::moved = true;
            }
        } else {
            // The two keys are tested separately, so holding both adds and subtracts the same step
            // and leaves the wanted roll unchanged.
            if (in.GetAction("right")) {
                wantedRotation.z += step;
                FadeImage(rightTouchImage, 1.0f, 0.1f);
                if (character) character->AnimateRightSlope();
            } else {
                FadeImage(rightTouchImage, 0.0f, 0.1f);
            }
            if (in.GetAction("left")) {
                wantedRotation.z -= step;
                FadeImage(leftTouchImage, 1.0f, 0.1f);
                if (character) character->AnimateLeftSlope();
            } else {
                FadeImage(leftTouchImage, 0.0f, 0.1f);
            }
        }
        // This runs in both rotation types, and only while neither key is held, so it does not
        // undo a slope animation requested above in the same frame.
        if (!in.GetAction("left") && !in.GetAction("right")) ResetModelTilt();
        return;
    }

    // The screen is split in the middle: at a width of 1080, x above 540 turns right and x below
    // it turns left. A touch at exactly 540 does neither.
    const int half = in.screenWidth / 2;
    for (const input::Touch& touch : in.touches()) {
        const float x = touch.position.x;
        if (rotationType == RotationType::FixedAngle) {
            // Acting only in the Began phase gives one turn per touch, however long the finger
            // stays down.
            if (touch.phase == input::TouchPhase::Began && x > half) wantedRotation.z += fixedAngle;
            if (touch.phase == input::TouchPhase::Began && x < half) wantedRotation.z -= fixedAngle;
            continue;
        }
        // A finished touch adds no roll in its last frame, and a duration of 0 is used for hiding
        // both images instead of the 0.1 fade. Touches later in the list are still handled and may
        // light an image again.
        if (touch.phase == input::TouchPhase::Ended ||
            touch.phase == input::TouchPhase::Cancelled) {
            ResetModelTilt();
            FadeImage(leftTouchImage, 0.0f, 0.0f);
            FadeImage(rightTouchImage, 0.0f, 0.0f);
            continue;
        }
        if (x > half) {
            wantedRotation.z += step;
            FadeImage(rightTouchImage, 1.0f, 0.1f);
            if (character) character->AnimateRightSlope();
        } else {
            FadeImage(rightTouchImage, 0.0f, 0.1f);
        }
        if (x < half) {
            wantedRotation.z -= step;
            FadeImage(leftTouchImage, 1.0f, 0.1f);
            if (character) character->AnimateLeftSlope();
        } else {
            FadeImage(leftTouchImage, 0.0f, 0.1f);
        }
    }
    if (in.touchCount() == 0) {
        ResetModelTilt();
        FadeImage(leftTouchImage, 0.0f, 0.0f);
        FadeImage(rightTouchImage, 0.0f, 0.0f);
    }
}

// TunnelFlexStop halts both the advance and the roll, but Update still gathers turns into
// wantedRotation meanwhile, and the roll heads for the total once the stop ends. Scaling by dt
// makes speed a distance per second along the body's forward direction.
void PlayerController::FixedUpdate() {
    const float dt = clocks::Clock::fixedDeltaTime;
    if (!EventManager::TunnelFlexStop && player) {
        player->MovePosition(player->position() + player->transform().forward() * dt * speed);
        player->MoveRotation(RollTowards(player->rotation(), wantedRotation, rotationSpeed));
    }
    // Tested outside the stop above, so a requested shake starts even while the player is held.
    if (mainCameraShake && mainCameraShake->shake)
        mainCameraShake->StartRoutine(mainCameraShake->Shake(0.3f, 0.1f));
}

// Each step covers a fixed fraction of what is left, so the roll starts fast and eases in. At a
// fraction of 0.1, a remaining 90 degrees shrinks to about 81, then about 73. A larger
// rotationSpeed therefore closes the gap faster, besides enlarging the step in Update.
glm::quat PlayerController::RollTowards(const glm::quat& rotation, const glm::vec3& wanted,
                                        float rotationSpeed) {
    return scene::Nlerp(rotation, scene::Euler(wanted),
                        clocks::Clock::fixedDeltaTime * rotationSpeed);
}

void PlayerController::ReferencesOf(scene::References& refs) {
    refs(scoreManager);
    refs(eventManager);
    refs(mainCameraShake);
    refs(player);
    refs(leftTouchImage);
    refs(rightTouchImage);
}
