// EventManager: the run's start, pause, end, restart and the way back to the menus; fades,
// timed texts and the speed rule.
#include "flow/EventManager.h"

#include <cmath>
#include <string>

#include "effects/Colour.h"
#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "flow/CharacterStoreManager.h"
#include "flow/LevelButton.h"
#include "flow/SwitchHandler.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/outside/Adverts.h"
#include "platform/outside/Analytics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "services/IAReviewManager.h"
#include "tunnel/TunnelManager.h"

// These statics are filled by name in Awake and cleared in OnDestroy, so they are meant for one
// live EventManager at a time. The code tests them before use because any of them may be unset.
ui::Text* EventManager::levelUpInfoText = nullptr;
ui::Text* EventManager::currentLEvelText = nullptr;
ui::Text* EventManager::gameOverMenuHighScoreText = nullptr;
ui::Text* EventManager::gameOverMenuScoreText = nullptr;
ui::Text* EventManager::levelText = nullptr;
ui::Text* EventManager::speedText = nullptr;
ui::Text* EventManager::waitForContinueText = nullptr;
ui::Image* EventManager::rightImageArrow = nullptr;
ui::Image* EventManager::leftImageArrow = nullptr;
bool EventManager::TunnelFlexStop = false;
bool EventManager::flashIsActive = false;
bool EventManager::lastPlayBestScore = false;

void EventManager::ResetClassState() {
    levelUpInfoText = currentLEvelText = gameOverMenuHighScoreText = gameOverMenuScoreText =
        levelText = speedText = waitForContinueText = nullptr;
    rightImageArrow = leftImageArrow = nullptr;
    TunnelFlexStop = false;
    flashIsActive = false;
    lastPlayBestScore = false;
}

// A fade given nothing to fade (a screen or text missing from the scene) says so and ends,
// rather than taking the game down.
bool EventManager::Missing(const void* target, const char* routine, const char* what) const {
    // A true result means the calling routine must end at once, before it touches the target.
    if (target) return false;
    logging::Error(std::string("EventManager.") + routine + " on '" + object().name + "': no " +
                   what + " given; nothing to fade");
    return true;
}

void EventManager::Awake() {
    scene::Scene& scene = object().scene();
    // Nothing waits for the check; events are logged either way.
    if (outside::Analytics* analytics = engine().analytics.get())
        analytics->CheckDependencies([](const outside::DependencyStatus& status) {
            if (!status.available)
                logging::Error("analytics dependencies not available: " + status.reason);
        });
    mainMenuGroup = scene.FindBehaviour<ui::Group>("Main Menu UI");
    inGameGroup = scene.FindBehaviour<ui::Group>("In Game UI");
    gameOverFlash = scene.FindBehaviour<ui::Group>("Game Over Flash");
    gameOverMenuGroup = scene.FindBehaviour<ui::Group>("Game Over Menu");
    levelMenuGroup = scene.FindBehaviour<ui::Group>("Level Menu UI");
    gamePauseUI = scene.FindBehaviour<ui::Group>("Game Pause UI");
    characterMenuUI = scene.FindBehaviour<ui::Group>("CharacterMenu");
    switchHandler = scene.FindObjectOfType<SwitchHandler>();
    leftImageArrow = scene.FindBehaviour<ui::Image>("LeftInfoArrowImage");
    rightImageArrow = scene.FindBehaviour<ui::Image>("RightInfoArrowImage");
    waitForContinueText = scene.FindBehaviour<ui::Text>("WaitForContinueText");
    levelUpInfoText = scene.FindBehaviour<ui::Text>("LevelUpInfoText");
    currentLEvelText = scene.FindBehaviour<ui::Text>("Current Level Text");
    levelText = scene.FindBehaviour<ui::Text>("LevelText");
    speedText = scene.FindBehaviour<ui::Text>("SpeedText");
    gameOverMenuHighScoreText = scene.FindBehaviour<ui::Text>("GameOverHightScoreText");
    gameOverMenuScoreText = scene.FindBehaviour<ui::Text>("GameIOverScoreText");
    crazyModeAvailableNotification = scene.FindBehaviour<ui::Group>("CrazyModeEnableNotification");
    newCharacterAlertNotification =
        scene.FindBehaviour<ui::Group>("NewCharacterEnableNotification");
    colour = scene.FindObjectOfType<Colour>();
    FindMusicPlayers();
    if (outside::Adverts* adverts = engine().adverts.get()) adverts->Initialise([] {});
    RequestBanner();
    if (levelUpParticleEffect) levelUpParticleEffect->Stop();
    if (impactParticleEffect) impactParticleEffect->Stop();
    // The gate captures this object, so it must not outlive it; OnDestroy takes it away again.
    engine().ui.clickGate = [this](const ui::Button& control, glm::vec2 point) {
        return controls.Allow(engine(), control, point);
    };
    // This comes last because it uses the groups, the level text and the switch handler looked up
    // above.
    ShowMainMenu();
}

void EventManager::Start() {
    // This is the first load. Each later one is asked for when a rewarded advert closes.
    RequestRewardAd();
}

void EventManager::OnDestroy() {
    // The texts belong to this scene; a later scene finds its own.
    ResetClassState();
    engine().ui.clickGate = nullptr;
}

void EventManager::ReferencesOf(scene::References& refs) {
    refs(playerController);
    refs(scoreManager);
    refs(levelUpParticleEffect);
    refs(impactParticleEffect);
    refs(cmLockArea);
    refs(switchHandler);
    refs(colour);
    refs(mainMenuCharacter);
    refs(charactersMenu3dModels);
    refs(characterStoreManager);
    refs(mainMenuNewCharacterAlert);
    refs(BGM);
    refs(BGMCrazyMode);
    refs(GameIn);
}

// ---------------------------------------------------------------------------------------------
// Screens

void EventManager::Show(ui::Group* group) {
    // Switches the group at once and takes no turn in fadeTurn_, so it does not stop a fade
    // running on the same group. Keep it for groups that are not faded.
    if (!group) return;
    group->alpha = 1.0f;
    group->interactable = group->blocksRaycasts = true;
}

void EventManager::Hide(ui::Group* group) {
    if (!group) return;
    group->alpha = 0.0f;
    group->interactable = group->blocksRaycasts = false;
}

void EventManager::ShowMainMenu() {
    if (mainMenuCharacter) mainMenuCharacter->SetActive(true);
    if (Character* c = CharacterManager::activeCharacter) c->StartAnim();
    // currentLevel counts from 0 and the player sees it from 1, so level 0 reads "Level: 1".
    if (currentLEvelText)
        currentLEvelText->text = "Level: " + std::to_string(TunnelManager::currentLevel + 1);
    // fadeSpeed serves twice here: as the wait before the fade and, inside FadeIn, as the seconds
    // a full fade takes.
    if (mainMenuGroup) StartRoutine(FadeIn(mainMenuGroup, fadeSpeed));
    CheckMainCrazyModeMenuSwitchArea();
    BGMMusic();
    MainMenuCheckNewCharAlert();
}

void EventManager::HideMainMenu() {
    if (mainMenuCharacter) mainMenuCharacter->SetActive(false);
    if (mainMenuGroup) StartRoutine(FadeOut(mainMenuGroup, 0.0f));
}

void EventManager::ShowInGameUI() {
    if (inGameGroup) StartRoutine(FadeIn(inGameGroup, fadeSpeed));
}

void EventManager::HideInGameUI() {
    if (inGameGroup) StartRoutine(FadeOut(inGameGroup, 0.0f));
}

void EventManager::ShowGameOverMenu() {
    if (auto* pause = object().scene().FindBehaviour<ui::Button>("PauseButton"))
        pause->SetEnabled(false);
    if (gameOverMenuGroup) StartRoutine(FadeIn(gameOverMenuGroup, 0.0f));
}

void EventManager::HideGameOVerMenu() {
    // Found among all objects: the button is hidden with its display between runs.
    for (const auto& o : object().scene().objects())
        if (o->name == "PauseButton")
            if (auto* pause = o->GetBehaviour<ui::Button>()) pause->SetEnabled(true);
    // FadeOut stops the menu taking presses before its 0.1 second wait, so the menu is dead to
    // clicks while still visible.
    if (gameOverMenuGroup) StartRoutine(FadeOut(gameOverMenuGroup, 0.1f));
}

void EventManager::ShowLevelMenu() {
    if (mainMenuCharacter) mainMenuCharacter->SetActive(false);
    // The buttons are set up before the menu appears, so it opens with their current states.
    LevelButton::InitAllButtons(object().scene());
    Show(levelMenuGroup);
}

void EventManager::HideLevelMenu() {
    Hide(levelMenuGroup);
}

void EventManager::BackMainMenuFromLevelMenu() {
    if (currentLEvelText)
        currentLEvelText->text = "Level: " + std::to_string(TunnelManager::currentLevel + 1);
    Hide(levelMenuGroup);
    ShowMainMenu();
    TunnelFlexStop = false;
}

void EventManager::ShowCharactersMenu() {
    if (outside::Analytics* analytics = engine().analytics.get())
        analytics->LogEvent("show_characters_menu");
    if (mainMenuCharacter) mainMenuCharacter->SetActive(false);
    Show(characterMenuUI);
    for (scene::SceneObject* m : charactersMenu3dModels)
        m->SetActive(true);
    // Arranging the boxes also clears "NewCharacterAlert", which is why the badge is checked again
    // when this menu closes.
    if (characterStoreManager) characterStoreManager->ArrangeCharactersUI();
}

void EventManager::HideCharactersMenu() {
    Hide(characterMenuUI);
    for (scene::SceneObject* m : charactersMenu3dModels)
        m->SetActive(false);
    if (mainMenuCharacter) mainMenuCharacter->SetActive(true);
    // Opening the menu set the stored alert to 0, so this call puts the main menu's badge out.
    MainMenuCheckNewCharAlert();
}

void EventManager::BackMainMenuFromCharacterMenu() {
    HideCharactersMenu();
    ShowMainMenu();
}

void EventManager::CheckMainCrazyModeMenuSwitchArea() {
    // The lock goes away on reaching the level itself: a stored "Level" equal to CrazyModeLevel
    // already counts as unlocked.
    if (cmLockArea)
        cmLockArea->SetActive(engine().settings->GetInt("Level", 1) <
                              TunnelManager::CrazyModeLevel);
    if (switchHandler) switchHandler->ArrangeSwitchButton();
}

void EventManager::MainMenuCheckNewCharAlert() {
    if (mainMenuNewCharacterAlert)
        mainMenuNewCharacterAlert->SetActive(engine().settings->GetInt("NewCharacterAlert", 0) ==
                                             1);
}

// ---------------------------------------------------------------------------------------------
// The run

void EventManager::PlayCountUp() {
    store::SettingsStore& settings = *engine().settings;
    // StartGame calls this before the review check, so the count includes the run being started. A
    // continue after an advert counts as a run too.
    settings.SetInt("PlayCount", settings.GetInt("PlayCount", 0) + 1);
}

void EventManager::StartGame(bool isRewardedReturn) {
    PlayCountUp();
    // This has to come before lastPlayBestScore is cleared below, because the review check asks
    // how the previous run ended.
    CheckForReviewRequest();
    Character* character = CharacterManager::activeCharacter;
    if (character) character->MoveAnim();
    if (TunnelManager::currentLevel == 0) {
        if (leftImageArrow) StartRoutine(InfoArrows(leftImageArrow));
        if (rightImageArrow) StartRoutine(InfoArrows(rightImageArrow));
    }
    GameInMusic();
    // A continue keeps the level score it had; any other start begins from zero.
    if (!isRewardedReturn) ScoreManager::levelScore = 0.0f;
    // At level 10 the forward speed is 10 / 3 + 15 = 18, and the turning rate is 18 / 3 + 10 = 16
    // plus the character's rounded bonus.
    const int s = ForwardSpeed(TunnelManager::currentLevel);
    const int bonus = character ? RoundHalfEven(character->AdditionalRotationSpeed) : 0;
    if (playerController) {
        playerController->speed = static_cast<float>(s);
        playerController->rotationSpeed = static_cast<float>(TurningRate(s, bonus));
    }
    if (levelText) levelText->text = std::to_string(TunnelManager::currentLevel + 1);
    if (speedText) speedText->text = std::to_string(s);
    TunnelFlexStop = false;
    lastPlayBestScore = false;
    gameNumber += 1;
    // Drops the advert held from the previous run and asks for a fresh one while this run is
    // played.
    RequestInterstitial();
    TunnelManager::generateThreats = true;
    ScoreManager::calculateScore = true;
    if (colour) colour->GenerateColour();
    HideMainMenu();
    ShowInGameUI();
    // Needed even when no game-over menu is open, because it also enables the pause button again.
    HideGameOVerMenu();
    if (scoreManager) scoreManager->GetScores();
    if (playerController) playerController->acceptInput = true;
    if (outside::Analytics* analytics = engine().analytics.get()) {
        const std::string level = std::to_string(TunnelManager::currentLevel + 1);
        if (engine().settings->GetInt("CrazyMode", 0) == 1)
            analytics->LogEvent("play_level_crz", "level_no_crz", level);
        else
            analytics->LogEvent("play_level_normal", "level_number_normal", level);
        analytics->LogEvent("play_count", "game_number", std::to_string(gameNumber));
    }
}

void EventManager::GamePlayPauseUI(bool isPaused) {
    // A pause is refused while TunnelFlexStop is already set, but a resume goes through, so the
    // run cannot get stuck in a pause.
    if (TunnelFlexStop && isPaused) return;
    GamePausePlay(isPaused);
    if (isPaused)
        ShowUI(gamePauseUI);
    else
        HideUI(gamePauseUI);
}

bool EventManager::Covered() const {
    const platform::Engine& e = engine();
    return (e.adverts && e.adverts->showingCount() > 0) || (e.review && e.review->sheetOpen());
}

// Compares the cover with pausedUnderCover_, so it must be called again after the cover has gone.
// The flag marks a pause made here, and a pause that the player made is therefore not lifted when
// an advert closes.
void EventManager::PauseUnderCover() {
    const bool covered = Covered();
    const bool live = playerController && playerController->acceptInput;
    // Only a live run is paused: input must be accepted and the tunnel must not be stopped
    // already.
    if (covered && !pausedUnderCover_ && live && !TunnelFlexStop) {
        GamePlayPauseUI(true);
        pausedUnderCover_ = true;
    } else if (!covered && pausedUnderCover_) {
        pausedUnderCover_ = false;
        // The run may have ended or been resumed under the cover, so it is resumed only if it is
        // still live and the clock still stands at 0.
        if (live && engine().clock.timeScale == 0.0f) GamePlayPauseUI(false);
    }
}

void EventManager::GamePausePlay(bool isPaused) {
    // The flag and the clock change together. Code that ends a pause by another way, such as
    // DropPausedRun, has to restore both.
    TunnelFlexStop = isPaused;
    engine().clock.timeScale = isPaused ? 0.0f : 1.0f;
}

void EventManager::GameOverMenu() {
    // Under a cover nothing is changed yet. The routine waits for it to go and calls this method
    // again, which repeats the test.
    if (Covered()) {
        StartRoutine(GameOverMenuAfterCover());
        return;
    }
    TunnelManager::generateThreats = false;
    ScoreManager::calculateScore = false;
    if (playerController) playerController->acceptInput = false;
    // The best score is copied from the text on display, so it shows whatever "BestScoreText"
    // holds at this moment.
    if (gameOverMenuHighScoreText)
        if (auto* best = object().scene().FindBehaviour<ui::Text>("BestScoreText"))
            gameOverMenuHighScoreText->text = best->text;
    if (gameOverMenuScoreText)
        gameOverMenuScoreText->text = "Score: " + std::to_string(ScoreManager::score);
    ShowGameOverMenu();
    if (GameIn) GameIn->Stop();
}

// ---------------------------------------------------------------------------------------------
// Adverts, the continue and the review

void EventManager::RequestBanner() {
    // A request is built and dropped: the game shows no banner.
    if (outside::Adverts* adverts = engine().adverts.get()) [[maybe_unused]]
        const outside::AdRequest request = adverts->NewRequest();
}

void EventManager::RequestInterstitial() {
    // The old advert is destroyed before the service is even checked, so without a service no
    // stale advert stays to be shown.
    if (interstitial) {
        interstitial->Destroy();
        interstitial.reset();
    }
    outside::Adverts* adverts = engine().adverts.get();
    if (!adverts) return;
    std::shared_ptr<outside::Advert> ad =
        adverts->LoadInterstitial(interstitialUnitId, adverts->NewRequest());
    if (!ad) return;
    // The handler is stored inside the advert itself. A shared pointer captured there would make
    // the advert keep itself alive, so it holds a weak one.
    std::weak_ptr<outside::Advert> weak = ad;
    ad->onLoaded.push_back([this, weak] {
        std::shared_ptr<outside::Advert> loaded = weak.lock();
        // A load can finish after its advert was destroyed, and such an advert must not become the
        // held one.
        if (!loaded || loaded->destroyed()) return;
        interstitial = loaded;
        // Closing and failing to show both lead to the game-over menu, so the flow goes on either
        // way.
        loaded->onClosed.push_back([this] { GameOverMenu(); });
        loaded->onFailedToShow.push_back([this](const outside::AdError&) { GameOverMenu(); });
    });
    // Until it has loaded, the handle is kept alive by the service's load; the failure is silent.
    pendingInterstitial_ = ad;
}

void EventManager::ShowInterstitial() {
    StartRoutine(ShowInterstitialAdd());
}

routine::Routine EventManager::GameOverMenuAfterCover() {
    co_await routine::Until{[this] { return !Covered(); }};
    GameOverMenu();
}

routine::Routine EventManager::ShowInterstitialAdd() {
    // The crash is left on screen for a second first. If something covers the game by then, the
    // advert waits for that to go as well.
    co_await routine::Seconds{1.0f};
    if (Covered()) co_await routine::Until{[this] { return !Covered(); }};
    // When the advert is shown, its own handlers bring up the menu later. Calling GameOverMenu
    // here too would open it twice, so it is only the fallback.
    if (interstitial && interstitial->CanShow())
        interstitial->Show();
    else
        GameOverMenu();
}

void EventManager::RequestRewardAd() {
    outside::Adverts* adverts = engine().adverts.get();
    if (!adverts) return;
    outside::AdRequest request = adverts->NewRequest();
    request.AddKeyword(rewardedKeyword);
    std::shared_ptr<outside::Advert> ad = adverts->LoadRewarded(rewardedUnitId, request);
    if (!ad) return;
    std::weak_ptr<outside::Advert> weak = ad;
    ad->onLoaded.push_back([this, weak] {
        std::shared_ptr<outside::Advert> loaded = weak.lock();
        if (!loaded) return;
        // The previous rewardedAd stays in place until the new one has loaded; ContinueOffer looks
        // at this same field to enable the button.
        rewardedAd = loaded;
        RegisterRewardedAdEvents(loaded);
    });
    pendingRewarded_ = ad;
}

void EventManager::RegisterRewardedAdEvents(const std::shared_ptr<outside::Advert>& ad) {
    // The continue hangs on the advert's closing. Two routines then run side by side: a countdown
    // of four one-second steps that starts the run, and a text fade of 2 + 2 seconds that shows
    // the numbers.
    ad->onClosed.push_back([this] {
        HideGameOVerMenu();
        StartRoutine(CountdownRewardAd(4));
        StartRoutine(TextCountContinueAfterReward());
        // The closed advert is used up, so the next one is requested at once for a later continue.
        RequestRewardAd();
    });
}

void EventManager::UserWatchVideoAndContinue() {
    if (rewardedAd) rewardedAd->Show([](const outside::Reward&) {});
}

// The text is written after each second: from 4 it shows 3, 2, 1, 0 and the run starts with the 0.
// Zero or less starts the run without waiting.
routine::Routine EventManager::CountdownRewardAd(int seconds) {
    int count = seconds;
    while (count > 0) {
        co_await routine::Seconds{1.0f};
        count -= 1;
        if (waitForContinueText) waitForContinueText->text = std::to_string(count);
    }
    StartGame(true);
}

// Its four seconds of fading match the countdown's four. The run flags set at the end are the ones
// StartGame also sets, so the order in which the two routines finish does not matter for them.
routine::Routine EventManager::TextCountContinueAfterReward() {
    co_await FadeTextToFullAlpha(2.0f, waitForContinueText);
    co_await FadeTextToZeroAlpha(2.0f, waitForContinueText);
    TunnelManager::generateThreats = true;
    ScoreManager::calculateScore = true;
    if (playerController) playerController->acceptInput = true;
    TunnelFlexStop = false;
}

void EventManager::CheckForReviewRequest() {
    store::SettingsStore& settings = *engine().settings;
    if (settings.GetInt("ReviewRequested", 0) == 1) return;
    // With three plays stored before, the fourth start is the first that can ask, and only if the
    // previous run set a best score.
    if (settings.GetInt("PlayCount", 0) < 4 || !lastPlayBestScore) return;
    // Stored before the request is made, so the player is asked once at most, whatever comes of
    // it.
    settings.SetInt("ReviewRequested", 1);
    if (_reviewManager) _reviewManager->RateAndReview();
}

// Returns both when the group is fully opaque and when a later flash or fade has taken the turn.
// The caller has to compare the turn again to know which it was.
routine::Routine EventManager::FlashIn(ui::Group* group, uint64_t turn) {
    // A group's alpha stays within 0..1, so the last step lands on the end exactly.
    while (group->alpha < 1.0f && fadeTurn_[group] == turn) {
        // The step is the frame's share of fadeSpeed: with fadeSpeed 0.5 and a frame of 0.1
        // seconds, alpha grows by 0.2.
        group->alpha = ui::Group::Clamped(group->alpha + engine().clock.deltaTime() / fadeSpeed);
        co_await routine::NextFrame{};
    }
}

routine::Routine EventManager::FlashOut(ui::Group* group, uint64_t turn) {
    while (group->alpha > 0.0f && fadeTurn_[group] == turn) {
        group->alpha = ui::Group::Clamped(group->alpha - engine().clock.deltaTime() / fadeSpeed);
        co_await routine::NextFrame{};
    }
}

void EventManager::Restart() {
    // Holding the guard on the routine ignores every click until the restart has run to its end.
    controls.HoldWhile(StartRoutine(RestartGame(gameOverFlash, 0.1f)));
}

// Old threats are cleared and scores finalised at full flash, out of the player's sight. Scores
// have to be finalised before StartGame, which resets levelScore and reads the scores again.
routine::Routine EventManager::RestartGame(ui::Group* group, float delay) {
    if (delay != 0.0f) co_await routine::Seconds{delay};
    HideGameOVerMenu();
    HideInGameUI();
    // The latest flash wins: a restart whose flash a later one took over goes no further (two
    // restarts pulling one flash in and out between them left the screen white for good).
    const uint64_t turn = group ? ++fadeTurn_[group] : 0;
    if (group) co_await FlashIn(group, turn);
    if (group && fadeTurn_[group] != turn) co_return;
    TunnelManager::ClearRemainingThreats();
    if (scoreManager) scoreManager->FinaliseScores();
    if (group) co_await FlashOut(group, turn);
    if (group && fadeTurn_[group] != turn) co_return;
    StartGame(false);
    // Once more after the run start's own request: whichever load ends last is the one held.
    RequestInterstitial();
}

void EventManager::MainMenu() {
    GameOver();
    TunnelFlexStop = false;
    RequestBanner();
    HideGameOVerMenu();
}

// Spawning, scoring and input stop at once, while the clean-up waits for half of fadeSpeed. No new
// threats or points can come in during that wait.
void EventManager::GameOver() {
    TunnelManager::generateThreats = false;
    ScoreManager::calculateScore = false;
    if (playerController) playerController->acceptInput = false;
    // The guard holds all clicks through the clean-up and its flash, so a new run cannot start in
    // the middle.
    controls.HoldWhile(StartRoutine(GameOverCleanUp(gameOverFlash, fadeSpeed * 0.5f)));
    if (playerController) playerController->speed = 8.0f;
}

routine::Routine EventManager::GameOverCleanUp(ui::Group* group, float delay) {
    if (delay != 0.0f) co_await routine::Seconds{delay};
    HideInGameUI();
    TunnelManager::ClearRemainingThreats();
    if (scoreManager) scoreManager->FinaliseScores();
    ShowMainMenu();
    // The menu change above happens in any case; only the flash is skipped when one is already
    // running or there is no group.
    if (flashIsActive || !group) co_return;
    flashIsActive = true;
    // If a restart takes the turn during this flash, both calls return early and flashIsActive is
    // still cleared, so later flashes are not blocked.
    const uint64_t turn = ++fadeTurn_[group];
    co_await FlashIn(group, turn);
    co_await FlashOut(group, turn);
    flashIsActive = false;
}

// Abandons the run from the pause screen: the score is zeroed and FinaliseScores is not called,
// unlike in GameOverCleanUp. The clock has to run again before the menus' timed routines can
// progress.
void EventManager::DropPausedRun() {
    engine().clock.timeScale = 1.0f;
    TunnelManager::generateThreats = false;
    ScoreManager::score = 0;
    ScoreManager::calculateScore = false;
    if (playerController) playerController->acceptInput = false;
    TunnelManager::ClearRemainingThreats();
    TunnelFlexStop = false;
}

void EventManager::PauseMenuToMainMenu() {
    DropPausedRun();
    ShowMainMenu();
    HideUI(gamePauseUI);
    // The in-game screen stops taking presses immediately and starts to fade after fadeSpeed
    // seconds, overlapping the main menu's own fade in.
    if (inGameGroup) StartRoutine(FadeOut(inGameGroup, fadeSpeed));
    if (playerController) playerController->speed = 8.0f;
}

void EventManager::PauseMenuToLevelMenu() {
    DropPausedRun();
    HideUI(gamePauseUI);
    if (inGameGroup) StartRoutine(FadeOut(inGameGroup, fadeSpeed));
    if (playerController) playerController->speed = 8.0f;
    // The level menu opens directly, without ShowMainMenu, so its buttons are set up here just
    // before it is shown.
    LevelButton::InitAllButtons(object().scene());
    Show(levelMenuGroup);
}

// Levels 0 to 2 give 15 and every third level adds 1. Level 32 gives 32 / 3 + 15 = 25, so the cap
// from level 33 on joins without a jump.
int EventManager::ForwardSpeed(int level) {
    return level < 33 ? level / 3 + 15 : 25;
}

// The division drops the remainder: speed 15 gives 5 + 10 = 15 and speed 25 gives 8 + 10 = 18,
// each before the bonus.
int EventManager::TurningRate(int forwardSpeed, int bonus) {
    return forwardSpeed / 3 + bonus + 10;
}

int EventManager::RoundHalfEven(float value) {
    // In the default rounding mode nearbyint sends halves to the even neighbour, so 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(static_cast<double>(value)));
}

routine::Routine EventManager::FadeIn(ui::Group* group, float delay) {
    if (Missing(group, "FadeIn", "UI group")) co_return;
    // Each fade takes a new number before its delay, so a newer fade on the same group cancels
    // this one even while it is still waiting.
    const uint64_t turn = ++fadeTurn_[group];
    if (delay != 0.0f) co_await routine::Seconds{delay};
    const float d = fadeSpeed;
    while (group->alpha < 1.0f) {
        // Tested after every frame's wait and before the write, so an overtaken fade does not pull
        // alpha against the newer one.
        if (fadeTurn_[group] != turn) co_return;
        group->alpha += engine().clock.deltaTime() / d;
        co_await routine::NextFrame{};
    }
    // The loop can be skipped or left with alpha at 1 while a newer fade out is still in its
    // delay. Without this second test the group would take presses again.
    if (fadeTurn_[group] != turn) co_return;
    // The group takes presses only once it is fully visible. If alpha was 1 from the start, this
    // happens straight after the delay.
    group->interactable = true;
    group->blocksRaycasts = true;
    group->alpha = 1.0f;
}

routine::Routine EventManager::FadeOut(ui::Group* group, float delay) {
    if (Missing(group, "FadeOut", "UI group")) co_return;
    const uint64_t turn = ++fadeTurn_[group];
    // Presses stop before the delay, so a screen on its way out cannot be clicked while it waits
    // to fade.
    group->interactable = false;
    group->blocksRaycasts = false;
    if (delay != 0.0f) co_await routine::Seconds{delay};
    const float d = fadeSpeed;
    while (group->alpha > 0.0f) {
        if (fadeTurn_[group] != turn) co_return;
        group->alpha -= engine().clock.deltaTime() / d;
        co_await routine::NextFrame{};
    }
    // A newer fade in may own the group by now, and writing 0 would undo its progress.
    if (fadeTurn_[group] != turn) co_return;
    group->alpha = 0.0f;
}

routine::Routine EventManager::FadeTextToFullAlpha(float t, ui::Graphic* i) {
    if (Missing(i, "FadeTextToFullAlpha", "UI graphic")) co_return;
    // Starts from transparent whatever the colour was. Text fades keep no turn number, so two of
    // them on one graphic would both write its alpha; run them one after the other.
    i->color.w = 0.0f;
    while (i->color.w < 1.0f) {
        i->color.w += engine().clock.deltaTime() / t;
        co_await routine::NextFrame{};
    }
}

routine::Routine EventManager::FadeTextToZeroAlpha(float t, ui::Graphic* i) {
    if (Missing(i, "FadeTextToZeroAlpha", "UI graphic")) co_return;
    // Setting 1 first also removes any overshoot left by the last step of the fade in.
    i->color.w = 1.0f;
    while (i->color.w > 0.0f) {
        i->color.w -= engine().clock.deltaTime() / t;
        co_await routine::NextFrame{};
    }
}

routine::Routine EventManager::FadeImageToFullAlpha(float t, ui::Graphic* i) {
    // Checked here as well as in the fade it hands over to, so that the log names this routine.
    if (Missing(i, "FadeImageToFullAlpha", "UI graphic")) co_return;
    co_await FadeTextToFullAlpha(t, i);
}

routine::Routine EventManager::LevelUpText() {
    // The effect, speeds and texts are set before the first wait, so the new level applies at once
    // and only the announcement takes time.
    if (levelUpParticleEffect) levelUpParticleEffect->Play();
    const int level = TunnelManager::currentLevel;
    const int s = ForwardSpeed(level);
    if (playerController) {
        playerController->speed = static_cast<float>(s);
        playerController->rotationSpeed = static_cast<float>(TurningRate(s, 0));
    }
    if (levelText) levelText->text = std::to_string(level + 1);
    if (speedText) speedText->text = std::to_string(s);
    if (levelUpInfoText) levelUpInfoText->text = "LEVEL " + std::to_string(level + 1);

    // Compares the level being played with the stored "Level". Once the stored one has moved past
    // CrazyModeLevel, reaching that level again shows the ordinary text.
    const bool firstTimeAtCrazyLevel =
        level == TunnelManager::CrazyModeLevel &&
        engine().settings->GetInt("Level", 0) == TunnelManager::CrazyModeLevel;
    if (!firstTimeAtCrazyLevel) {
        if (levelUpInfoText) {
            co_await FadeTextToFullAlpha(2.0f, levelUpInfoText);
            co_await FadeTextToZeroAlpha(2.0f, levelUpInfoText);
        }
    } else if (crazyModeAvailableNotification) {
        // The notification waits half a second before it fades in, and the second call's delay
        // keeps it fully visible for 2.5 seconds before it fades out.
        co_await FadeIn(crazyModeAvailableNotification, 0.5f);
        co_await FadeOut(crazyModeAvailableNotification, 2.5f);
    }
}

// One arrow fades in and out in about four seconds. StartGame starts a routine for each arrow, so
// the two run together.
routine::Routine EventManager::InfoArrows(ui::Image* arrow) {
    co_await FadeTextToFullAlpha(2.0f, arrow);
    co_await FadeTextToZeroAlpha(2.0f, arrow);
}

routine::Routine EventManager::NewCharacterEnabledNotification() {
    // Returns quietly, whereas FadeIn would log an error for a missing group.
    if (!newCharacterAlertNotification) co_return;
    co_await FadeIn(newCharacterAlertNotification, 0.5f);
    co_await FadeOut(newCharacterAlertNotification, 2.5f);
}
