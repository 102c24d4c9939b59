// VertexListTest: the coincidence rule, the running normal, the hashed grouping against the
// all-pairs reference, and the text forms.
#include "effects/VertexList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "content/Meshes.h"

namespace {

// Positions and normals run in parallel: entry i of both belongs to vertex i, which is the number
// the groups store. Add keeps the two the same length.
struct Points {
    std::vector<glm::vec3> positions, normals;
    void Add(const glm::vec3& p, const glm::vec3& n = {0, 1, 0}) {
        positions.push_back(p);
        normals.push_back(n);
    }
};

// Bit for bit, so that NaN positions compare too.
bool SameBits(const glm::vec3& a, const glm::vec3& b) {
    // Stricter than == in one way and looser in another: 0 and -0 differ here, while two NaNs with
    // the same bits are equal. A vec3 is three floats without padding, so no stray bytes are
    // compared.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Same groups, same order, every field bit for bit.
void ExpectSameGroups(const VertexList& got, const VertexList& want, const char* what) {
    // Has to come first, as the loop indexes both lists by the wanted count. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(got.vertices.size(), want.vertices.size()) << what;
    for (size_t g = 0; g < want.vertices.size(); ++g) {
        const Vertex& a = *got.vertices[g];
        const Vertex& b = *want.vertices[g];
        // Order counts too: the vertex numbers must have joined in the same sequence, not merely
        // form the same set.
        ASSERT_EQ(a.indices, b.indices) << what << ", group " << g;
        ASSERT_TRUE(SameBits(a.oVertex, b.oVertex)) << what << ", group " << g;
        ASSERT_TRUE(SameBits(a.tVertex, b.tVertex)) << what << ", group " << g;
        ASSERT_TRUE(SameBits(a.normal, b.normal)) << what << ", group " << g;
    }
}

TEST(VertexListTest, PositionsJoinBelowOneHundredThousandthApart) {
    const struct {
        glm::vec3 offset;
        size_t groups;
    } cases[] = {
        {{0.000009f, 0, 0}, 1},
        {{0.000011f, 0, 0}, 2},
        {{0, 0, -0.000009f}, 1},
        {{0, -0.000011f, 0}, 2},
        {{0.000006f, 0.000006f, 0.000006f}, 2},  // 0.0000104 apart along the diagonal
        {{0.000005f, 0.000005f, 0.000005f}, 1},  // 0.0000087
    };
    // The second base checks the rule where floats are coarser: near 3.5 they lie about 2.4e-7
    // apart, so the stored offset isn't exactly the one in the table.
    for (const glm::vec3 base : {glm::vec3(0.0f), glm::vec3(1.25f, -3.5f, 0.75f)}) {
        for (const auto& c : cases) {
            Points pts;
            pts.Add(base);
            pts.Add(base + c.offset);
            // Away from the origin the offset is rounded to the coordinates' precision.
            const glm::vec3 d = pts.positions[1] - pts.positions[0];
            // The tolerance squared, with a strict comparison. 0.000006 on three axes gives 3 *
            // 3.6e-11 = 1.08e-10, which is too far; 0.000005 gives 7.5e-11, which joins.
            const bool close = glm::dot(d, d) < 1e-10f;
            const size_t want = close ? 1u : 2u;
            // The table's counts are only checked at the origin. Elsewhere the expected count
            // comes from the distance between the rounded positions.
            if (base == glm::vec3(0.0f)) {
                EXPECT_EQ(want, c.groups) << "the case table";
            }
            EXPECT_EQ(VertexList::GroupAllPairs(pts.positions, pts.normals).vertices.size(), want)
                << c.offset.x << " " << c.offset.y << " " << c.offset.z;
            EXPECT_EQ(VertexList::Group(pts.positions, pts.normals).vertices.size(), want)
                << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        }
    }
}

TEST(VertexListTest, CubeFormsEightCornersWithRunningAverageNormals) {
    const render::MeshRef cube = content::BoxMesh("Cube");
    // Six faces of four vertices: each corner is stored three times, once for each face that meets
    // there.
    ASSERT_EQ(cube->vertexCount(), 24);
    const VertexList list = VertexList::Group(cube->vertices(), cube->normals());
    ASSERT_EQ(list.vertices.size(), 8u);
    for (const auto& g : list.vertices) {
        ASSERT_EQ(g->indices.size(), 3u);
        for (int32_t i : g->indices)
            EXPECT_EQ(cube->vertices()[i], g->oVertex);
        // The box's faces come as +-x, then +-y, then +-z: x is averaged in first, z last,
        // so z weighs one half and x and y one quarter each.
        const glm::vec3 s = glm::sign(g->oVertex);
        // Every new normal is averaged with the result so far: (x, 0, 0), then (x/2, y/2, 0), then
        // (x/4, y/4, z/2). Halves and quarters are exact in floats, so == is fine here. The result
        // isn't of unit length.
        EXPECT_EQ(g->normal, glm::vec3(0.25f * s.x, 0.25f * s.y, 0.5f * s.z));
        EXPECT_TRUE(g->indices[0] < g->indices[1] && g->indices[1] < g->indices[2]);
    }
    ExpectSameGroups(list, VertexList::GroupAllPairs(cube->vertices(), cube->normals()), "cube");
}

TEST(VertexListTest, AVertexNearTwoGroupsJoinsBoth) {
    // Two groups 0.000015 apart; a vertex between them is within the tolerance of each.
    Points pts;
    pts.Add({0, 0, 0}, {1, 0, 0});
    pts.Add({0.000015f, 0, 0}, {0, 1, 0});
    // Has to come last. Placed first, it would start a group that both others, each 0.0000075
    // away, would join, leaving one group instead of two.
    pts.Add({0.0000075f, 0, 0}, {0, 0, 1});
    for (const VertexList& list : {VertexList::GroupAllPairs(pts.positions, pts.normals),
                                   VertexList::Group(pts.positions, pts.normals)}) {
        ASSERT_EQ(list.vertices.size(), 2u);
        // Vertex 2 is in both lists, so the groups don't split the vertices into separate sets,
        // and their index counts add up to more than the vertex count.
        EXPECT_EQ(list.vertices[0]->indices, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(list.vertices[1]->indices, (std::vector<int32_t>{1, 2}));
        // (1, 0, 0) averaged with (0, 0, 1). The shared vertex adds its normal to each group on
        // its own, so neither group sees the other's.
        EXPECT_EQ(list.vertices[0]->normal, glm::vec3(0.5f, 0.0f, 0.5f));
        EXPECT_EQ(list.vertices[1]->normal, glm::vec3(0.0f, 0.5f, 0.5f));
    }
}

TEST(VertexListTest, ContainsAndTryAddIndexCompareWithTheCurrentTargets) {
    VertexList list;
    list.Add(std::make_shared<Vertex>(glm::vec3(1, 0, 0), glm::vec3(0, 0, 2), 0));
    list.Add(std::make_shared<Vertex>(glm::vec3(1.000012f, 0, 0), glm::vec3(0, 0, 4), 1));
    EXPECT_TRUE(list.Contains({1.000006f, 0, 0}));
    // 0.00003 from the first target and 0.000018 from the second: outside the tolerance of both.
    EXPECT_FALSE(list.Contains({1.00003f, 0, 0}));
    // The position is 0.000006 from either target, so a single call adds index 7 to both groups
    // instead of stopping at the first match.
    list.TryAddIndex({1.000006f, 0, 0}, {0, 0, 0}, 7);
    EXPECT_EQ(list.vertices[0]->indices, (std::vector<int32_t>{0, 7}));
    EXPECT_EQ(list.vertices[1]->indices, (std::vector<int32_t>{1, 7}));
    // A zero normal still counts in the average: (4 + 0) / 2 = 2.
    EXPECT_EQ(list.vertices[1]->normal, glm::vec3(0, 0, 2));
    // A moved target is what counts, not the rest position.
    list.vertices[0]->tVertex = {5, 5, 5};
    EXPECT_FALSE(list.Contains({1, 0, 0}));
    EXPECT_TRUE(list.Contains({5, 5, 5}));
}

TEST(VertexListTest, HashedGroupingEqualsTheAllPairsScan) {
    // A fixed seed makes the engine give the same sequence on every run, so a failing trial can be
    // repeated.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Reaches just past the tolerance of 0.00001, so jittered copies land on both sides of it.
    std::uniform_real_distribution<float> jitter(-0.000012f, 0.000012f);
    const float cell = static_cast<float>(VertexList::cellSize);
    for (int trial = 0; trial < 12; ++trial) {
        Points pts;
        std::vector<glm::vec3> seeds;
        // From 20 seeds in the first trial to 185 in the last, with eight vertices drawn for each
        // seed.
        const int seedCount = 20 + trial * 15;
        for (int s = 0; s < seedCount; ++s) {
            glm::vec3 p(unit(rng), unit(rng), unit(rng));
            // Half the seeds sit on cell borders (at every scale of coordinate), where the
            // neighbour cells matter.
            if (s % 2 == 0) {
                const float scale = trial % 3 == 0 ? 1.0f : (trial % 3 == 1 ? 0.001f : 40.0f);
                // Rounds to a whole number of cells, which puts the seed on a border in all three
                // axes. A jittered copy can then fall into the next cell and still be within the
                // tolerance, so a lookup in one cell alone would miss it.
                p = glm::round(p * scale / cell) * cell;
            }
            seeds.push_back(p);
        }
        for (int i = 0; i < seedCount * 8; ++i) {
            // Drawn with repeats: one seed may gather many vertices and another none.
            const glm::vec3& s = seeds[rng() % seeds.size()];
            const int kind = static_cast<int>(rng() % 4);
            glm::vec3 p = s;                                   // an exact copy
            if (kind == 1) p += glm::vec3(jitter(rng), 0, 0);  // near, along an axis
            if (kind == 2) p += glm::vec3(jitter(rng), jitter(rng), jitter(rng));
            if (kind == 3) p = glm::vec3(unit(rng), unit(rng), unit(rng));  // anywhere
            // Random normals make the joining order visible: the running average depends on it, so
            // a group filled in another order would fail the bitwise comparison.
            pts.Add(p, glm::vec3(unit(rng), unit(rng), unit(rng)));
        }
        const VertexList fast = VertexList::Group(pts.positions, pts.normals);
        const VertexList slow = VertexList::GroupAllPairs(pts.positions, pts.normals);
        // The all-pairs scan is the reference, so the hashed version must match its group order,
        // index order and averages, not just its number of groups.
        ExpectSameGroups(fast, slow, ("trial " + std::to_string(trial)).c_str());
        // The clusters really did share and split: neither every vertex alone nor one group.
        EXPECT_LT(fast.vertices.size(), pts.positions.size());
        EXPECT_GT(fast.vertices.size(), seeds.size() / 2);
    }
}

TEST(VertexListTest, NonFiniteAndHugePositionsNeverBreakTheGrouping) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    Points pts;
    for (const glm::vec3& p :
         {glm::vec3(nan, 0, 0), glm::vec3(nan, 0, 0), glm::vec3(inf, 0, 0), glm::vec3(inf, 0, 0),
          glm::vec3(big, big, -big), glm::vec3(big, big, -big), glm::vec3(1e20f, 0, 0),
          glm::vec3(0, 0, 0), glm::vec3(0, 0, 0)})
        pts.Add(p);
    // Seven groups from nine vertices: two for the NaNs, two for the infinities (inf - inf is NaN,
    // and no comparison with NaN holds), and one each for the largest pair, 1e20 and the two
    // zeros. The squared distance from 1e20 to the origin overflows to infinity, which is still
    // not below the tolerance.
    const VertexList fast = VertexList::Group(pts.positions, pts.normals);
    ExpectSameGroups(fast, VertexList::GroupAllPairs(pts.positions, pts.normals), "extremes");
    // NaN and infinity never coincide; the largest floats do, with themselves.
    EXPECT_EQ(fast.vertices.size(), 7u);
}

TEST(VertexListTest, MissingNormalsCountAsZero) {
    const std::vector<glm::vec3> positions = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    // Two kinds of missing normals: none at all, and one for three positions.
    for (const std::vector<glm::vec3>& normals :
         {std::vector<glm::vec3>{}, std::vector<glm::vec3>{{1, 1, 1}}}) {
        const VertexList list = VertexList::Group(positions, normals);
        ASSERT_EQ(list.vertices.size(), 2u);
        // In the second case a normal is given for vertex 0 and still isn't used; averaged with a
        // zero it would have left 0.5 on each axis. An array that is too short therefore counts as
        // no normals at all.
        EXPECT_EQ(list.vertices[0]->normal, glm::vec3(0.0f));
        EXPECT_EQ(list.vertices[0]->indices, (std::vector<int32_t>{0, 1}));
    }
    // Empty input gives an empty list, not a failure.
    EXPECT_TRUE(VertexList::Group({}, {}).vertices.empty());
}

TEST(VertexListTest, TextForms) {
    Vertex v({1.0f, -2.5f, 0.126f}, {0, 1, 0}, 3);
    v.AddIndex(17, {0, 1, 0});
    EXPECT_EQ(v.ToString(), "@ Vertex: (1.00, -2.50, 0.13)\n Indices: 3 17 ");
    // The text shows the moved target and not the rest position. Rounding to two decimals keeps
    // the sign, so -0.004 is written as -0.00.
    v.tVertex = {1234.5678f, 0.0f, -0.004f};
    EXPECT_EQ(v.ToString(), "@ Vertex: (1234.57, 0.00, -0.00)\n Indices: 3 17 ");

    VertexList list;
    EXPECT_EQ(list.ToString(), "Length 0  \n");
    list.Add(std::make_shared<Vertex>(glm::vec3(0, 0, 0), glm::vec3(0), 0));
    list.Add(std::make_shared<Vertex>(glm::vec3(1, 2, 3), glm::vec3(0), 1));
    // Entries follow one another with no line break between them: each ends in the space after its
    // last index, and the next one's @ comes straight after.
    EXPECT_EQ(list.ToString(),
              "Length 2  \n"
              "@ Vertex: (0.00, 0.00, 0.00)\n Indices: 0 "
              "@ Vertex: (1.00, 2.00, 3.00)\n Indices: 1 ");
}

}  // namespace
