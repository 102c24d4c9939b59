// GroupTest: nested groups multiply alpha and combine their flags; disabled groups count for
// nothing.
#include "platform/ui/Group.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"

namespace {

class GroupTest : public ::testing::Test {
  protected:
    scene::Scene scene;
    scene::SceneObject& screen = scene.Create("Screen");
    scene::SceneObject& panel = scene.Create("Panel", &screen);
    scene::SceneObject& icon = scene.Create("Icon", &panel);
    ui::Group& outer = screen.AddBehaviour<ui::Group>();
    ui::Group& inner = panel.AddBehaviour<ui::Group>();
};

TEST_F(GroupTest, NestedAlphasMultiply) {
    outer.alpha = 0.5f;
    inner.alpha = 0.4f;
    EXPECT_FLOAT_EQ(inner.EffectiveAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(outer.EffectiveAlpha(), 0.5f);
    // An object without a group of its own takes the product of those above.
    EXPECT_FLOAT_EQ(ui::Group::AlphaAt(icon), 0.2f);
    // A graphic is drawn at its own alpha times that.
    ui::Image& image = icon.AddBehaviour<ui::Image>();
    image.color = {1, 0.5f, 0, 0.5f};
    EXPECT_FLOAT_EQ(image.DrawColor().w, 0.1f);
    EXPECT_FLOAT_EQ(image.DrawColor().y, 0.5f);
}

TEST_F(GroupTest, AlphaOutsideZeroOneCountsAsTheBound) {
    outer.alpha = 1.3f;  // a tween overshooting
    inner.alpha = 0.5f;
    EXPECT_FLOAT_EQ(inner.EffectiveAlpha(), 0.5f);
    outer.alpha = -0.2f;
    EXPECT_FLOAT_EQ(inner.EffectiveAlpha(), 0.0f);
}

TEST_F(GroupTest, DisabledGroupCountsForNothing) {
    outer.alpha = 0.0f;
    outer.interactable = false;
    outer.blocksRaycasts = false;
    outer.SetEnabled(false);
    inner.alpha = 0.5f;
    EXPECT_FLOAT_EQ(inner.EffectiveAlpha(), 0.5f);
    EXPECT_TRUE(ui::Group::InteractableAt(icon));
    EXPECT_TRUE(ui::Group::BlocksRaycastsAt(icon));
}

TEST_F(GroupTest, FlagsCombineDownTheHierarchy) {
    // Any group above that says no decides, wherever it sits; those below it are unaffected.
    outer.interactable = false;
    EXPECT_FALSE(ui::Group::InteractableAt(icon));
    EXPECT_TRUE(ui::Group::BlocksRaycastsAt(icon));
    outer.interactable = true;
    inner.blocksRaycasts = false;
    EXPECT_TRUE(ui::Group::InteractableAt(icon));
    EXPECT_FALSE(ui::Group::BlocksRaycastsAt(icon));
    EXPECT_TRUE(ui::Group::BlocksRaycastsAt(screen));
}

}  // namespace
