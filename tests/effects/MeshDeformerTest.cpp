// MeshDeformerTest: the solid groups moving as one, the deformation amount term by term, the
// attractor and its relax rule, the directions, easing and the two clocks, the shuffles, and the
// faults it survives.
#include "effects/MeshDeformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "content/Meshes.h"
#include "effects/DeformRig.h"
#include "platform/clock/Random.h"

namespace {

using deformtest::DeformRig;
using deformtest::kDt;
using deformtest::kFrame;
using deformtest::LogLines;
using deformtest::PointsMesh;

// Eight groups of three indices cover the box's corners. Were one copy of a corner pushed along
// its own face normal, or by its own random factor, the solid would tear open there.
TEST(MeshDeformerTest, CubeCornersMoveTogetherAlongTheirAveragedNormal) {
    DeformRig rig(content::BoxMesh("Cube"));
    // Gives each group a factor between 0.7 and 1.3. A factor drawn per vertex instead of per
    // group would pull the three copies apart, and with a factor of 1 throughout that would go
    // unseen.
    rig.deformer->randomPower = 0.3f;
    rig.Frame();
    ASSERT_EQ(rig.deformer->groups().size(), 8u);
    const std::vector<glm::vec3>& v = rig.vertices();
    for (const auto& g : rig.deformer->groups()) {
        ASSERT_EQ(g->indices.size(), 3u);
        const glm::vec3 moved = v[g->indices[0]];
        for (int32_t i : g->indices)
            EXPECT_EQ(v[i], moved) << "the three copies of a corner stay together";
        // Pushed outward along (+-0.25, +-0.25, +-0.5).
        const glm::vec3 push = moved - g->oVertex;
        // Multiplying by the signs of the rest position folds the eight corners onto one, so the
        // same three checks serve them all: outward is positive, and x and y get 0.25 / 0.5 = half
        // of z.
        const glm::vec3 s = glm::sign(g->oVertex);
        EXPECT_GT(push.z * s.z, 0.0f);
        EXPECT_NEAR(push.x * s.x, push.z * s.z * 0.5f, 1e-6f);
        EXPECT_NEAR(push.y * s.y, push.z * s.z * 0.5f, 1e-6f);
    }
    EXPECT_EQ(rig.deformer->Vertices(), v) << "Vertices() is what was written to the mesh";
}

// The rows lie on both sides of the clamp. Power 0.5 is weighted by itself, 0.5 * 0.5 = 0.25 of
// the frame time; 2 and 10 are weighted by 1; -1 is weighted by 0, so there is no push at all.
TEST(MeshDeformerTest, FrameTimeTermWeighsThePowerClampedToOne) {
    // No sampler: the spectrum in use is a single 0, so a = power * frame time * clamp(power).
    const struct {
        float power;
        float amount;
    } cases[] = {
        {0.5f, 0.25f * kDt}, {1.0f, kDt}, {2.0f, 2.0f * kDt}, {10.0f, 10.0f * kDt}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        DeformRig rig(PointsMesh(3));
        rig.deformer->power = c.power;
        rig.Frame();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rig.vertices()[i].y, c.amount, 1e-7f) << "power " << c.power;
        ASSERT_EQ(rig.deformer->offsets()->size(), 1u);
    }
}

// With power 2 the clamp gives 1, so the amount is 2 * (frame time + band * 3). Vertex 5 takes
// band 5: 2 * (0.01667 + 0.05 * 3) = 0.3333, and vertex 69 wraps to the same band and the same
// push.
TEST(MeshDeformerTest, SpectrumBandDrivesTheGroupOfTheSameNumberModuloItsLength) {
    DeformRig rig(PointsMesh(70), true);
    rig.deformer->power = 2.0f;
    rig.deformer->fftPower = 3.0f;
    rig.Frame();  // takes the sampler's (zero) array
    // Because the array is shared, what the test writes into it below reaches the deformer on the
    // next frame without another call.
    ASSERT_EQ(rig.deformer->offsets(), rig.fft->Spectrum()) << "the array itself, not a copy";
    // Each band gets its own value, so a group driven by the wrong band lands at a visibly wrong
    // height.
    for (int b = 0; b < 64; ++b)
        rig.spectrum()[b] = 0.01f * static_cast<float>(b);
    rig.Frame();
    for (int i : {0, 1, 5, 63, 64, 65, 69}) {
        const float band = 0.01f * static_cast<float>(i % 64);
        EXPECT_NEAR(rig.vertices()[i].y, 2.0f * (kDt + band * 3.0f), 1e-6f) << "vertex " << i;
    }
}

TEST(MeshDeformerTest, RandomFactorIsDrawnPerGroupAndSignRuleFollowsDirection) {
    // randomPower above 1: (r + 1) runs from -4 to 6, so some pushes come out negative.
    const DeformationDirection directions[] = {
        DeformationDirection::Positive, DeformationDirection::Negative, DeformationDirection::Both};
    for (DeformationDirection direction : directions) {
        DeformRig rig(PointsMesh(40), false, 7);
        rig.deformer->randomPower = 5.0f;
        rig.deformer->direction = direction;
        rig.Frame();
        // Seeded like the rig's engine, so it repeats the numbers the deformer drew. This holds
        // only while the deformer draws once per group, in vertex order, and nothing draws from
        // the engine's generator before it; the rig has shuffling off.
        clocks::Random same(7);
        int negatives = 0;
        for (int i = 0; i < 40; ++i) {
            const float r = same.Range(-5.0f, 5.0f) + 1.0f;
            // The two ones are the power and its clamped weight, written out to keep the shape of
            // the formula.
            const float a = r * 1.0f * 1.0f * kDt;
            negatives += a < 0.0f;
            const float want = direction == DeformationDirection::Both       ? a
                               : direction == DeformationDirection::Negative ? -std::abs(a)
                                                                             : std::abs(a);
            EXPECT_FLOAT_EQ(rig.vertices()[i].y, want)
                << "vertex " << i << ", direction " << static_cast<int>(direction);
        }
        // Guards the test itself: without a negative amount, Positive and Both would give the same
        // result and the sign rule would go untested.
        EXPECT_GT(negatives, 0);
    }
}

// Calls the sign rule directly, with no frame run. The last row casts a number that names no
// direction and expects it to be treated like Positive.
TEST(MeshDeformerTest, ScaleDeformationTable) {
    DeformRig rig(PointsMesh(1));
    const struct {
        DeformationDirection direction;
        float in, out;
    } cases[] = {
        {DeformationDirection::Positive, -2.0f, 2.0f},
        {DeformationDirection::Positive, 2.0f, 2.0f},
        {DeformationDirection::Negative, 2.0f, -2.0f},
        {DeformationDirection::Negative, -2.0f, -2.0f},
        {DeformationDirection::Both, -2.0f, -2.0f},
        {DeformationDirection::Both, 2.0f, 2.0f},
        {static_cast<DeformationDirection>(7), -2.0f, 2.0f},
    };
    for (const auto& c : cases) {
        rig.deformer->direction = c.direction;
        EXPECT_EQ(rig.deformer->ScaleDeformation(c.in), c.out) << static_cast<int>(c.direction);
    }
}

// A row of points on x at rest distances 0, 0.25, 0.5, 1, 1.5 and 2 from an attractor at the
// deformer's origin; the deformer's object is moved and scaled, so the attractor is found in
// its local space.
struct AttractorRig : DeformRig {
    scene::SceneObject* attractor;
    AttractorRig() : DeformRig(Row()) {
        shape->transform().localPosition = {10.0f, 0.0f, 0.0f};
        shape->transform().localScale = glm::vec3(2.0f);
        attractor = &engine.scene.Create("Attractor");
        attractor->transform().localPosition = {10.0f, 0.0f, 0.0f};
        deformer->approximator = &attractor->transform();
        deformer->reactOnAttractor = true;
    }
    // Static because it runs to build the base class argument, before the members of this struct
    // exist.
    static render::MeshRef Row() {
        auto mesh = std::make_shared<render::Mesh>("Row");
        mesh->SetVertices(
            {{0, 0, 0}, {0.25f, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {2, 0, 0}});
        // The normals point along y while the distances to the attractor lie along x, so a push
        // can be read off without disturbing the rest distances.
        mesh->SetNormals(std::vector<glm::vec3>(6, {0, 1, 0}));
        return mesh;
    }
    // The rest height is 0, so the height of a vertex is its push.
    float Push(int i) const { return vertices()[i].y; }
};

TEST(MeshDeformerTest, AttractorFactorGrowsInsideTheRadiusAndRelaxesAtAndBeyondIt) {
    AttractorRig rig;
    rig.Frame();
    EXPECT_EQ(rig.deformer->approxPosition(), glm::vec3(0.0f));
    // Factor reactionDistance / d = 1.5 / d inside; the rim (d = 1.5) and beyond rest.
    EXPECT_NEAR(rig.Push(1), 6.0f * kDt, 1e-6f);
    // At rest distance 0.5 the factor is 1.5 / 0.5 = 3. One frame is enough to see it in full, as
    // a speed of 60 at 1/60 s covers the whole way.
    EXPECT_NEAR(rig.Push(2), 3.0f * kDt, 1e-6f);
    EXPECT_NEAR(rig.Push(3), 1.5f * kDt, 1e-6f);
    EXPECT_EQ(rig.Push(4), 0.0f) << "at the rim the factor is 1 but the group relaxes";
    EXPECT_EQ(rig.Push(5), 0.0f);
    // Exactly at the attractor: a vanishing factor, no division by zero.
    EXPECT_TRUE(std::isfinite(rig.Push(0)));
    // The tolerance lets through a tiny remainder from the vanishing factor but nothing that could
    // be seen.
    EXPECT_NEAR(rig.Push(0), 0.0f, 1e-30f);
    EXPECT_GT(rig.deformer->approxDistance(), 1.5f) << "the last group measured, d = 2";

    // The attractor moves: found again in local space (half the world offset, scale 2).
    rig.attractor->transform().localPosition = {12.0f, 2.0f, 0.0f};
    rig.Frame();
    // World offset (2, 2, 0) divided by the scale 2 gives (1, 1, 0). A position looked up once at
    // the start would still be the origin.
    EXPECT_EQ(rig.deformer->approxPosition(), glm::vec3(1.0f, 1.0f, 0.0f));
}

// With no radius, not even the group exactly at the attractor counts as inside. The distance still
// reads 0 afterwards, although the points lie up to 2 away, so none of them was measured.
TEST(MeshDeformerTest, AttractorRadiusOfZeroMeasuresNothingAndTheSolidMeshRests) {
    AttractorRig rig;
    rig.deformer->reactionDistance = 0.0f;
    rig.Frames(3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rig.Push(i), 0.0f) << i;
    EXPECT_EQ(rig.deformer->approxDistance(), 0.0f);
}

// With the reaction off the amount is the plain frame time, as if the attractor were not there,
// and the distance stands at 1. The attractor's local position is still refreshed, which matters
// to code that reads it.
TEST(MeshDeformerTest, WithoutTheReactionTheAttractorAndRelaxMeshChangeNothing) {
    for (bool relaxMesh : {false, true}) {
        AttractorRig rig;
        rig.deformer->reactOnAttractor = false;
        rig.deformer->relaxMesh = relaxMesh;
        rig.attractor->transform().localPosition = {12.0f, 2.0f, 0.0f};
        rig.Frame();
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(rig.Push(i), kDt, 1e-7f) << i << " relaxMesh " << relaxMesh;
        EXPECT_EQ(rig.deformer->approxDistance(), 1.0f);
        EXPECT_EQ(rig.deformer->approxPosition(), glm::vec3(1.0f, 1.0f, 0.0f)) << "still placed";
    }
}

TEST(MeshDeformerTest, EasingMovesTheFrameTimeTimesSpeedShareOfTheWay) {
    DeformRig rig(PointsMesh(2));
    rig.deformer->speed = 6.0f;  // 0.1 of the way per frame towards a target of kDt
    float expected = 0.0f;
    for (int frame = 1; frame <= 10; ++frame) {
        rig.Frame();
        // The same recurrence as the easing: each frame covers 0.1 of what is left, so the height
        // goes 0.1, 0.19, 0.271 of the target and never overshoots.
        expected += (kDt - expected) * (kDt * 6.0f);
        EXPECT_NEAR(rig.vertices()[0].y, expected, 1e-8f) << "frame " << frame;
    }
    // The closed form of that recurrence: 0.9 of the gap remains after each frame, so ten frames
    // cover 1 - 0.9^10, about 0.65. It checks the other vertex and does not rely on the running
    // sum.
    EXPECT_NEAR(rig.vertices()[1].y, kDt * (1.0f - std::pow(0.9f, 10.0f)), 1e-7f);
}

// Lists the frames, counted from 1, after which the targets differ from the frame before. The rig
// needs a random factor, since a recomputation that lands on the same targets is not noticed.
std::vector<int> FramesWhereTargetsChanged(DeformRig& rig, int frames, double seconds) {
    std::vector<int> changed;
    // Targets start out as the rest shape, so a recomputation in the very first frame is listed
    // too.
    std::vector<glm::vec3> last = rig.source->vertices();
    for (int f = 1; f <= frames; ++f) {
        rig.Frame(seconds);
        if (rig.deformer->targetVertices() != last) changed.push_back(f);
        last = rig.deformer->targetVertices();
    }
    return changed;
}

TEST(MeshDeformerTest, TargetsAreRecomputedEveryRatePlusOneFrame) {
    DeformRig rig(PointsMesh(4));
    rig.deformer->randomPower = 0.5f;  // every recomputation lands somewhere new
    // 0.125 and 1/32 are exact in binary, so four frames add up to the rate with no rounding. With
    // 1/60 s frames the expiry could slip by a frame.
    rig.deformer->m_rate = 0.125f;
    // Four frames of 1/32 s fill the clock exactly; the fifth finds it expired.
    EXPECT_EQ(FramesWhereTargetsChanged(rig, 20, 1.0 / 32.0), (std::vector<int>{5, 10, 15, 20}));

    // A rate of zero or less never makes the clock wait: the targets change on each frame.
    for (float rate : {0.0f, -1.0f}) {
        DeformRig every(PointsMesh(4));
        every.deformer->randomPower = 0.5f;
        every.deformer->m_rate = rate;
        EXPECT_EQ(FramesWhereTargetsChanged(every, 4, 1.0 / 32.0), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST(MeshDeformerTest, NothingMovesBeforeTheFirstRecomputation) {
    DeformRig rig(content::BoxMesh("Cube"));
    // Three frames are 0.05 s, half the rate, so the clock has not expired yet. The targets still
    // equal the rest shape, which leaves the easing nothing to move towards.
    rig.deformer->m_rate = 0.1f;
    rig.Frames(3);
    EXPECT_EQ(rig.vertices(), rig.source->vertices());
    EXPECT_EQ(rig.deformer->targetVertices(), rig.source->vertices());
}

TEST(MeshDeformerTest, ShufflePermutesInPlaceTheSameWayForBothArraysFromTheSameSource) {
    clocks::Random random(11);
    std::vector<glm::vec3> none, one = {{1, 2, 3}};
    // Comparing addresses shows that the container passed in is the one returned, not a shuffled
    // copy.
    EXPECT_EQ(&MeshDeformer::Shuffle(none, random), &none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(MeshDeformer::Shuffle(one, random), (std::vector<glm::vec3>{{1, 2, 3}}));
    // Lists of zero or one element must leave the generator alone, otherwise they would shift the
    // random numbers that come after them.
    EXPECT_EQ(random.NextU32(), clocks::Random(11).NextU32()) << "nothing drawn for them";

    std::vector<glm::vec3> points;
    std::vector<std::shared_ptr<Vertex>> groups;
    for (int i = 0; i < 100; ++i) {
        points.push_back({static_cast<float>(i), 0, 0});
        // The index stored in each group is its starting place, so the order can be read back
        // after the shuffle.
        groups.push_back(std::make_shared<Vertex>(points.back(), glm::vec3(0), i));
    }
    const auto before = groups;
    // Two generators with the same seed: the order may depend only on the length and the numbers
    // drawn, not on the element type. That keeps two arrays of equal length in step.
    clocks::Random a(5), b(5);
    EXPECT_EQ(&MeshDeformer::Shuffle(points, a), &points);
    EXPECT_EQ(&MeshDeformer::Shuffle(groups, b), &groups);
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(static_cast<float>(groups[i]->indices[0]), points[i].x) << "same permutation";
        order.push_back(groups[i]->indices[0]);
    }
    // Sorted back to 0..99, the list shows that no element was lost or doubled.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(100);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity) << "a permutation";
    EXPECT_NE(order, identity) << "and not the identity";
    EXPECT_TRUE(std::is_permutation(groups.begin(), groups.end(), before.begin()))
        << "the same objects, moved";
}

// The order of the rest positions after each of a few frames that shuffle.
std::vector<std::vector<glm::vec3>> RestOrders(uint64_t seed, int frames) {
    DeformRig rig(PointsMesh(40), false, seed);
    rig.deformer->deformationType = DefromationType::Fractured;
    rig.deformer->shuffleVertices = true;
    rig.deformer->shuffleRate = 0.0f;  // every frame
    std::vector<std::vector<glm::vec3>> orders;
    for (int i = 0; i < frames; ++i) {
        rig.Frame();
        // The rest positions are shuffled in place, so each frame's order is kept as a copy.
        orders.push_back(rig.deformer->restVertices());
    }
    return orders;
}

TEST(MeshDeformerTest, EachShuffleIsANewPermutationAndAReplayMakesTheSameOnes) {
    const auto orders = RestOrders(3, 4);
    // Were every call the same permutation P, the rest order would go P, P.P, P.P.P: the step
    // from one frame to the next would always be the first frame's.
    const auto start = PointsMesh(40)->vertices();
    // For each place in the new order, gives the place the point held in the old one. Finding
    // points by value works because the positions are all distinct.
    auto step = [](const std::vector<glm::vec3>& from, const std::vector<glm::vec3>& to) {
        std::vector<size_t> where;
        for (const glm::vec3& p : to)
            where.push_back(std::find(from.begin(), from.end(), p) - from.begin());
        return where;
    };
    const auto first = step(start, orders[0]);
    EXPECT_FALSE(orders[0] == start) << "the first shuffle moved them";
    for (size_t i = 1; i < orders.size(); ++i)
        EXPECT_FALSE(step(orders[i - 1], orders[i]) == first) << "shuffle " << i + 1;
    // Shuffles must come from the engine's seeded generator: another source of randomness would
    // break this comparison, and with it replays.
    EXPECT_TRUE(RestOrders(3, 4) == orders) << "the same seed, the same shuffles";
    EXPECT_FALSE(RestOrders(4, 4) == orders) << "another seed, other shuffles";
}

TEST(MeshDeformerTest, SolidShuffleChangesWhichBandDrivesWhichGroup) {
    for (bool shuffle : {false, true}) {
        DeformRig rig(PointsMesh(40), true);
        rig.deformer->shuffleVertices = shuffle;
        rig.deformer->shuffleRate = 0.0f;  // every frame
        rig.Frame();
        // Starting at 0.01 rather than 0 gives band 0 a push of its own. The 40 groups are fewer
        // than the 64 bands, so none wraps and each place has a different amount.
        for (int b = 0; b < 64; ++b)
            rig.spectrum()[b] = 0.01f * static_cast<float>(b + 1);
        rig.Frame();
        int moved = 0;
        const auto& groups = rig.deformer->groups();
        for (size_t i = 0; i < groups.size(); ++i) {
            // With one group per vertex, the single index tells which vertex the group at this
            // place moves, wherever the shuffle has put it.
            const int vertex = groups[i]->indices[0];
            moved += vertex != static_cast<int>(i);
            // The band follows the place in the list, not the vertex: the group at place 2 is
            // pushed 0.0167 + 0.03 = 0.0467, whichever vertex it holds.
            EXPECT_NEAR(rig.vertices()[vertex].y, kDt + 0.01f * static_cast<float>(i + 1), 1e-6f)
                << "the group at place " << i << " takes band " << i;
        }
        if (shuffle)
            EXPECT_GT(moved, 0);
        else
            EXPECT_EQ(moved, 0);
    }
}

TEST(MeshDeformerTest, FracturedModeShufflesRestPositionsAndPushesEachVertexAlone) {
    DeformRig rig(content::BoxMesh("Cube"), true);
    rig.deformer->deformationType = DefromationType::Fractured;
    rig.deformer->shuffleVertices = true;
    rig.deformer->shuffleRate = 0.0f;
    rig.Frame();
    for (int b = 0; b < 64; ++b)
        rig.spectrum()[b] = 0.02f * static_cast<float>(b + 1);
    rig.Frame();
    const auto& rest = rig.deformer->restVertices();
    const auto& original = rig.source->vertices();
    EXPECT_TRUE(std::is_permutation(rest.begin(), rest.end(), original.begin()));
    EXPECT_NE(rest, original);
    const auto& normals = rig.source->normals();
    for (size_t j = 0; j < rest.size(); ++j) {
        const float a = kDt + 0.02f * static_cast<float>(j + 1);
        // Only the positions are shuffled. The normal and the band stay with the place j, so a
        // position that moves there is pushed along the normal of the vertex at j in the source
        // mesh.
        const glm::vec3 want = rest[j] + normals[j] * a;
        EXPECT_NEAR(glm::distance(rig.deformer->targetVertices()[j], want), 0.0f, 1e-6f) << j;
        EXPECT_NEAR(glm::distance(rig.vertices()[j], want), 0.0f, 1e-6f) << j;
    }
}

TEST(MeshDeformerTest, DeformsItsOwnCopyOfTheMesh) {
    DeformRig rig(content::BoxMesh("Cube"));
    rig.Frames(2);
    ASSERT_NE(rig.renderer->mesh, rig.source);
    EXPECT_EQ(rig.renderer->mesh, rig.deformer->mesh());
    EXPECT_TRUE(rig.deformer->mesh()->isDynamic());
    EXPECT_EQ(rig.source->vertices(), content::BoxMesh("Cube")->vertices()) << "asset untouched";
    EXPECT_NE(rig.vertices(), rig.source->vertices());

    // A copy of the object deforms a copy of its own, not the original's.
    scene::SceneObject& copy = rig.engine.scene.Instantiate(*rig.shape);
    // Gives the copy its own first frames, in which it makes its mesh and groups, before they are
    // looked at.
    rig.Frames(2);
    auto* copied = copy.GetBehaviour<MeshDeformer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->mesh(), nullptr);
    EXPECT_NE(copied->mesh(), rig.deformer->mesh());
    EXPECT_EQ(copied->groups().size(), 8u);
}

TEST(MeshDeformerTest, SurvivesMissingAndChangingMeshes) {
    {
        // Declared before the engine so that capturing covers the engine's whole life, and limited
        // to this block so that each case sees only its own lines.
        LogLines log;
        platform::Engine engine(1);
        auto& bare = engine.scene.Create("Bare").AddBehaviour<MeshDeformer>();
        engine.Frame(kFrame);
        // The second frame checks that the deformer stays harmless after the fault, not just when
        // it is first met.
        engine.Frame(kFrame);
        EXPECT_TRUE(bare.Vertices().empty());
        EXPECT_TRUE(log.Has("MeshDeformer on 'Bare': the object has no mesh renderer"));
    }
    {
        // A mesh without vertices makes no groups, and the frames run through with empty arrays.
        DeformRig rig(std::make_shared<render::Mesh>("Empty"));
        rig.Frames(3);
        EXPECT_TRUE(rig.deformer->groups().empty());
        EXPECT_TRUE(rig.deformer->Vertices().empty());
        EXPECT_EQ(rig.deformer->mesh()->vertexCount(), 0);
    }
    {
        // No normals: smooth ones are made for the copy, and the tetrahedron swells.
        auto tetra = std::make_shared<render::Mesh>("Tetra");
        tetra->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        tetra->SetTriangles({0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
        LogLines log;
        DeformRig rig(tetra);
        rig.Frame();
        EXPECT_TRUE(log.Has("mesh 'Tetra Instance' has no normals"));
        EXPECT_EQ(rig.deformer->mesh()->normals().size(), 4u);
        // The normals are made on the instance only; the mesh passed in must stay as it was, since
        // other objects may share it.
        EXPECT_TRUE(tetra->normals().empty());
        EXPECT_NE(rig.vertices(), tetra->vertices());
    }
    {
        // Someone else grows the mesh after the groups were made: grouped again, no stray index.
        LogLines log;
        DeformRig rig(PointsMesh(4));
        rig.Frame();
        // Groups hold vertex indices, so they go stale when the count changes. The next frame has
        // to notice the 7 against the 4 it grouped and build the groups again before it uses them.
        rig.deformer->mesh()->SetVertices(
            {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
        rig.Frame();
        EXPECT_TRUE(log.Has("now has 7 vertices, not 4"));
        EXPECT_EQ(rig.deformer->groups().size(), 7u);
        EXPECT_EQ(rig.deformer->Vertices().size(), 7u);
    }
}

TEST(MeshDeformerTest, DeactivateDelayedStopsAfterOneSecondAndKeepsTheShape) {
    DeformRig rig(PointsMesh(3));
    rig.deformer->randomPower = 0.5f;
    rig.Frame();
    rig.deformer->StartRoutine(rig.deformer->DeactivateDelayed());
    // 54 and then 12 more frames check at 0.9 s and 1.1 s, six frames either side of the one
    // second, so the exact frame of the stop does not matter.
    rig.Frames(54);  // 0.9 s
    EXPECT_TRUE(rig.deformer->enabled());
    rig.Frames(12);
    EXPECT_FALSE(rig.deformer->enabled());
    // A copy, to compare with later. With a random factor and targets made anew each frame, a
    // deformer still running would change the shape, so equality afterwards shows it has stopped.
    const std::vector<glm::vec3> held = rig.vertices();
    rig.Frames(10);
    EXPECT_EQ(rig.vertices(), held);
}

}  // namespace
