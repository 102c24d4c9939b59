// ScoreManager: points per passed segment, the level bar, the score texts and the best score.
#include "player/ScoreManager.h"

#include <cmath>
#include <string>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tunnel/TunnelManager.h"

bool ScoreManager::calculateScore = false;
float ScoreManager::levelScore = 0.0f;
int ScoreManager::score = 0;
ui::Image* ScoreManager::levelBar = nullptr;
float ScoreManager::levelUpRequiredScore = 350.0f;

void ScoreManager::ResetClassState() {
    calculateScore = false;
    levelScore = 0.0f;
    score = 0;
    levelBar = nullptr;
    levelUpRequiredScore = 350.0f;
}

void ScoreManager::Awake() {
    scene::Scene& scene = object().scene();
    scoreText = scene.FindBehaviour<ui::Text>("ScoreText");
    lastText = scene.FindBehaviour<ui::Text>("LastScoreText");
    bestText = scene.FindBehaviour<ui::Text>("BestScoreText");
    levelBar = scene.FindBehaviour<ui::Image>("LevelBar");
    bestScore = static_cast<int>(engine().settings->GetInt("BestScore", 0));
    if (lastText) lastText->text = "Last: " + std::to_string(lastScore);
    if (bestText) bestText->text = "Best: " + std::to_string(bestScore);
}

void ScoreManager::OnDestroy() {
    // The bar belongs to this scene; a later scene must not reach it.
    if (levelBar && &levelBar->object().scene() == &object().scene()) levelBar = nullptr;
}

void ScoreManager::UpdateScore() {
    if (!calculateScore) return;
    score += 1;
    levelScore += 1.0f;
    if (std::fmod(levelScore, levelUpRequiredScore) == 0.0f) TunnelManager::levelUp = true;
    if (levelBar) levelBar->SetFillAmount(levelScore / levelUpRequiredScore);
}

void ScoreManager::Update() {
    if (scoreForUI == score) return;
    if (scoreText) scoreText->text = std::to_string(score);
    // Kept in step when the score is set back, so the text is written once, not every frame.
    scoreForUI = scoreForUI < score ? scoreForUI + 1 : score;
}

void ScoreManager::GetScores() {
    bestScore = static_cast<int>(engine().settings->GetInt("BestScore", 0));
    if (lastText) lastText->text = "Last: " + std::to_string(lastScore);
    if (bestText) bestText->text = "Best: " + std::to_string(bestScore);
}

void ScoreManager::FinaliseScores() {
    lastScore = score;
    if (score > bestScore) {
        engine().settings->SetInt("BestScore", score);
        EventManager::lastPlayBestScore = true;
    }
    score = 0;
    // assign(1, ...) rather than = "0": gcc 12 warns falsely (-Wrestrict) on the literal.
    if (scoreText) scoreText->text.assign(1, '0');
}
