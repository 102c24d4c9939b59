// TunnelManager: the pool of segments, the recycle cadence, threat placement and level changes.
#include "tunnel/TunnelManager.h"

#include <algorithm>
#include <string>

#include "audio/AudioManager.h"
#include "effects/AnimateTunnelManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Body.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelSegment.h"

int TunnelManager::currentLevel = 0;
TunnelSegment* TunnelManager::currentTunnelSegment = nullptr;
int TunnelManager::tunnelSegmentTemplatesCount = 0;
bool TunnelManager::levelUp = false;
bool TunnelManager::levelChange = false;
std::vector<TunnelSegment*> TunnelManager::Recyclables;
std::vector<TunnelSegment*> TunnelManager::activeTunnelSegments;
bool TunnelManager::generateThreats = false;
int TunnelManager::recycleSteps = 0;

void TunnelManager::ResetClassState() {
    currentLevel = 0;
    currentTunnelSegment = nullptr;
    tunnelSegmentTemplatesCount = 0;
    levelUp = false;
    levelChange = false;
    Recyclables.clear();
    activeTunnelSegments.clear();
    generateThreats = false;
    recycleSteps = 0;
}

namespace {
// A stored level from an older, longer list of templates must still index this one.
int ClampLevel(int level, int templateCount) {
    return std::clamp(level, 0, std::max(0, templateCount - 1));
}

// Mistakes in how the scene wired the builder, each said once at creation; play goes on with
// what is there.
void ReportWiringMistakes(TunnelManager& b) {
    const std::string where = "tunnel builder on '" + b.object().name + "': ";
    if (b.tunnelSegmentTemplates.empty())
        logging::Error(where + "no segment templates; the tunnel stays empty");
    for (size_t i = 0; i < b.tunnelSegmentTemplates.size(); ++i)
        if (!b.tunnelSegmentTemplates[i])
            logging::Error(where + "segment template " + std::to_string(i) +
                           " is missing; that level stays empty");
    if (b.recycleFrames < 1) {
        logging::Error(where + "recycleFrames is " + std::to_string(b.recycleFrames) +
                       ", must be at least 1; recycling every frame");
        b.recycleFrames = 1;
    }
}
}  // namespace

void TunnelManager::Awake() {
    store::SettingsStore& settings = *engine().settings;
    const int count = static_cast<int>(tunnelSegmentTemplates.size());
    ReportWiringMistakes(*this);
    if (Set30Lwl) settings.SetInt("Level", CrazyModeLevel);
    if (SetAllLevel) settings.SetInt("Level", count - 1);
    if (ClearAllData) settings.EraseAll();
    currentLevel = ClampLevel(static_cast<int>(settings.GetInt("Level", 0)), count);
    currentTunnelSegment = count > 0 ? tunnelSegmentTemplates[currentLevel] : nullptr;
    Init();
    eventManager = object().scene().FindObjectOfType<EventManager>();
    tunnelSegmentTemplatesCount = count;
}

void TunnelManager::Init() {
    LevelUpRequiredScoreArrange();
    if (!currentTunnelSegment) return;

    scene::Scene& scene = object().scene();
    TunnelSegment* last = nullptr;
    for (int i = 0; i < objectPoolSize; ++i) {
        scene::SceneObject& copy = scene.Instantiate(currentTunnelSegment->object());
        copy.transform().localPosition = {0.0f, 0.0f,
                                          lastTunnelSegmentPosition.z + tunnelSegmentDistance};
        copy.transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        copy.transform().SetParent(&transform(), true);
        last = copy.GetBehaviour<TunnelSegment>();
        last->segmentLevel = currentLevel;
        // Room for every slot's threat at once, so a run never grows the list.
        last->activeThreats.reserve(last->threats.size());
        activeTunnelSegments.push_back(last);
        lastTunnelSegmentPosition = copy.transform().position();
        ++segmentNo;
    }
    if (last)
        for (int j = 0; j < static_cast<int>(last->segments.size()); ++j)
            segmentNumbers.push_back(j);
    // The lists a recycle fills hold at most the pool and its slots: made that long once here,
    // a steady run never allocates for them.
    const size_t pool = static_cast<size_t>(std::max(objectPoolSize, 0));
    Recyclables.reserve(pool);
    tempRecyclables.reserve(pool);
    activeTunnelSegments.reserve(pool);
    segmentsToActivate.reserve(segmentNumbers.size());
    tempMaxThreats = currentTunnelSegment->maxThreats;

    if (animateManager && engine().settings->GetInt("CrazyMode", 0) == 1)
        animateManager->AnimateCrazyMode(true);

    const bool lastLevel = currentLevel + 1 == static_cast<int>(tunnelSegmentTemplates.size());
    if (levelBar) {
        glm::vec4 c = levelBar->color;
        c.w = lastLevel ? 0.0f : 1.0f;
        engine().tweens.Play(tween::Color(*levelBar, c, 0.0f));
    }
    if (maxLevelText) maxLevelText->SetActive(lastLevel);
}

void TunnelManager::Update() {
    frames += 1;
    if (frames % recycleFrames == 0) {
        frames = 0;
        RecycleObjects();
    }
    const int count = static_cast<int>(tunnelSegmentTemplates.size());
    // A level-up left pending at the last level belongs to the level the player is leaving.
    if (levelUp && levelChange) levelUp = false;
    if (levelUp && currentLevel < count - 1) {
        LevelUp();
        if (eventManager) eventManager->StartRoutine(eventManager->LevelUpText());
    }
    if (levelChange) LevelChange();
}

void TunnelManager::RecycleObjects() {
    if (Recyclables.empty()) return;
    ++recycleSteps;
    for (TunnelSegment* s : Recyclables)
        tempRecyclables.push_back(s);

    clocks::Random& random = engine().random;
    for (TunnelSegment* s : tempRecyclables) {
        std::erase(Recyclables, s);
        s->transform().SetPosition(
            {0.0f, 0.0f, lastTunnelSegmentPosition.z + tunnelSegmentDistance});
        lastTunnelSegmentPosition = s->transform().position();
        activeTunnelSegments.push_back(s);

        if (generateThreats) {
            TunnelSegment& t = *currentTunnelSegment;
            const int limit = t.maxThreats;
            const int n = static_cast<int>(segmentNumbers.size());
            tempSegmentNumbers = segmentNumbers;
            const int count = random.Range(0, limit + 1);
            const int roll = random.Range(0, 101);
            if (roll < t.threatChance) {
                for (int k = 0; k < count; ++k) {
                    const int p = random.Range(0, static_cast<int>(tempSegmentNumbers->size()));
                    // An empty list gives p = 0 with nothing to take: a limit above the slot
                    // count is a template error, and the extra draws are simply skipped.
                    if (tempSegmentNumbers->empty()) break;
                    segmentsToActivate.push_back((*tempSegmentNumbers)[p]);
                    tempSegmentNumbers->erase(tempSegmentNumbers->begin() + p);
                }
                s->ActivateThreat(segmentsToActivate);
            }
            if (count >= 1 && n / count <= 2)
                t.maxThreats = n - count - 1;
            else
                t.maxThreats = tempMaxThreats;
        }
        segmentsToActivate.clear();
    }
    ++segmentNo;
    tempRecyclables.clear();
}

void TunnelManager::BuildLevelPool() {
    // The old pool leaves both lists; its segments stay where they are.
    activeTunnelSegments.clear();
    currentTunnelSegment = tunnelSegmentTemplates[currentLevel];
    segmentNo = 0;
    tempSegmentNumbers.reset();
    segmentNumbers.clear();
    Recyclables.clear();
    Init();
}

void TunnelManager::LevelUp() {
    currentLevel += 1;
    BuildLevelPool();
    levelUp = false;
    AudioManager::levelup = true;
    ScoreManager::levelScore = 0.0f;
    store::SettingsStore& settings = *engine().settings;
    if (currentLevel > settings.GetInt("Level", 0)) {
        settings.SetInt("Level", currentLevel);
        CheckAndOpenedNewCharacterALert(currentLevel);
    }
}

void TunnelManager::CheckAndOpenedNewCharacterALert(int level) {
    if (std::find(CharacterLevels.begin(), CharacterLevels.end(), level) == CharacterLevels.end())
        return;
    engine().settings->SetInt("NewCharacterAlert", 1);
    if (level != CrazyModeLevel && eventManager)
        eventManager->StartRoutine(eventManager->NewCharacterEnabledNotification());
}

void TunnelManager::LevelChange() {
    levelUp = false;
    // Reported at creation; with nothing to build there is nothing to change to.
    if (tunnelSegmentTemplates.empty()) {
        levelChange = false;
        return;
    }
    currentLevel = ClampLevel(currentLevel, static_cast<int>(tunnelSegmentTemplates.size()));
    BuildLevelPool();
    ClearOldSegments();
    MovePlayerToFirstSegment();
    levelChange = false;
}

void TunnelManager::ClearOldSegments() {
    scene::Scene& scene = object().scene();
    for (TunnelSegment* s : scene.FindObjectsOfType<TunnelSegment>()) {
        // Templates live outside the tunnel and are never part of the pool.
        if (s->object().parent() != &object()) continue;
        if (s->segmentLevel != currentLevel) scene.Destroy(s->object());
    }
}

void TunnelManager::MovePlayerToFirstSegment() {
    // The first (nearest) segment of the pool Init has just placed.
    if (activeTunnelSegments.empty()) return;
    TunnelSegment* first = activeTunnelSegments.front();
    PlayerController* pc = object().scene().FindObjectOfType<PlayerController>();
    if (!pc || !pc->player) return;
    // Set at once rather than requested for the next physics step: the controller's own move
    // request in that step would replace it.
    glm::vec3 p = pc->player->position();
    p.z = first->transform().position().z;
    pc->player->transform().SetPosition(p);
}

void TunnelManager::LevelUpRequiredScoreArrange() {
    ScoreManager::levelUpRequiredScore = currentLevel < 3 ? 200.0f : 350.0f;
}

void TunnelManager::ClearRemainingThreats() {
    for (TunnelSegment* s : activeTunnelSegments)
        s->RestoreDefaults();
}
