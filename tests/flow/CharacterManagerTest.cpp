// CharacterManagerTest: the chosen model, the detectors that follow it, and the pick button.
#include "flow/CharacterManager.h"

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "flow/Character.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "player/ClassState.h"

namespace {

// Runs the character choice against a small scene: a player with two detector objects and six
// models, a menu object and the flow controller. SetUp builds the scene, a test may then store an
// id in the settings, and Manager() comes after that because its first frame applies the stored
// id. The tests compare the results of a choice: which model is active, what activeCharacter
// points to, where the detectors stand and whether the menu closed. The static state is reset
// before and after a test because it outlives the fixture.
class CharacterManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameClassState();
        AudioManager::characterPick = false;
        scene::Scene& s = engine.scene;
        scene::SceneObject& player = s.Create("Player");
        hit = &s.Create("ThreatDetection", &player);
        near = &s.Create("ThreatNearDetection", &player);
        // Ids start at 1, so id n sits at models[n - 1] and id 0 matches no model. The positions
        // differ, id 4 for example stands at (0.4, -1.75, 0.2), so a detector placed at the wrong
        // model is noticed.
        for (int id = 1; id <= 6; ++id) {
            scene::SceneObject& o = s.Create("Model" + std::to_string(id), &player);
            o.transform().localPosition = {0.1f * id, -1.75f, 0.05f * id};
            Character& c = o.AddBehaviour<Character>();
            c.CharacterId = id;
            models.push_back(&c);
        }
        menuModels = &s.Create("CharacterMenuModels");
        flow = &s.Create("GameManager").AddBehaviour<EventManager>();
        flow->charactersMenu3dModels = {menuModels};
        // This is neither a model's position nor a default one, so a later position check passes
        // only if the manager has moved the detectors.
        hit->transform().localPosition = near->transform().localPosition = {9, 9, 9};
    }
    void TearDown() override {
        AudioManager::characterPick = false;
        ResetGameClassState();
    }
    // The fields have to be filled before the frame runs, since that frame already switches models
    // and moves detectors. A test that needs a stored id must therefore set it before calling
    // this.
    CharacterManager& Manager() {
        auto& m = engine.scene.Create("CharacterManager").AddBehaviour<CharacterManager>();
        m.characters = models;
        m.threadDetection = hit;
        m.threadNearDetection = near;
        m.eventManager = flow;
        engine.Frame(1.0 / 16.0);  // the stored choice is applied before the first frame
        return m;
    }
    // With id 0 this expects all six models to be off, which is how the default player is
    // recognised.
    void ExpectOnly(int id) {
        for (Character* c : models)
            EXPECT_EQ(c->object().activeSelf(), c->CharacterId == id) << "model " << c->CharacterId;
    }
    void ExpectDefaultDetectors() {
        EXPECT_EQ(hit->transform().localPosition, glm::vec3(0.0f, -1.75f, 0.0f));
        EXPECT_EQ(near->transform().localPosition, glm::vec3(0.0f, -1.75f, 0.19f));
    }

    platform::Engine engine{2};
    scene::SceneObject* hit = nullptr;
    scene::SceneObject* near = nullptr;
    scene::SceneObject* menuModels = nullptr;
    EventManager* flow = nullptr;
    std::vector<Character*> models;
};

TEST_F(CharacterManagerTest, AFreshInstallRidesTheDefaultPlayerFromCreation) {
    Manager();
    ExpectOnly(0);
    EXPECT_EQ(CharacterManager::activeCharacter, nullptr);
    ExpectDefaultDetectors();
}

TEST_F(CharacterManagerTest, TheStoredChoiceIsOnWithBothDetectorsAtItsPosition) {
    engine.settings->SetInt("SelectedCharacterId", 4);
    Manager();
    ExpectOnly(4);
    EXPECT_EQ(CharacterManager::activeCharacter, models[3]);
    const glm::vec3 at = models[3]->transform().localPosition;
    EXPECT_EQ(hit->transform().localPosition, at);
    EXPECT_EQ(near->transform().localPosition, at);
}

TEST_F(CharacterManagerTest, AStoredIdNoModelCarriesFallsBackToTheDefaultPlayer) {
    for (int id : {42, -3}) {
        SCOPED_TRACE(id);
        CharacterManager& m = Manager();
        // Choosing model 3 first switches a model on, sets activeCharacter and moves the
        // detectors, so the fallback has to undo all three instead of finding them at their
        // defaults.
        m.SetSelectedCharacterNoCloseMenu(3);
        engine.settings->SetInt("SelectedCharacterId", id);
        m.ActivateSelectedCharacter(false);
        ExpectOnly(0);
        EXPECT_EQ(CharacterManager::activeCharacter, nullptr);
        ExpectDefaultDetectors();
    }
}

TEST_F(CharacterManagerTest, ChoosingWithoutClosingStoresAndSwitchesButLeavesMenuAndSound) {
    CharacterManager& m = Manager();
    menuModels->SetActive(true);
    m.SetSelectedCharacterNoCloseMenu(2);
    EXPECT_EQ(engine.settings->GetInt("SelectedCharacterId", 0), 2);
    ExpectOnly(2);
    EXPECT_TRUE(menuModels->activeSelf()) << "the menu stays open";
    EXPECT_FALSE(AudioManager::characterPick);
}

TEST_F(CharacterManagerTest, APickButtonAsksForTheSoundStoresActivatesAndClosesTheMenu) {
    CharacterManager& m = Manager();
    ui::Button& pick = engine.scene.Create("PickButton5").AddBehaviour<ui::Button>();
    pick.AddListener([&m] { m.SetSelectedCharacter(5); });
    for (int round = 0; round < 2; ++round) {  // picking the chosen one again does it all again
        SCOPED_TRACE(round);
        // Flag and menu are put back by hand, so the second round can pass only if picking the
        // already active id 5 raises the flag and closes the menu again.
        AudioManager::characterPick = false;
        menuModels->SetActive(true);
        pick.Click();
        EXPECT_TRUE(AudioManager::characterPick);
        EXPECT_EQ(engine.settings->GetInt("SelectedCharacterId", 0), 5);
        ExpectOnly(5);
        EXPECT_EQ(CharacterManager::activeCharacter, models[4]);
        EXPECT_FALSE(menuModels->activeSelf()) << "the menu closed";
    }
}

}  // namespace
