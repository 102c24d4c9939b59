// CharacterCardViewTest: a rider's picture is darkened exactly while its box shows the lock.
#include "flow/CharacterCardView.h"

#include <gtest/gtest.h>

#include "flow/CharacterPickerBox.h"
#include "platform/Engine.h"
#include "platform/ui/RawImage.h"

namespace {

TEST(CharacterCardViewTest, ThePictureIsDarkWhileTheLockShowsAndLitOtherwise) {
    platform::Engine engine{1};
    scene::Scene& s = engine.scene;
    auto& box = s.Create("Box").AddBehaviour<CharacterPickerBox>();
    box.LockedButton = &s.Create("Lock");
    auto& view = s.Create("View").AddBehaviour<ui::RawImage>();
    auto& card = s.Create("Stage").AddBehaviour<CharacterCardView>();
    card.box = &box;
    card.view = &view;
    struct Case {
        bool lockShown;
        glm::vec4 tint;
    };
    for (const Case c :
         {Case{true, card.lockedTint}, Case{false, glm::vec4(1.0f)}, Case{true, card.lockedTint}}) {
        box.LockedButton->SetActive(c.lockShown);
        engine.Frame(1.0 / 60.0);
        EXPECT_EQ(view.color, c.tint) << "lock shown: " << c.lockShown;
    }
    // A box without a lock is never locked.
    box.LockedButton = nullptr;
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(view.color, glm::vec4(1.0f));
}

}  // namespace
