// CharacterStoreManagerTest: the states of the menu's boxes, ownership and the new-character badge.
#include "flow/CharacterStoreManager.h"

#include <gtest/gtest.h>

#include "flow/CharacterPickerBox.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// Builds picker boxes in code, sets the stored level, choice or ownership, calls
// ArrangeCharactersUI and compares what a box then shows. Box() also registers the box with the
// store, so a test only has to create it. The settings carry the state from one arrangement to the
// next: an unlock is written there, and the next call reads it back. No frames run, so the results
// come from the direct calls alone.
class CharacterStoreManagerTest : public ::testing::Test {
  protected:
    CharacterPickerBox& Box(int id, int requiredLevel) {
        scene::Scene& s = engine.scene;
        scene::SceneObject& o = s.Create("Box" + std::to_string(id));
        // The placeholder sprite is neither "has" nor "nohas", so a box whose background was not
        // set fails the comparison.
        o.AddBehaviour<ui::Image>().sprite = "unset";
        auto& b = o.AddBehaviour<CharacterPickerBox>();
        b.CharacterId = id;
        b.RequiredLevel = requiredLevel;
        b.CharacterName = "Name" + std::to_string(id);
        b.HasBg = "has";
        b.NoHasBg = "nohas";
        b.PickButton = &s.Create("PickButton", &o);
        b.PickedButton = &s.Create("PickedButton", &o);
        b.LockedButton = &s.Create("LockedButton", &o);
        b.NewTag = &s.Create("NewTag", &o);
        b.HeadText = &s.Create("HeadText", &o).AddBehaviour<ui::Text>();
        b.HeadText->text = "scene title";
        store->characterPickerBoxes.push_back(&b);
        return b;
    }
    // A snapshot of one box, in the order pick, picked, locked, tag, background. The defaulted
    // comparison checks all five together, so an expected value also states what must be hidden.
    struct Shown {
        bool pick, picked, locked, tag;
        std::string bg;
        bool operator==(const Shown&) const = default;
    };
    static Shown Of(const CharacterPickerBox& b) {
        return {b.PickButton->activeSelf(), b.PickedButton->activeSelf(),
                b.LockedButton->activeSelf(), b.NewTag->activeSelf(),
                b.object().GetBehaviour<ui::Image>()->sprite};
    }

    platform::Engine engine{2};
    // The initializer uses engine, so engine must stay declared above it.
    CharacterStoreManager* store =
        &engine.scene.Create("CharacterStoreManager").AddBehaviour<CharacterStoreManager>();
};

TEST_F(CharacterStoreManagerTest, ABoxUnlocksAtItsLevelShowsTheTagOnceAndIsOwnedFromThen) {
    CharacterPickerBox& b = Box(3, 19);
    engine.settings->SetInt("Level", 18);
    store->ArrangeCharactersUI();
    // The extra parentheses are needed: without them the macro would split the braced list at its
    // commas.
    EXPECT_TRUE((Of(b) == Shown{false, false, true, false, "nohas"}));
    EXPECT_FALSE(store->CheckHasCharacter(3));

    engine.settings->SetInt("Level", 19);
    store->ArrangeCharactersUI();
    EXPECT_TRUE((Of(b) == Shown{true, false, false, true, "has"}));
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-3", 0), 1);

    store->ArrangeCharactersUI();
    EXPECT_TRUE((Of(b) == Shown{true, false, false, false, "has"})) << "the tag shows once";

    // The level drops below the required 19 again, so only the stored ownership can keep the box
    // open.
    engine.settings->SetInt("Level", 0);
    store->ArrangeCharactersUI();
    EXPECT_TRUE((Of(b) == Shown{true, false, false, false, "has"})) << "ownership is kept";
    EXPECT_EQ(b.HeadText->text, "Name3");
}

// The level is not set here. Box 5 needs level 39 and still shows as picked, so the choice is
// looked at before the lock.
TEST_F(CharacterStoreManagerTest, TheChosenBoxShowsAsChosenEvenAboveTheLevel) {
    CharacterPickerBox& chosen = Box(5, 39);
    CharacterPickerBox& player = Box(0, 0);
    CharacterPickerBox& free = Box(1, 0);
    engine.settings->SetInt("SelectedCharacterId", 5);
    store->ArrangeCharactersUI();
    EXPECT_TRUE((Of(chosen) == Shown{false, true, false, false, "has"}));
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-5", 0), 0) << "choosing is not owning";
    // Box 0 is always owned and keeps its scene title and tag.
    EXPECT_TRUE((Of(player) == Shown{true, false, false, true, "has"}));
    EXPECT_EQ(player.HeadText->text, "scene title");
    // A character of level 0 is owned at the first opening.
    EXPECT_TRUE((Of(free) == Shown{true, false, false, true, "has"}));
    EXPECT_TRUE(store->CheckHasCharacter(1));
}

TEST_F(CharacterStoreManagerTest, OwnershipIsStoredUnderItsDecimalKeyOnly) {
    EXPECT_TRUE(store->CheckHasCharacter(0));
    EXPECT_FALSE(store->CheckHasCharacter(12));
    store->AddHasCharacter(12);
    EXPECT_EQ(engine.settings->GetInt("HasCharacter-12", 0), 1);
    EXPECT_TRUE(store->CheckHasCharacter(12));
    // Id 1 is the first digit of the stored 12, so this shows that the whole key is compared.
    EXPECT_FALSE(store->CheckHasCharacter(1));
    engine.settings->SetInt("HasCharacter-4", 2);
    EXPECT_FALSE(store->CheckHasCharacter(4)) << "only 1 means owned";
}

TEST_F(CharacterStoreManagerTest, OpeningTheMenuClearsTheBadgeEvenWithNoBoxes) {
    engine.settings->SetInt("NewCharacterAlert", 1);
    store->ArrangeCharactersUI();
    // The fallback is 1, so this passes only if a 0 was really stored; removing the key would not
    // do.
    EXPECT_EQ(engine.settings->GetInt("NewCharacterAlert", 1), 0);
}

}  // namespace
