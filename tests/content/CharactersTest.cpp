// CharactersTest: the built roster and menu work together without a warning.
#include "content/Characters.h"
#include "content/Sounds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "flow/CharacterPickerBox.h"
#include "flow/EventManager.h"
#include "flow/MainMenuCharacterAnim.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "player/ClassState.h"

namespace {

// Builds the sounds, riders and character menu on a small hand-made scene, then checks the roster
// and the path from opening the menu to riding the picked character. SetUp creates the objects the
// builders are given and keeps pointers to them; each test then calls BuildCharacters and runs a
// frame before it looks. Log lines at any level but Info collect in complaints, which both tests
// expect to be empty at the end.
constexpr double kFrame = 1.0 / 16.0;

class CharactersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The active character is a static and outlives a test, so class state is reset here and
        // again in TearDown.
        ResetGameClassState();
        // Installed before anything is built, so complaints made while building count too. Each
        // line is copied into a string because a view need not outlive the call.
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            if (level != logging::Level::Info) complaints.emplace_back(line);
        });
        scene::Scene& s = engine.scene;
        s.Create("Mute");
        content::BuildSounds(engine);  // the flow controller's music players and the mute
        flow = &s.Create("GameManager").AddBehaviour<EventManager>();
        player = &s.Create("Player");
        s.Create("Hit Detector", player);
        s.Create("Near Detector", player);
        menu = &s.Create("CharacterMenu");
    }
    void TearDown() override {
        // The capture holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        logging::SetCapture(nullptr);
        ResetGameClassState();
    }

    platform::Engine engine{2};
    EventManager* flow = nullptr;
    scene::SceneObject* player = nullptr;
    scene::SceneObject* menu = nullptr;
    std::vector<std::string> complaints;
};

TEST_F(CharactersTest, SixModelsWithTheirLevelsAndOneBoxPerIdIncludingTheDefaultPlayer) {
    content::BuildCharacters(engine, *player, *menu);
    engine.Frame(kFrame);
    std::set<int> modelIds;
    std::set<float> turns;
    for (Character* c : engine.scene.FindObjectsOfType<Character>(true)) {
        modelIds.insert(c->CharacterId);
        turns.insert(c->AdditionalRotationSpeed);
        EXPECT_EQ(&c->transform().parent()->object(), player);
        EXPECT_EQ(c->transform().localPosition, glm::vec3(0.0f, -1.75f, 0.0f));
    }
    EXPECT_EQ(modelIds, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // A set drops duplicates, so six entries for six riders means no two share a turning speed.
    EXPECT_EQ(turns.size(), 6u) << "every rider steers differently";
    // A vector keeps order and duplicates, so a repeated or misplaced box fails as well. Id 0 has
    // a box but no model, which makes seven boxes for six models.
    std::vector<std::pair<int, int>> levels;
    for (CharacterPickerBox* b : engine.scene.FindObjectsOfType<CharacterPickerBox>(true))
        levels.push_back({b->CharacterId, b->RequiredLevel});
    EXPECT_EQ(levels, (std::vector<std::pair<int, int>>{
                          {0, 0}, {1, 0}, {2, 19}, {3, 24}, {4, 29}, {5, 34}, {6, 39}}));
    EXPECT_EQ(CharacterManager::activeCharacter, nullptr) << "a fresh install rides id 0";
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(CharactersTest, OpeningTheMenuAndPickingARiderRunsTheWholeWay) {
    // Level 30 lies between the 29 that rider 4 requires and the 34 of rider 5, so exactly one of
    // the two is owned below.
    engine.settings->SetInt("Level", 30);
    content::BuildCharacters(engine, *player, *menu);
    engine.Frame(kFrame);
    ASSERT_NE(flow->mainMenuCharacter, nullptr);
    ASSERT_NE(flow->mainMenuCharacter->GetBehaviour<MainMenuCharacterAnim>(), nullptr);
    flow->ShowCharactersMenu();
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-4", 0), 1) << "level 30 owns rider 4";
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-5", 0), 0);
    scene::SceneObject* pick = engine.scene.Find("PickButton4");
    ASSERT_NE(pick, nullptr);
    // The click takes effect at once: the active character is checked with no frame in between.
    pick->GetBehaviour<ui::Button>()->Click();
    ASSERT_NE(CharacterManager::activeCharacter, nullptr);
    EXPECT_EQ(CharacterManager::activeCharacter->CharacterId, 4);
    EXPECT_TRUE(flow->mainMenuCharacter->activeSelf()) << "the menu closed";
    // Forty frames of 1/16 s are 2.5 s of running.
    for (int i = 0; i < 40; ++i)  // run, die and the show go on without a complaint
        engine.Frame(kFrame);
    CharacterManager::activeCharacter->MoveAnim();
    CharacterManager::activeCharacter->DieAnim();
    engine.Frame(kFrame);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
