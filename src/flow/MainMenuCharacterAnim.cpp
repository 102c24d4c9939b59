// MainMenuCharacterAnim: the show loop of the main menu's character.
#include "flow/MainMenuCharacterAnim.h"

#include "platform/Engine.h"
#include "platform/anim/StateMachine.h"
#include "platform/log/Log.h"

namespace {

// Counts a loop for as long as its routine frame lives (a stopped routine's frame is freed).
struct LoopCount {
    explicit LoopCount(int& n) : count(n) { ++count; }
    ~LoopCount() { --count; }
    LoopCount(const LoopCount&) = delete;
    LoopCount& operator=(const LoopCount&) = delete;
    int& count;
};

}  // namespace

anim::StateMachine* MainMenuCharacterAnim::Machine() const {
    return object().GetBehaviour<anim::StateMachine>();
}

void MainMenuCharacterAnim::ReferencesOf(scene::References& refs) {
    refs(Bomb);
    refs(Smoke);
    refs(Bip001);
    refs(Object001);
}

routine::Routine MainMenuCharacterAnim::Animate() {
    LoopCount counted(loopsRunning_);
    anim::StateMachine* m = Machine();
    if (!m) {
        logging::Warning("MainMenuCharacterAnim on '" + object().name +
                         "': no StateMachine on the same object, no show");
        co_return;
    }
    // Each pass lasts 8 s; the next one follows at once.
    for (;;) {
        m->SetBool("walk", false);
        co_await routine::Seconds{1.0f};
        m->SetBool("walk", true);
        m->SetFloat("walk_speed", 1.2f);
        co_await routine::Seconds{2.0f};
        m->SetFloat("walk_speed", 1.9f);
        co_await routine::Seconds{2.0f};
        m->SetBool("walk", false);
        m->SetTrigger("damage");
        co_await routine::Seconds{1.0f};
        m->SetBool("walk", false);
        m->SetTrigger("attack01");
        co_await routine::Seconds{2.0f};
    }
}

void MainMenuCharacterAnim::StartLoop() {
    if (loop_ && engine().routines.IsRunning(loop_)) return;
    loop_ = StartRoutine(Animate());
}

void MainMenuCharacterAnim::Start() {
    StartLoop();
}

void MainMenuCharacterAnim::OnEnable() {
    if (anim::StateMachine* m = Machine()) m->SetEnabled(true);
    // The props a hide switched off come back with the show, every time it starts.
    if (Bomb) Bomb->SetActive(true);
    if (Smoke) Smoke->SetActive(true);
    StartLoop();
}

void MainMenuCharacterAnim::OnDisable() {
    StopAllRoutines();
    loop_ = {};
    if (anim::StateMachine* m = Machine()) m->SetEnabled(false);
    if (Bomb) Bomb->SetActive(false);
    if (Smoke) Smoke->SetActive(false);
    if (Bip001) Bip001->SetActive(true);
    if (Object001) Object001->SetActive(true);
}
