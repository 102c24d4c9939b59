// GameScene: the scene's objects, names, layout and numbers, wired for the game's behaviours.
#include "content/GameScene.h"

#include <algorithm>
#include <functional>
#include <string>

#include "audio/AudioManager.h"
#include "content/Bursts.h"
#include "content/Characters.h"
#include "content/Decorations.h"
#include "content/Links.h"
#include "content/Meshes.h"
#include "content/Pulse.h"
#include "content/SettingsScreen.h"
#include "content/Sounds.h"
#include "content/UiKit.h"
#include "effects/AnimateTunnelManager.h"
#include "effects/Colour.h"
#include "effects/FlashLimiter.h"
#include "effects/MotionComfort.h"
#include "flow/BackKey.h"
#include "flow/BestLabel.h"
#include "flow/CharacterManager.h"
#include "flow/ContinueOffer.h"
#include "flow/CrazyModeEnabledTextEffect.h"
#include "flow/EventManager.h"
#include "flow/FirstRunHint.h"
#include "flow/LevelButton.h"
#include "flow/PauseControl.h"
#include "flow/SettingsMenu.h"
#include "flow/SwitchHandler.h"
#include "flow/UIColorAnimation.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"
#include "player/CameraShake.h"
#include "player/ScoreManager.h"
#include "player/ThreatDetectionController.h"
#include "player/ThreatNearDetection.h"
#include "services/GdprScript.h"
#include "services/IAReviewManager.h"
#include "services/NotificationManager.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace content {

void ResetGameState() {
    TunnelManager::ResetClassState();
    TunnelSegment::ResetClassState();
    ScoreManager::ResetClassState();
    EventManager::ResetClassState();
    AudioManager::ResetClassState();
    CharacterManager::ResetClassState();
    ThreatDetectionController::ResetClassState();
    AnimateTunnelManager::ResetClassState();
    MotionComfort::ResetClassState();
    SwitchHandler::ResetClassState();
}

namespace {

// Crazy mode's colours on the menu: the glowing images and the title.
const glm::vec4 kCrazyPink{1.0f, 0.25f, 0.85f, 1.0f};
const glm::vec4 kCrazyCyan{0.2f, 0.95f, 1.0f, 1.0f};
const glm::vec4 kCrazyYellow{1.0f, 0.9f, 0.2f, 1.0f};
// Behind the menus that cover the main menu: opaque.
const glm::vec4 kMenuBackdrop{0.04f, 0.05f, 0.1f, 1.0f};

// The shared assets every template draws on.
struct Assets {
    render::MeshRef wall = BoxMesh("Wall", {1.0f, 0.1f, 1.0f});
    render::MeshRef box = BoxMesh("Threat Box");
    render::MeshRef sphere = SphereMesh("Threat Sphere");
    // The threats' two looks in each mode (the run's threat colour is cycled later).
    std::vector<render::MaterialRef> threatNormal, threatCrazy;
};

render::MaterialRef NewMaterial(const std::string& name, const glm::vec4& colour) {
    auto m = std::make_shared<render::Material>();
    m->name = name;
    m->color = colour;
    return m;
}

// ---------------------------------------------------------------------------------------------
// UI

// A named control's button does one thing of the flow controller.
void Bind(scene::Scene& scene, const char* name, std::function<void()> action) {
    for (const auto& o : scene.objects())
        if (o->name == name)
            if (auto* button = o->GetBehaviour<ui::Button>()) button->AddListener(action);
}

void BindControls(scene::Scene& scene, EventManager& flow) {
    EventManager* f = &flow;
    Bind(scene, "PlayButton", [f] { f->StartGame(false); });
    Bind(scene, "PauseButton", [f] { f->GamePlayPauseUI(true); });
    Bind(scene, "ResumeButton", [f] { f->GamePlayPauseUI(false); });
    Bind(scene, "PauseMainMenuButton", [f] { f->PauseMenuToMainMenu(); });
    Bind(scene, "PauseLevelMenuButton", [f] { f->PauseMenuToLevelMenu(); });
    Bind(scene, "RestartButton", [f] { f->Restart(); });
    Bind(scene, "GameOverMainMenuButton", [f] { f->MainMenu(); });
    Bind(scene, "ContinueButton", [f] { f->UserWatchVideoAndContinue(); });
    Bind(scene, "LevelMenuButton", [f] { f->ShowLevelMenu(); });
    Bind(scene, "LevelMenuBackButton", [f] { f->BackMainMenuFromLevelMenu(); });
    Bind(scene, "CharacterMenuButton", [f] { f->ShowCharactersMenu(); });
    Bind(scene, "CharacterMenuBackButton", [f] { f->BackMainMenuFromCharacterMenu(); });
    if (auto* crazy = scene.FindObjectOfType<SwitchHandler>()) {
        Bind(scene, "CrazySwitch", [crazy] { crazy->OnSwitchBtnClicked(); });
        crazy->onModeChanged = [f] { f->BGMMusic(); };
    }
}

// What the controls do besides their clicks: the pause button is offered only when it can pause,
// CONTINUE is dimmed with its reason while no video can be shown, and Escape presses the way back
// of the screen on top (pause, resume, or a menu's back button).
void AddControlHelpers(scene::Scene& scene, EventManager& flow) {
    const auto button = [&scene](const char* name) {
        scene::SceneObject* o = scene.Find(name);
        return o ? o->GetBehaviour<ui::Button>() : nullptr;
    };
    if (ui::Button* pause = button("PauseButton")) {
        auto& control = pause->object().AddBehaviour<PauseControl>();
        control.button = pause;
        control.graphics = {pause->object().GetBehaviour<ui::Image>()};
    }
    if (ui::Button* play = button("ContinueButton")) {
        scene::SceneObject& o = play->object();
        auto& offer = o.AddBehaviour<ContinueOffer>();
        offer.eventManager = &flow;
        offer.button = play;
        offer.graphics = {o.GetBehaviour<ui::Image>()};
        if (scene::Transform* label = o.transform().Find("ContinueButtonLabel"))
            offer.graphics.push_back(label->object().GetBehaviour<ui::Text>());
        if (scene::Transform* reason = o.transform().Find("ContinueReason"))
            offer.reason = &reason->object();
    }
    auto& back = scene.Create("Back Key").AddBehaviour<BackKey>();
    for (const char* name : {"PauseButton", "ResumeButton", "LevelMenuBackButton",
                             "CharacterMenuBackButton", "SettingsBackButton"})
        if (ui::Button* b = button(name)) back.controls.push_back(b);
    // The player's pause key pauses a run and resumes it.
    auto& pauseKey = scene.Create("Pause Key").AddBehaviour<BackKey>();
    pauseKey.action = "pause";
    for (const char* name : {"PauseButton", "ResumeButton"})
        if (ui::Button* b = button(name)) pauseKey.controls.push_back(b);
}

// The settings act on the flow, the player, the threat colour and materials and the flash; the
// main menu's gear and the pause screen open them.
void WireSettings(scene::Scene& scene, EventManager& flow, const SceneOptions& options,
                  const Assets& assets) {
    auto* menu = scene.FindObjectOfType<SettingsMenu>();
    auto* player = scene.FindObjectOfType<PlayerController>();
    if (auto* hint = scene.FindObjectOfType<FirstRunHint>()) hint->player = player;
    if (!menu) return;
    menu->eventManager = &flow;
    menu->player = player;
    menu->colour = scene.FindObjectOfType<Colour>();
    menu->flashLimiter = scene.FindObjectOfType<FlashLimiter>();
    for (const auto* list : {&assets.threatNormal, &assets.threatCrazy})
        menu->threatMaterials.insert(menu->threatMaterials.end(), list->begin(), list->end());
    menu->steeringOverride = options.steering;
    Bind(scene, "SettingsButton", [menu] { menu->Open(false); });
    Bind(scene, "PauseSettingsButton", [menu] { menu->Open(true); });
}

// The switch between the modes, wired to the menu's objects; the flow controller finds it.
void BuildSwitchHandler(scene::Scene& scene, AnimateTunnelManager& animator) {
    auto& handler = scene.Create("Crazy Switch").AddBehaviour<SwitchHandler>();
    handler.switchBtn = scene.Find("CrazySwitchKnob");
    handler.background = scene.Find("CrazySwitch");
    handler.titleObject = scene.Find("TitleText");
    handler.switchLockArea = scene.Find("CrazyLockArea");
    handler.animateTunnelManager = &animator;
    // Hidden until a run in crazy mode (a find sees only active objects).
    for (const auto& o : scene.objects()) {
        if (o->name == "CrazyTitle") handler.cmTitleObject = o.get();
        if (o->name == "InGameCrazyIcon") handler.inGameCrazyIcon = o.get();
    }
}

// The crazy-mode title in place of the normal one, and the images around the title that glow
// in crazy mode (white in normal mode).
void BuildCrazyTitle(scene::Scene& scene, scene::SceneObject& menu) {
    scene::SceneObject& title =
        UiObject(scene, "CrazyTitle", menu, {0.5f, 1.0f}, {0, -190}, {480, 160});
    auto& name =
        UiText(scene, "CrazyTitleText", title, {0.5f, 0.5f}, {0, 10}, {480, 120}, "OCTAROLL", 80);
    auto& effect = name.object().AddBehaviour<CrazyModeEnabledTextEffect>();
    effect.rhythm = 0.45f;
    effect.delayMultiplier = 1;
    effect.colorPick = kCrazyPink;
    effect.colorPick2 = kCrazyCyan;
    UiText(scene, "CrazyTitleSubText", title, {0.5f, 0.5f}, {0, -55}, {480, 40}, "CRAZY MODE", 30)
        .color = kCrazyYellow;
    title.SetActive(false);

    const struct {
        const char* name;
        glm::vec2 at, size;
        const char* sprite;
        float rhythm;
        int delayMultiplier;
        glm::vec4 colour;
    } glows[] = {
        {"GlowStarLeft", {-215, -190}, {44, 44}, "star", 0.5f, 1, kCrazyPink},
        {"GlowStarRight", {215, -190}, {44, 44}, "star", 0.5f, 2, kCrazyCyan},
        {"GlowBar", {0, -262}, {300, 6}, "", 0.8f, 3, kCrazyYellow},
    };
    for (const auto& g : glows) {
        auto& image =
            UiObject(scene, g.name, menu, {0.5f, 1.0f}, g.at, g.size).AddBehaviour<ui::Image>();
        image.sprite = g.sprite;
        image.raycastTarget = false;
        auto& glow = image.object().AddBehaviour<UIColorAnimation>();
        glow.rhythm = g.rhythm;
        glow.delayMultiplier = g.delayMultiplier;
        glow.colorPick = g.colour;
    }
}

// The two-position switch: a track that takes the press, the knob on it, and the lock over it
// until crazy mode opens.
void BuildCrazySwitch(scene::Scene& scene, scene::SceneObject& menu) {
    UiText(scene, "CrazySwitchLabel", menu, {0.5f, 0.0f}, {0, 188}, {300, 40}, "CRAZY MODE", 28);
    scene::SceneObject& track =
        UiObject(scene, "CrazySwitch", menu, {0.5f, 0.0f}, {0, 144}, {150, 60});
    auto& back = track.AddBehaviour<ui::Image>();
    back.sprite = "switch-track";
    back.color = {48.0f / 255, 48.0f / 255, 48.0f / 255, 212.0f / 255};
    track.AddBehaviour<ui::Button>();
    auto& knob = UiObject(scene, "CrazySwitchKnob", track, {0.5f, 0.5f}, {0, 0}, {56, 56})
                     .AddBehaviour<ui::Image>();
    knob.sprite = "knob";
    knob.raycastTarget = false;
    knob.object().transform().localPosition.x = -36.983f;
    scene::SceneObject& lock =
        UiObject(scene, "CrazyLockArea", track, {0.5f, 0.5f}, {0, 0}, {150, 60});
    auto& shade = lock.AddBehaviour<ui::Image>();
    shade.sprite = "switch-track";
    shade.color = {0.0f, 0.0f, 0.0f, 0.55f};
    shade.raycastTarget = false;
    auto& padlock = UiObject(scene, "CrazyLockIcon", lock, {0.5f, 0.5f}, {0, 0}, {40, 40})
                        .AddBehaviour<ui::Image>();
    padlock.sprite = "lock";
    padlock.raycastTarget = false;
    UiText(scene, "CrazyLockText", lock, {0.5f, 0.5f}, {0, -44}, {300, 26},
           "REACH LEVEL " + std::to_string(TunnelManager::CrazyModeLevel + 1), 18)
        .color = {1.0f, 1.0f, 1.0f, 0.7f};
}

void BuildUi(scene::Scene& scene) {
    scene::SceneObject& canvas = scene.Create("Canvas");
    // The portrait layout stays whole on any screen shape.
    canvas.AddBehaviour<ui::Canvas>().expand = true;

    // During a run: the score at the top, the level bar under it, level and speed in the corners.
    // Hidden until a run starts: the game opens on the main menu.
    scene::SceneObject& inGame = UiGroup(scene, "In Game UI", canvas, 0.0f);
    UiText(scene, "ScoreText", inGame, {0.5f, 1.0f}, {0, -70}, {300, 80}, "0", 64);
    auto& barBack = UiObject(scene, "LevelBarBack", inGame, {0.5f, 1.0f}, {0, -130}, {320, 16})
                        .AddBehaviour<ui::Image>();
    barBack.color = {1, 1, 1, 0.25f};
    barBack.raycastTarget = false;
    auto& bar = UiObject(scene, "LevelBar", inGame, {0.5f, 1.0f}, {0, -130}, {320, 16})
                    .AddBehaviour<ui::Image>();
    bar.fillMethod = ui::FillMethod::Horizontal;
    bar.SetFillAmount(0.0f);
    bar.raycastTarget = false;
    scene::SceneObject& maxLevel =
        UiText(scene, "MaxLevelText", inGame, {0.5f, 1.0f}, {0, -130}, {320, 40}, "MAX LEVEL", 28)
            .object();
    maxLevel.SetActive(false);
    UiText(scene, "LevelText", inGame, {0.0f, 1.0f}, {70, -70}, {120, 50}, "1", 36);
    UiText(scene, "SpeedText", inGame, {1.0f, 1.0f}, {-70, -70}, {120, 50}, "15", 36);
    // What the two numbers are, over each.
    UiText(scene, "LevelCaption", inGame, {0.0f, 1.0f}, {70, -34}, {120, 22}, "LEVEL", 18).color = {
        1.0f, 1.0f, 1.0f, 0.8f};
    UiText(scene, "SpeedCaption", inGame, {1.0f, 1.0f}, {-70, -34}, {120, 22}, "SPEED", 18)
        .color = {1.0f, 1.0f, 1.0f, 0.8f};
    // The best to beat, labelled, under the level bar.
    auto& best =
        UiText(scene, "InGameBestText", inGame, {0.5f, 1.0f}, {0, -162}, {240, 30}, "BEST 0", 22);
    best.color = {1.0f, 1.0f, 1.0f, 0.8f};
    best.object().AddBehaviour<BestLabel>().text = &best;
    auto& info =
        UiText(scene, "LevelUpInfoText", inGame, {0.5f, 0.5f}, {0, 140}, {480, 100}, "", 72);
    info.color.w = 0.0f;
    for (const char* name : {"LeftTouchImage", "RightTouchImage"}) {
        const bool left = name[0] == 'L';
        auto& image = UiObject(scene, name, inGame, {left ? 0.0f : 1.0f, 0.0f},
                               {left ? 135.0f : -135.0f, 160}, {200, 200})
                          .AddBehaviour<ui::Image>();
        image.sprite = left ? "arrow-left" : "arrow-right";
        image.color.w = 0.0f;
        image.raycastTarget = false;
    }

    UiObject(scene, "PauseButton", inGame, {1.0f, 1.0f}, {-60, -150}, {80, 80})
        .AddBehaviour<ui::Image>()
        .sprite = "pause";
    inGame.transform().Find("PauseButton")->object().AddBehaviour<ui::Button>();
    // Shown through runs in crazy mode; the switch decides.
    auto& crazyIcon = UiObject(scene, "InGameCrazyIcon", inGame, {0.0f, 1.0f}, {70, -125}, {52, 52})
                          .AddBehaviour<ui::Image>();
    crazyIcon.sprite = "star";
    crazyIcon.color = kCrazyPink;
    crazyIcon.raycastTarget = false;
    crazyIcon.object().SetActive(false);
    auto& wait =
        UiText(scene, "WaitForContinueText", inGame, {0.5f, 0.5f}, {0, 40}, {300, 200}, "", 140);
    wait.color.w = 0.0f;
    for (const char* name : {"LeftInfoArrowImage", "RightInfoArrowImage"}) {
        const bool left = name[0] == 'L';
        auto& arrow =
            UiObject(scene, name, inGame, {0.5f, 0.5f}, {left ? -150.0f : 150.0f, -120}, {120, 120})
                .AddBehaviour<ui::Image>();
        arrow.sprite = left ? "arrow-left" : "arrow-right";
        arrow.color.w = 0.0f;
        arrow.raycastTarget = false;
    }

    // The first runs' note of how to turn.
    BuildFirstRunHint(scene, inGame);

    // The main menu: the title, the level line, play, and the way to the other menus.
    scene::SceneObject& menu = UiGroup(scene, "Main Menu UI", canvas, 1.0f);
    UiText(scene, "TitleText", menu, {0.5f, 1.0f}, {0, -190}, {480, 120}, "OCTAROLL", 80);
    BuildCrazyTitle(scene, menu);
    // Under the title, kept from the top as the title is: on a tall screen the middle, where the
    // rider stands, grows away from it.
    UiText(scene, "Current Level Text", menu, {0.5f, 1.0f}, {0, -308}, {400, 50}, "Level: 1", 36);
    // The middle is left to the character with its bomb; the controls are kept from the bottom,
    // so a tall screen gives the character the room it adds.
    UiButton(scene, "PlayButton", menu, {0.5f, 0.0f}, {0, 370}, {260, 100}, "PLAY", 52);
    UiButton(scene, "LevelMenuButton", menu, {0.5f, 0.0f}, {-120, 260}, {200, 76}, "LEVELS", 30);
    UiButton(scene, "CharacterMenuButton", menu, {0.5f, 0.0f}, {120, 260}, {200, 76}, "RIDERS", 30);
    // The badge on the riders' button while a newly unlocked character waits to be seen.
    auto& badge = UiObject(scene, "NewCharacterBadge", *scene.Find("CharacterMenuButton"),
                           {1.0f, 1.0f}, {-8, -8}, {30, 30})
                      .AddBehaviour<ui::Image>();
    badge.sprite = "badge";
    badge.color = {0.95f, 0.2f, 0.3f, 1.0f};
    badge.raycastTarget = false;
    badge.object().SetActive(false);
    BuildCrazySwitch(scene, menu);
    // The speaker; the audio manager gives it its sprites and its press.
    UiObject(scene, "Mute", menu, {1.0f, 1.0f}, {-60, -60}, {80, 80});
    // The settings, beside the speaker.
    UiObject(scene, "SettingsButton", menu, {1.0f, 1.0f}, {-150, -60}, {72, 72})
        .AddBehaviour<ui::Image>()
        .sprite = "gear";
    menu.transform().Find("SettingsButton")->object().AddBehaviour<ui::Button>();
    UiText(scene, "LastScoreText", menu, {0.5f, 0.0f}, {-130, 42}, {230, 44}, "Last: 0", 32);
    UiText(scene, "BestScoreText", menu, {0.5f, 0.0f}, {130, 42}, {230, 44}, "Best: 0", 32);

    // Over a struck run: the score lines and the three ways on.
    scene::SceneObject& over = UiGroup(scene, "Game Over Menu", canvas, 0.0f);
    UiText(scene, "GameIOverScoreText", over, {0.5f, 0.5f}, {0, 230}, {440, 80}, "Score: 0", 56);
    UiText(scene, "GameOverHightScoreText", over, {0.5f, 0.5f}, {0, 160}, {440, 50}, "Best: 0", 34);
    UiButton(scene, "ContinueButton", over, {0.5f, 0.5f}, {0, 30}, {320, 100}, "CONTINUE", 40);
    // Said under CONTINUE while no video can be shown.
    UiText(scene, "ContinueReason", *scene.Find("ContinueButton"), {0.5f, 0.5f}, {0, -34},
           {300, 26}, "No video right now", 20)
        .color = {1.0f, 0.85f, 0.6f, 1.0f};
    UiButton(scene, "RestartButton", over, {0.5f, 0.5f}, {0, -100}, {320, 100}, "RESTART", 40);
    UiButton(scene, "GameOverMainMenuButton", over, {0.5f, 0.5f}, {0, -230}, {320, 100}, "MENU",
             40);

    scene::SceneObject& pause = UiGroup(scene, "Game Pause UI", canvas, 0.0f);
    Backdrop(scene, pause, {0.02f, 0.02f, 0.06f, 0.6f});
    UiText(scene, "PausedText", pause, {0.5f, 0.5f}, {0, 230}, {440, 90}, "PAUSED", 64);
    UiButton(scene, "ResumeButton", pause, {0.5f, 0.5f}, {0, 60}, {320, 100}, "RESUME", 40);
    UiButton(scene, "PauseMainMenuButton", pause, {0.5f, 0.5f}, {0, -70}, {320, 100}, "MENU", 40);
    UiButton(scene, "PauseLevelMenuButton", pause, {0.5f, 0.5f}, {0, -200}, {320, 100}, "LEVELS",
             40);
    UiButton(scene, "PauseSettingsButton", pause, {0.5f, 0.5f}, {0, -330}, {320, 100}, "SETTINGS",
             40);

    // The level and riders' menus open over the main menu, which stays as it is beneath:
    // their backdrops hide it whole.
    scene::SceneObject& levels = UiGroup(scene, "Level Menu UI", canvas, 0.0f);
    Backdrop(scene, levels, kMenuBackdrop);
    UiText(scene, "LevelMenuTitle", levels, {0.5f, 1.0f}, {0, -90}, {440, 80}, "LEVELS", 56);
    // Forty buttons, five a row, from the top.
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i + 1);
        const glm::vec2 at{-180.0f + 90.0f * static_cast<float>(i % 5),
                           290.0f - 80.0f * static_cast<float>(i / 5)};
        ui::Button& b =
            UiButton(scene, "LevelButton" + n, levels, {0.5f, 0.5f}, at, {76, 66}, n, 30);
        b.object().tag = "level-button";
        b.object().AddBehaviour<LevelButton>().level = i;
        // Dark labels: the unlocked colours are light.
        if (auto* label = b.object().transform().Find("LevelButton" + n + "Label"))
            label->object().GetBehaviour<ui::Text>()->color = {0.1f, 0.1f, 0.15f, 1.0f};
    }
    UiButton(scene, "LevelMenuBackButton", levels, {0.5f, 0.0f}, {0, 90}, {260, 90}, "BACK", 36);

    scene::SceneObject& riders = UiGroup(scene, "CharacterMenu", canvas, 0.0f);
    Backdrop(scene, riders, kMenuBackdrop);
    UiText(scene, "CharacterMenuTitle", riders, {0.5f, 1.0f}, {0, -90}, {440, 80}, "RIDERS", 56);
    UiButton(scene, "CharacterMenuBackButton", riders, {0.5f, 0.0f}, {0, 90}, {260, 90}, "BACK",
             36);

    // Over every menu, under the flash.
    BuildSettingsScreen(scene, canvas);

    // The white flash over everything; it never takes a press. The flows move "Game Over Flash";
    // the screen shows "Flash Screen", as the flash limiter lets it (effects/FlashLimiter.h).
    UiGroup(scene, "Game Over Flash", canvas, 0.0f);
    scene::SceneObject& flash = UiGroup(scene, "Flash Screen", canvas, 0.0f);
    auto& white = UiObject(scene, "FlashImage", flash, {0.5f, 0.5f}, {0, 0}, {4000, 4000})
                      .AddBehaviour<ui::Image>();
    white.raycastTarget = false;

    // Notices that fade in over the run.
    for (const auto& [name, text] :
         {std::pair{"CrazyModeEnableNotification", "CRAZY MODE UNLOCKED"},
          std::pair{"NewCharacterEnableNotification", "NEW CHARACTER UNLOCKED"}}) {
        scene::SceneObject& notice = UiGroup(scene, name, canvas, 0.0f);
        auto& panel =
            UiObject(scene, std::string(name) + "Panel", notice, {0.5f, 0.5f}, {0, -40}, {460, 110})
                .AddBehaviour<ui::Image>();
        panel.sprite = "rounded-panel";
        panel.color = {0.05f, 0.05f, 0.1f, 0.85f};
        UiText(scene, std::string(name) + "Text", notice, {0.5f, 0.5f}, {0, -40}, {440, 90}, text,
               34);
    }
}

// ---------------------------------------------------------------------------------------------
// Segment templates

scene::SceneObject& BuildThreat(scene::Scene& scene, scene::SceneObject& parent,
                                const ThreatSpec& spec, const Assets& assets, bool active) {
    scene::SceneObject& o = scene.Create("Threat", &parent);
    o.SetLayer(kThreatLayer);
    o.transform().localPosition = {spec.at.x, spec.at.y, 0.0f};
    o.transform().localScale = spec.size;
    const bool sphere = spec.shape == ThreatShape::Sphere;
    o.AddBehaviour<render::MeshRenderer>(sphere ? assets.sphere : assets.box,
                                         assets.threatNormal[0]);
    if (sphere)
        o.AddBehaviour<physics::SphereCollider>();  // radius 0.5 of the unit sphere, scaled
    else
        o.AddBehaviour<physics::BoxCollider>();
    auto& threat = o.AddBehaviour<Threat>();
    threat.threatType = spec.type;
    threat.threatShape = spec.shape;
    threat.minValue = spec.minValue;
    threat.maxValue = spec.maxValue;
    threat.threatMaterials = assets.threatNormal;
    threat.threatNormalMaterials = assets.threatNormal;
    threat.threatCrazyMaterials = assets.threatCrazy;
    o.SetActive(active);
    return o;
}

void BuildTemplate(scene::Scene& scene, scene::SceneObject& root, int index, const LevelSpec& level,
                   const Assets& assets) {
    scene::SceneObject& o = scene.Create("Level " + std::to_string(index + 1), &root);
    o.SetLayer(kSegmentLayer);
    auto& volume = o.AddBehaviour<physics::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {5.6f, 5.6f, 2.0f};
    auto& segment = o.AddBehaviour<TunnelSegment>();
    segment.maxThreats = level.maxThreats;
    segment.threatChance = level.threatChance;
    segment.normalModeMaterial = NewMaterial("Wall " + std::to_string(index + 1), level.wall);
    segment.crazyModeMaterial =
        NewMaterial("Crazy Wall " + std::to_string(index + 1), level.crazyWall);

    for (int k = 0; k < 8; ++k) {
        scene::SceneObject& wall = scene.Create("Wall " + std::to_string(k), &o);
        wall.transform().localPosition = kWallPositions[k];
        wall.transform().SetLocalEulerAngles({0.0f, 0.0f, kSlotRoll[k]});
        wall.transform().localScale = {2.0f, 1.0f, 2.0f};
        wall.AddBehaviour<render::MeshRenderer>(assets.wall, segment.normalModeMaterial);
        segment.segments.push_back(&wall);
    }
    for (size_t k = 0; k < level.slots.size(); ++k) {
        scene::SceneObject& slot = scene.Create("Slot " + std::to_string(k), &o);
        slot.transform().SetLocalEulerAngles({0.0f, 0.0f, kSlotRoll[k % 8]});
        const SlotSpec& spec = level.slots[k];
        if (!spec.group) {
            segment.threats.push_back(&BuildThreat(scene, slot, spec.threats[0], assets, false));
            continue;
        }
        scene::SceneObject& group = scene.Create("Group", &slot);
        for (const ThreatSpec& t : spec.threats)
            BuildThreat(scene, group, t, assets, true);
        group.SetActive(false);
        segment.threats.push_back(&group);
    }
}

// ---------------------------------------------------------------------------------------------
// The player

physics::BoxCollider& Trigger(scene::SceneObject& o, int layer, const glm::vec3& size) {
    o.SetLayer(layer);
    auto& c = o.AddBehaviour<physics::BoxCollider>();
    c.isTrigger = true;
    c.size = size;
    return c;
}

scene::SceneObject& BuildPlayer(scene::Scene& scene) {
    scene::SceneObject& player = scene.Create("Player");
    player.tag = "Player";
    player.AddBehaviour<physics::Body>();

    scene::SceneObject& hit = scene.Create("Hit Detector", &player);
    hit.transform().localPosition = {0.0f, -1.75f, 0.0f};
    Trigger(hit, kDetectorLayer, {0.5f, 0.5f, 0.5f});
    hit.AddBehaviour<ThreatDetectionController>().threatLayer = 1u << kThreatLayer;

    scene::SceneObject& nearMiss = scene.Create("Near Detector", &player);
    nearMiss.transform().localPosition = {0.0f, -1.75f, 0.19f};
    Trigger(nearMiss, kDetectorLayer, {1.6f, 1.0f, 1.2f});
    nearMiss.AddBehaviour<ThreatNearDetection>().threatLayer = 1u << kThreatLayer;

    // Leaves each segment's volume 4 units after the player has passed its centre.
    scene::SceneObject& cleaner = scene.Create("Segment Cleaner", &player);
    cleaner.tag = "SegmentCleaner";
    cleaner.transform().localPosition = {0.0f, 0.0f, -3.0f};
    Trigger(cleaner, kCleanerLayer, {0.5f, 0.5f, 0.5f});

    scene::SceneObject& camera = scene.Create("Main Camera", &player);
    camera.tag = "MainCamera";
    camera.transform().localPosition = {0.0f, 0.9f, -5.5f};
    camera.transform().LookAt({0.0f, -1.2f, 5.0f});
    auto& cam = camera.AddBehaviour<render::Camera>();
    cam.fieldOfView = 75.0f;
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 120.0f;
    camera.AddBehaviour<CameraShake>();
    return player;
}

// Once the flow controller, the score keeper and the camera shake exist to be found.
void AddPlayerController(scene::Scene& scene, scene::SceneObject& player,
                         const SceneOptions& options) {
    auto& controller = player.AddBehaviour<PlayerController>();
    controller.speed = 12.0f;
    controller.rotationType = options.steering.value_or(RotationType::FixedAngle);
    controller.acceptInput = false;
    controller.threatLayer = 1u << kThreatLayer;
    scene::SceneObject* left = scene.Find("LeftTouchImage");
    scene::SceneObject* right = scene.Find("RightTouchImage");
    controller.leftTouchImage = left ? left->GetBehaviour<ui::Image>() : nullptr;
    controller.rightTouchImage = right ? right->GetBehaviour<ui::Image>() : nullptr;
}

}  // namespace

void BuildGameScene(platform::Engine& engine, const LevelFile& levels,
                    const SceneOptions& options) {
    ResetGameState();
    engine.input.isMobilePlatform = options.mobile;
    scene::Scene& scene = engine.scene;
    // Every field is wired before any creation step runs; they run when this scope closes.
    scene::BuildScope building(scene);

    // Only the pairs the game listens to: threats against the detectors, segments against the
    // cleaner.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            engine.physics.SetLayerCollision(a, b, false);
    engine.physics.SetLayerCollision(kThreatLayer, kDetectorLayer, true);
    engine.physics.SetLayerCollision(kSegmentLayer, kCleanerLayer, true);

    BuildUi(scene);
    scene.Create("Score").AddBehaviour<ScoreManager>();

    Assets assets;
    // One material for every threat in normal mode: its colour is drawn anew each run.
    assets.threatNormal = {NewMaterial("Threat", {0.97f, 0.26f, 0.21f, 1.0f})};
    assets.threatCrazy = {NewMaterial("Crazy Threat A", {0.1f, 1.0f, 0.9f, 1.0f}),
                          NewMaterial("Crazy Threat B", {1.0f, 1.0f, 0.2f, 1.0f})};
    // Threats glow a little, so they read against walls of any colour.
    for (auto* list : {&assets.threatNormal, &assets.threatCrazy})
        for (const render::MaterialRef& m : *list)
            m->emission = 0.6f;
    scene::SceneObject& templates = scene.Create("Level Templates");
    templates.SetActive(false);
    std::vector<TunnelSegment*> templateList;
    for (size_t i = 0; i < levels.levels.size(); ++i) {
        BuildTemplate(scene, templates, static_cast<int>(i), levels.levels[i], assets);
        templateList.push_back(templates.children().back()->GetBehaviour<TunnelSegment>());
    }

    // The player's body and camera, and the crazy-mode animator that finds the camera and the
    // flash, come before the tunnel, whose first pool may be built in crazy mode.
    scene::SceneObject& player = BuildPlayer(scene);
    // What the screen shows of the flows' flash, just before each frame is drawn.
    auto& limiter = scene.Find("Main Camera")->AddBehaviour<FlashLimiter>();
    limiter.flash = scene.FindBehaviour<ui::Group>("Game Over Flash");
    limiter.shown = scene.FindBehaviour<ui::Group>("Flash Screen");
    auto& animator = scene.Create("Animate Tunnel Manager").AddBehaviour<AnimateTunnelManager>();
    BuildSwitchHandler(scene, animator);
    // Every run starts with a new colour for the material all threats share in normal mode.
    scene.Create("Threat Colour").AddBehaviour<Colour>().sharedThreatMaterial =
        assets.threatNormal[0];

    // The tunnel comes before the flow controller, whose main menu shows the stored level.
    // Wired while switched off: its creation step reads these fields.
    scene::SceneObject& tunnel = scene.Create("Tunnel");
    tunnel.SetActive(false);
    auto& manager = tunnel.AddBehaviour<TunnelManager>();
    manager.tunnelSegmentTemplates = templateList;
    manager.animateManager = &animator;
    manager.levelBar = scene.Find("LevelBar")->GetBehaviour<ui::Image>();
    // Hidden until the last level, so a find (which sees only active objects) would miss it.
    for (const auto& o : scene.objects())
        if (o->name == "MaxLevelText") manager.maxLevelText = o.get();
    tunnel.SetActive(true);

    BuildSounds(engine, options.sounds);
    scene::SceneObject& flow = scene.Create("EventManager");
    flow.SetActive(false);
    auto& eventManager = flow.AddBehaviour<EventManager>();
    // Gold sparks ahead of the player at a level-up; hot ones where a threat strikes.
    eventManager.levelUpParticleEffect =
        &Burst(scene, &player, "Level Up Particles", {0.0f, 0.0f, 6.0f},
               {{1.0f, 0.85f, 0.3f, 1.0f}, 5.0f, 0.22f, 0.3f, 120, 0.9f});
    eventManager.impactParticleEffect =
        &Burst(scene, &player, "Impact Particles", {0.0f, -1.5f, 0.3f},
               {{1.0f, 0.45f, 0.15f, 1.0f}, 4.5f, 0.16f, 0.12f, 70, 0.6f});
    eventManager.cmLockArea = scene.Find("CrazyLockArea");
    for (const auto& o : scene.objects())
        if (o->name == "NewCharacterBadge") eventManager.mainMenuNewCharacterAlert = o.get();
    eventManager.gameInClips = InRunTracks(options.sounds.tones()).normal;
    eventManager.gameInClipsCrazyMode = InRunTracks(options.sounds.tones()).crazy;
    eventManager.interstitialUnitId = options.config.interstitialUnit;
    eventManager.rewardedUnitId = options.config.rewardedUnit;
    eventManager.rewardedKeyword = options.config.rewardedKeyword;
    auto& review = scene.Create("ReviewManager").AddBehaviour<IAReviewManager>();
    review.storePageAddress = options.config.StorePageAddress();
    eventManager._reviewManager = &review;
    scene.Create("NotificationManager").AddBehaviour<NotificationManager>();
    scene.Create("GdprScript").AddBehaviour<GdprScript>();
    flow.SetActive(true);
    manager.eventManager = &eventManager;
    BindControls(scene, eventManager);
    AddControlHelpers(scene, eventManager);
    BuildLinks(scene, *scene.Find("Main Menu UI"), options.config.links);

    // Last: the controller finds the flow controller and the score keeper.
    AddPlayerController(scene, player, options);
    // The riders sit with the detectors under the player; their menu fills "CharacterMenu".
    // Found first: building the riders adds objects, which would move the list being walked.
    scene::SceneObject* characterMenu = nullptr;
    for (const auto& o : scene.objects())
        if (o->name == "CharacterMenu") characterMenu = o.get();
    if (characterMenu) BuildCharacters(engine, player, *characterMenu);
    WireSettings(scene, eventManager, options, assets);
    // Last of all: the bend, the backdrop and the surroundings find what they move.
    BuildDecorations(engine, options.freeCamera);
    // Shapes that pulse with the menu music.
    BuildPulsingShapes(engine, scene.FindBehaviour<sound::SoundPlayer>("BGM"));
    // Every button clicks, every rider has its death sound.
    FinishSounds(engine, options.sounds);
}

}  // namespace content
