// ScoreManager: the run's score, the level progress and its bar, the last and the best score.
//
// UpdateScore (class-wide) is called once for every segment the player passes; it counts only
// while calculateScore is set, raises TunnelManager::levelUp when the level's target is reached
// and fills the level bar. The frame step brings the score text up to date one point a frame.
// GetScores at each run start re-reads "BestScore"; FinaliseScores ends a run's score, storing
// "BestScore" only when beaten.
#pragma once

#include "platform/scene/Behaviour.h"

namespace ui {
class Text;
class Image;
}  // namespace ui
class PlayerController;

class ScoreManager : public scene::Behaviour {
  public:
    PlayerController* playerController = nullptr;  // not used
    static bool calculateScore;
    int lastScore = 0;
    int bestScore = 0;
    static float levelScore;
    static int score;
    int scoreForUI = 0;
    ui::Text* scoreText = nullptr;
    ui::Text* lastText = nullptr;
    ui::Text* bestText = nullptr;
    static ui::Image* levelBar;
    static float levelUpRequiredScore;

    // Creation step: finds "ScoreText", "LastScoreText", "BestScoreText" and "LevelBar", reads
    // "BestScore" and writes the last and best texts.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void UpdateScore();
    void GetScores();
    void FinaliseScores();

    static void ResetClassState();
};
