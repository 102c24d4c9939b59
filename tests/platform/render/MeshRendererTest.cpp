// MeshRendererTest: shared and private materials, what Instantiate shares, world bounds.
#include <memory>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace {

using render::Material;
using render::MaterialRef;
using render::MeshRenderer;

// Builds a small scene and checks how mesh renderers share, copy and replace their materials, and
// how world bounds follow a transform. Two renderers start on one material, so a write through one
// can be looked for through the other. sharedMaterial() hands out what the slot holds, while
// material() and materials() first put a private copy there if the slot has none, and IsPrivate
// tells the two states apart. The engine and the material are rebuilt for each test.
const glm::vec4 red{1, 0, 0, 1};
const glm::vec4 white{1.0f};

class MeshRendererTest : public ::testing::Test {
  protected:
    // The engine and the shared material are declared further down but initialised before this
    // body runs, so both can be used here. A null mesh is enough, as the material tests need no
    // geometry.
    MeshRendererTest() {
        shared->name = "tunnel";
        a = &engine.scene.Create("a").AddBehaviour<MeshRenderer>(nullptr, shared);
        b = &engine.scene.Create("b").AddBehaviour<MeshRenderer>(nullptr, shared);
    }
    platform::Engine engine{1};
    MaterialRef shared = std::make_shared<Material>();
    MeshRenderer* a;
    MeshRenderer* b;
};

TEST_F(MeshRendererTest, SharedMaterialChangesEveryRendererThatUsesIt) {
    a->sharedMaterial()->color = red;
    EXPECT_EQ(b->sharedMaterial()->color, red);
}

TEST_F(MeshRendererTest, PrivateMaterialChangesOnlyItsRenderer) {
    const MaterialRef mine = a->material();
    mine->color = red;
    // Comparing two refs compares addresses, so this asks for a different object, not for
    // different contents.
    EXPECT_NE(mine, shared);
    EXPECT_EQ(shared->color, white);
    EXPECT_EQ(b->sharedMaterial()->color, white);
    // From now on the private copy is what the renderer uses, and no further copy is made.
    EXPECT_EQ(a->sharedMaterial(), mine);
    EXPECT_EQ(a->material(), mine);
    EXPECT_EQ(a->materials().front(), mine);
    EXPECT_TRUE(a->IsPrivate(mine));
    EXPECT_FALSE(b->IsPrivate(shared));
    EXPECT_EQ(mine->name, "tunnel (Instance)");
}

TEST_F(MeshRendererTest, MaterialCopiesSlotZeroMaterialsCopiesEverySlot) {
    const MaterialRef second = std::make_shared<Material>();
    a->sharedMaterials = {shared, second};
    // Called for its side effect on slot 0; the returned ref is not needed.
    a->material();
    EXPECT_NE(a->sharedMaterials[0], shared);
    EXPECT_EQ(a->sharedMaterials[1], second);
    // Slot 0 is private already, so slot 1 is the one still to be copied.
    a->materials();
    EXPECT_NE(a->sharedMaterials[1], second);
    EXPECT_TRUE(a->IsPrivate(a->sharedMaterials[0]) && a->IsPrivate(a->sharedMaterials[1]));
}

TEST_F(MeshRendererTest, AssigningSharedMaterialsEndsPrivacy) {
    // Holding this ref keeps the first copy alive, so a later copy cannot get the same address and
    // the last check stays meaningful.
    const MaterialRef mine = a->material();
    const MaterialRef other = std::make_shared<Material>();
    a->SetSharedMaterial(other);
    EXPECT_FALSE(a->IsPrivate(a->sharedMaterial()));
    const MaterialRef again = a->material();
    EXPECT_NE(again, other);
    EXPECT_NE(again, mine);
}

TEST_F(MeshRendererTest, NoMaterialGivesAPrivateDefault) {
    MeshRenderer& bare = engine.scene.Create("bare").AddBehaviour<MeshRenderer>();
    EXPECT_EQ(bare.sharedMaterial(), nullptr);
    const MaterialRef m = bare.material();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(bare.IsPrivate(m));
}

TEST_F(MeshRendererTest, InstantiateSharesSharedMaterials) {
    scene::SceneObject& copy = engine.scene.Instantiate(b->object());
    MeshRenderer* c = copy.GetBehaviour<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sharedMaterial(), shared);
    // The clone starts on the shared material, so this call makes its first copy and the red stays
    // out of what b uses.
    c->material()->color = red;
    EXPECT_EQ(b->sharedMaterial()->color, white);
}

TEST_F(MeshRendererTest, InstantiateKeepsAPrivateMaterialPrivateToTheOriginal) {
    a->material()->color = red;
    scene::SceneObject& copy = engine.scene.Instantiate(a->object());
    MeshRenderer* c = copy.GetBehaviour<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->sharedMaterial(), a->sharedMaterial());
    EXPECT_EQ(c->sharedMaterial()->color, red);  // looks like the original did
    EXPECT_TRUE(c->IsPrivate(c->sharedMaterial()));
    // The clone's copy was made during Instantiate, so asking for a private material makes no
    // second one.
    EXPECT_EQ(c->material(), c->sharedMaterial());
    c->material()->color = white;
    EXPECT_EQ(a->material()->color, red);
}

TEST_F(MeshRendererTest, WorldBoundsFollowTheObject) {
    auto mesh = std::make_shared<render::Mesh>("cube");
    mesh->SetVertices({{-1, -1, -1}, {1, 1, 1}});
    a->mesh = mesh;
    scene::Transform& t = a->transform();
    t.localPosition = {0, 0, 20};
    t.localScale = {3, 1, 1};
    // The box from -1 to 1 has centre 0 and half size 1; the scale makes the half size (3, 1, 1)
    // and the position moves the centre to z = 20.
    const render::Bounds w = a->worldBounds();
    EXPECT_EQ(w.center, glm::vec3(0, 0, 20));
    EXPECT_EQ(w.extents, glm::vec3(3, 1, 1));
}

}  // namespace
