// MeshDeformerSlaveTest: following at full and half strength, the one-frame delay, and staying
// put for a missing master or a different vertex count.
#include "effects/MeshDeformerSlave.h"

#include <gtest/gtest.h>

#include "content/Meshes.h"
#include "effects/DeformRig.h"

namespace {

using deformtest::DeformRig;
using deformtest::PointsMesh;

// The master pushes every vertex of the points mesh straight up by 2 units: with no random
// factor and no sampler, a = power * frame time * clamp(power, 0, 1) = 120 / 60.
struct FollowRig : DeformRig {
    scene::SceneObject* echo = nullptr;
    MeshDeformerSlave* slave = nullptr;
    render::MeshRef echoSource;

    explicit FollowRig(render::MeshRef echoMesh, bool half = false) : DeformRig(PointsMesh(5)) {
        deformer->power = 120.0f;
        echoSource = std::move(echoMesh);
        echo = &engine.scene.Create("Echo");
        echo->transform().localPosition = {0.0f, 0.0f, 30.0f};
        echo->AddBehaviour<render::MeshRenderer>(echoSource, std::make_shared<render::Material>());
        slave = &echo->AddBehaviour<MeshDeformerSlave>();
        slave->m_master = deformer;
        slave->halfPower = half;
    }
    const std::vector<glm::vec3>& echoVertices() const { return slave->mesh()->vertices(); }
};

TEST(MeshDeformerSlaveTest, IdenticalMeshShowsExactlyTheMastersShape) {
    FollowRig rig(PointsMesh(5));
    rig.deformer->randomPower = 0.4f;
    rig.Frame();
    EXPECT_FALSE(rig.slave->following()) << "waits one frame";
    EXPECT_EQ(rig.echoVertices(), rig.echoSource->vertices());
    rig.Frame();
    EXPECT_TRUE(rig.slave->following());
    for (int f = 0; f < 5; ++f) {
        rig.Frame();
        EXPECT_EQ(rig.echoVertices(), rig.deformer->Vertices()) << "frame " << f;
    }
    EXPECT_NE(rig.echoVertices(), rig.echoSource->vertices());
    EXPECT_NE(rig.slave->mesh(), rig.echoSource) << "its own copy";
    EXPECT_EQ(rig.echoSource->vertices(), PointsMesh(5)->vertices());
}

TEST(MeshDeformerSlaveTest, HalfPowerGoesHalfTheWayFromItsOwnRestShape) {
    FollowRig rig(PointsMesh(5), true);
    rig.Frames(4);
    ASSERT_TRUE(rig.slave->following());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(rig.deformer->Vertices()[i].y, 2.0f, 1e-5f);
        EXPECT_NEAR(rig.echoVertices()[i].y, 1.0f, 1e-5f) << i;
        EXPECT_EQ(rig.echoVertices()[i].x, rig.echoSource->vertices()[i].x);
    }
    // The bounds take in the pushed shape.
    EXPECT_NEAR(rig.slave->mesh()->bounds().center.y, 1.0f, 1e-5f);

    // With another rest shape the midpoint is between the two.
    FollowRig wide(PointsMesh(5, 1.0f), true);
    wide.Frames(4);
    EXPECT_NEAR(wide.echoVertices()[4].x, (4.0f * 1.0f + 4.0f * 0.5f) * 0.5f, 1e-5f);
}

TEST(MeshDeformerSlaveTest, StaysPutWithoutACompatibleMaster) {
    for (int count : {4, 6}) {
        FollowRig rig(PointsMesh(count));
        rig.Frames(5);
        EXPECT_FALSE(rig.slave->following()) << count << " vertices";
        EXPECT_EQ(rig.echoVertices(), PointsMesh(count)->vertices());
    }
    {
        FollowRig rig(PointsMesh(5));
        rig.slave->m_master = nullptr;
        rig.Frames(5);
        EXPECT_FALSE(rig.slave->following());
        EXPECT_EQ(rig.echoVertices(), PointsMesh(5)->vertices());
    }
    {
        // A master that never ran has published nothing.
        FollowRig rig(PointsMesh(5));
        rig.deformer->SetEnabled(false);
        rig.Frames(5);
        EXPECT_FALSE(rig.slave->following());
        rig.deformer->SetEnabled(true);
        rig.Frames(3);
        EXPECT_FALSE(rig.slave->following()) << "inert for good";
        EXPECT_EQ(rig.echoVertices(), PointsMesh(5)->vertices());
    }
}

TEST(MeshDeformerSlaveTest, KeepsTheLastShapeWhenTheMasterStops) {
    FollowRig rig(PointsMesh(5));
    rig.deformer->randomPower = 0.4f;
    rig.Frames(4);
    rig.deformer->SetEnabled(false);
    const std::vector<glm::vec3> last = rig.deformer->Vertices();
    rig.Frames(3);
    EXPECT_EQ(rig.echoVertices(), last);
    EXPECT_NE(last, PointsMesh(5)->vertices());
}

}  // namespace
