// EventManager: the game flow controller: screens, fades, timed texts and the run's shared flags.
//
// One lives in the scene. Its creation step (Awake) finds its screens and texts by name and shows
// the main menu. It keeps no state of its own: the state of the game is the shared flags
// (TunnelManager::generateThreats, ScoreManager::calculateScore, the player's acceptInput,
// TunnelFlexStop), the time scale and which screens are visible. The controls of the scene call
// its operations (StartGame, GamePlayPauseUI, Restart, MainMenu, ...); the hit detector calls
// GameOverMenu or ShowInterstitial. The tunnel builder starts LevelUpText right after a level-up
// (it also raises the player's speed by the speed rule) and NewCharacterEnabledNotification when
// a level unlocks a character. Every routine runs on game time: waits and fades stand still while
// the time scale is 0. Nothing cancels a running routine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "flow/ControlGuard.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace ui {
class Group;
class Graphic;
class Text;
class Image;
}  // namespace ui
namespace render {
class ParticleEffect;
}
namespace scene {
class SceneObject;
}
class PlayerController;
class ScoreManager;
class IAReviewManager;
namespace outside {
class Advert;
}
namespace sound {
class SoundPlayer;
class Clip;
}  // namespace sound

class CharacterStoreManager;
class Colour;
class SwitchHandler;

class EventManager : public scene::Behaviour {
  public:
    PlayerController* playerController = nullptr;  // written by the player controller
    ScoreManager* scoreManager = nullptr;          // written by the player controller
    render::ParticleEffect* levelUpParticleEffect = nullptr;
    float fadeSpeed = 0.6f;
    render::ParticleEffect* impactParticleEffect = nullptr;
    scene::SceneObject* cmLockArea = nullptr;
    SwitchHandler* switchHandler = nullptr;               // found: the one in the scene
    Colour* colour = nullptr;                             // found: the threat colour of every run
    scene::SceneObject* mainMenuCharacter = nullptr;      // the main-menu character's object
    ui::Group* mainMenuGroup = nullptr;                   // "Main Menu UI"
    ui::Group* inGameGroup = nullptr;                     // "In Game UI"
    ui::Group* gameOverFlash = nullptr;                   // "Game Over Flash"
    ui::Group* gameOverMenuGroup = nullptr;               // "Game Over Menu"
    ui::Group* levelMenuGroup = nullptr;                  // "Level Menu UI"
    ui::Group* gamePauseUI = nullptr;                     // "Game Pause UI"
    ui::Group* crazyModeAvailableNotification = nullptr;  // "CrazyModeEnableNotification"
    ui::Group* newCharacterAlertNotification = nullptr;   // "NewCharacterEnableNotification"
    ui::Group* characterMenuUI = nullptr;                 // "CharacterMenu"
    std::vector<scene::SceneObject*> charactersMenu3dModels;
    CharacterStoreManager* characterStoreManager = nullptr;  // arranges the menu when it opens
    scene::SceneObject* mainMenuNewCharacterAlert = nullptr;
    int gameNumber = 1;
    IAReviewManager* _reviewManager = nullptr;
    // The held adverts, and what loading them takes (the build's configuration).
    std::shared_ptr<outside::Advert> interstitial;
    std::shared_ptr<outside::Advert> rewardedAd;
    std::string interstitialUnitId;
    std::string rewardedUnitId;
    std::string rewardedKeyword;
    // The music: the menu track of each mode and the in-run player whose clip is drawn anew
    // from the list of the stored mode before every start.
    sound::SoundPlayer* BGM = nullptr;           // "BGM"
    sound::SoundPlayer* BGMCrazyMode = nullptr;  // "BGMCrazyMode"
    sound::SoundPlayer* GameIn = nullptr;        // "BGMGame"
    std::vector<std::shared_ptr<const sound::Clip>> gameInClips;
    std::vector<std::shared_ptr<const sound::Clip>> gameInClipsCrazyMode;
    // Every click of the UI passes it first: a control whose operation is under way ignores a
    // second press (installed while this controller lives; the restart and the way back to the
    // menu hold every control until their flash is over).
    ControlGuard controls;

    static ui::Text* levelUpInfoText;            // "LevelUpInfoText"
    static ui::Text* currentLEvelText;           // "Current Level Text"
    static ui::Text* gameOverMenuHighScoreText;  // "GameOverHightScoreText"
    static ui::Text* gameOverMenuScoreText;      // "GameIOverScoreText"
    static ui::Text* levelText;                  // "LevelText"
    static ui::Text* speedText;                  // "SpeedText"
    static ui::Text* waitForContinueText;        // "WaitForContinueText"
    static ui::Image* rightImageArrow;           // "RightInfoArrowImage"
    static ui::Image* leftImageArrow;            // "LeftInfoArrowImage"
    static bool TunnelFlexStop;
    static bool flashIsActive;
    static bool lastPlayBestScore;

    void Awake() override;
    void OnDestroy() override;
    void ReferencesOf(scene::References& refs) override;

    // The run and its screens.
    void StartGame(bool isRewardedReturn);
    void GamePlayPauseUI(bool isPaused);
    void GamePausePlay(bool isPaused);
    void GameOverMenu();
    void ShowGameOverMenu();
    void HideGameOVerMenu();
    void Restart();
    routine::Routine RestartGame(ui::Group* group, float delay);
    void MainMenu();
    void GameOver();
    routine::Routine GameOverCleanUp(ui::Group* group, float delay);
    void PauseMenuToMainMenu();
    void PauseMenuToLevelMenu();
    void ShowMainMenu();
    void HideMainMenu();
    void ShowLevelMenu();
    void HideLevelMenu();
    void BackMainMenuFromLevelMenu();
    void ShowCharactersMenu();
    void HideCharactersMenu();
    void BackMainMenuFromCharacterMenu();
    void ShowInGameUI();
    void HideInGameUI();
    // A card or sheet of the outside services (an advert, the rating sheet) is over the game.
    // It takes the player's eyes off a run as a lost window focus does: the run is paused through
    // the pause control while it is up, and goes on when it has gone (unless the player had paused
    // it). Nothing stacks over it: the interstitial and the game-over menu wait for it to go.
    bool Covered() const;
    void Show(ui::Group* group);
    void ShowUI(ui::Group* group) { Show(group); }
    void Hide(ui::Group* group);
    void HideUI(ui::Group* group) { Hide(group); }
    void PlayCountUp();
    // Adverts and the continue: an interstitial on every third run's hit, a rewarded advert that
    // continues a struck run after a four-second countdown, and the review prompt.
    void Start() override;
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    routine::Routine ShowInterstitialAdd();
    void RequestRewardAd();
    void RegisterRewardedAdEvents(const std::shared_ptr<outside::Advert>& ad);
    void UserWatchVideoAndContinue();
    routine::Routine CountdownRewardAd(int seconds);
    routine::Routine TextCountContinueAfterReward();
    void CheckForReviewRequest();

    // The speed rule: forward speed for a level index (level / 3 + 15 below 33, else 25) and
    // the turning rate (speed / 3 + bonus + 10), all in whole numbers.
    static int ForwardSpeed(int level);
    static int TurningRate(int forwardSpeed, int bonus);
    // A rotation bonus rounded to the nearest whole number, halves to the even neighbour.
    static int RoundHalfEven(float value);

    // The fades: a missing group or graphic is logged as an error and the routine just ends.
    routine::Routine FadeIn(ui::Group* group, float delay);
    routine::Routine FadeOut(ui::Group* group, float delay);
    routine::Routine FadeTextToFullAlpha(float t, ui::Graphic* i);
    routine::Routine FadeTextToZeroAlpha(float t, ui::Graphic* i);
    routine::Routine FadeImageToFullAlpha(float t, ui::Graphic* i);
    routine::Routine LevelUpText();
    routine::Routine NewCharacterEnabledNotification();
    routine::Routine InfoArrows(ui::Image* arrow);
    void CheckMainCrazyModeMenuSwitchArea();
    void MainMenuCheckNewCharAlert();

    // The music. FindMusicPlayers looks up the three players by name (from Awake). BGMMusic
    // plays the menu track of the stored mode and stops the other one and the in-run music.
    // GameInMusic stops both menu tracks and starts a new in-run track; GameInMusicInit draws it:
    // never the track that played last, the only one of a one-track list, and no clip at all
    // (so nothing plays) from an empty list. Every frame, while the player accepts input, an
    // ended in-run track is followed by the next one. A player missing from the scene is named
    // once, when looked up, and then left out.
    void FindMusicPlayers();
    void BGMMusic();
    void GameInMusic();
    void GameInMusicInit();
    void Update() override;

    static void ResetClassState();

  private:
    // The latest fade or flash asked of a group wins: an earlier one still running ends. Two
    // fades in opposite directions would otherwise cancel each other's steps and both run for
    // ever (a play pressed while the opening menu's fade-in waits left the menu stuck half-seen;
    // two restarts left the flash white).
    std::unordered_map<const ui::Group*, uint64_t> fadeTurn_;
    // The latest loads, until they end (a handle that fails to load is simply let go later).
    std::shared_ptr<outside::Advert> pendingInterstitial_;
    std::shared_ptr<outside::Advert> pendingRewarded_;
    bool pausedUnderCover_ = false;
    // Pauses a live run under a card or sheet, and resumes it once the cover has gone (Update).
    void PauseUnderCover();
    routine::Routine GameOverMenuAfterCover();
    // What leaving a paused run for a menu does first: time runs again, the run's flags go off,
    // its score is dropped (not finalised) and the threats ahead are cleared.
    void DropPausedRun();
    // The flash group's fade in or out over fadeSpeed, as the restart and the clean-up run it.
    // One flash, in and out, holds one turn of the group (fadeTurn_): a later flash or fade of
    // the group ends it where it is, as with the fades.
    routine::Routine FlashIn(ui::Group* group, uint64_t turn);
    routine::Routine FlashOut(ui::Group* group, uint64_t turn);
    // True, after one error naming the routine and this object, when target is missing.
    bool Missing(const void* target, const char* routine, const char* what) const;
};
