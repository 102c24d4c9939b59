// MeshTest: bounds, smooth normals, the version counter and refused input.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/log/Log.h"
#include "platform/render/Mesh.h"

namespace {

using render::Mesh;

// Checks that a mesh keeps its box, normals, version counter and attribute arrays in step with its
// vertices, and that refused input changes nothing but the log. Many of the tests start from
// Quad(), four vertices and two triangles, and compare the mesh before and after a call.
// ErrorLines gathers error messages from its construction to its destruction, so it has to be made
// before the call under test and stay in scope until its lines are read.
struct ErrorLines {
    std::vector<std::string> lines;
    ErrorLines() {
        logging::SetCapture([this](logging::Level level, std::string_view m) {
            // The line is stored as a string of its own, because the view may point at text that
            // is gone once the callback returns.
            if (level == logging::Level::Error) lines.emplace_back(m);
        });
    }
    // The callback holds a pointer to this object, so it has to be taken out before the object
    // dies, or a later log line would write into a dead vector.
    ~ErrorLines() { logging::SetCapture(nullptr); }
};

// A unit quad in the plane z = 2, two triangles, front towards -z (clockwise seen from there).
Mesh Quad() {
    Mesh m("quad");
    m.SetVertices({{0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}});
    // Both triangles use the diagonal from 0 to 2, and index 3 is the highest one in use, which
    // the tests of refused input rely on.
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

TEST(Mesh, SetVerticesComputesTheBox) {
    Mesh m("box");
    EXPECT_EQ(m.bounds().extents, glm::vec3(0.0f));
    m.SetVertices({{-1, 2, 3}, {3, -2, 4}, {1, 0, 5}});
    // Taken axis by axis: x runs from -1 to 3, y from -2 to 2 and z from 3 to 5. The centre is
    // therefore (1, 0, 4) and the half sizes are (2, 2, 1).
    EXPECT_EQ(m.bounds().min(), glm::vec3(-1, -2, 3));
    EXPECT_EQ(m.bounds().max(), glm::vec3(3, 2, 5));
    EXPECT_EQ(m.bounds().center, glm::vec3(1, 0, 4));
    EXPECT_EQ(m.bounds().extents, glm::vec3(2, 2, 1));

    // An override holds until the vertices are set again or the box is recalculated.
    m.SetBounds(render::Bounds(glm::vec3(0), glm::vec3(100)));
    // The Bounds constructor takes the full size and extents are half of it, so 100 reads back as
    // 50.
    EXPECT_EQ(m.bounds().extents, glm::vec3(50));
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds().max(), glm::vec3(3, 2, 5));
    m.Clear();
    EXPECT_EQ(m.bounds().extents, glm::vec3(0.0f));
}

TEST(Mesh, NormalsFaceTheClockwiseSide) {
    Mesh m = Quad();
    // Triangle 0, 1, 2 has the edges (0, 1, 0) and (1, 1, 0) from its first corner, and their
    // cross product is (0, 0, -1), towards the clockwise side.
    m.RecalculateNormals();
    ASSERT_EQ(m.normals().size(), 4u);
    for (const glm::vec3& n : m.normals()) {
        EXPECT_NEAR(n.x, 0.0f, 1e-6f);
        EXPECT_NEAR(n.y, 0.0f, 1e-6f);
        EXPECT_NEAR(n.z, -1.0f, 1e-6f);
    }
}

TEST(Mesh, SharedVertexNormalIsAreaWeighted) {
    // Vertex 0 sits on a big floor triangle (normal +y, area 2) and a small wall triangle
    // (normal -z, area 0.5); vertex 4 is on no triangle.
    Mesh m("corner");
    m.SetVertices({{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {1, 0, 0}, {9, 9, 9}, {0, 1, 0}});
    m.SetTriangles({0, 1, 2, 0, 5, 3});
    m.RecalculateNormals();
    // These are the raw cross products, twice as long as the areas: (0, 0, 2) x (2, 0, 0) = (0, 4,
    // 0) and (0, 1, 0) x (1, 0, 0) = (0, 0, -1). Adding them before normalising weights the floor
    // four to one.
    const glm::vec3 expected = glm::normalize(glm::vec3(0, 4, 0) + glm::vec3(0, 0, -1));
    EXPECT_NEAR(glm::distance(m.normals()[0], expected), 0.0f, 1e-6f);
    // Vertices 1 and 3 belong to one triangle each, so they carry its plain normal with no mixing.
    EXPECT_NEAR(glm::distance(m.normals()[1], glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(m.normals()[3], glm::vec3(0, 0, -1)), 0.0f, 1e-6f);
    // Nothing adds to this vertex; its sum stays zero and must not be divided by its length, which
    // would give NaN.
    EXPECT_EQ(m.normals()[4], glm::vec3(0.0f));
}

TEST(Mesh, EveryChangeBumpsTheVersion) {
    // The entries run in this order on one mesh. SetVertices keeps the count at four so that the
    // attribute arrays of four are accepted, EditVertices needs a vertex 0 to write to, and Clear
    // comes last because it empties the mesh.
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> changes = {
        {"SetVertices",
         [](Mesh& m) {
             m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}});
         }},
        {"SetNormals",
         [](Mesh& m) {
             m.SetNormals(std::vector<glm::vec3>(4, {0, 1, 0}));
         }},
        {"SetUV",
         [](Mesh& m) {
             m.SetUV(std::vector<glm::vec2>(4, {0.5f, 0.5f}));
         }},
        {"SetColors", [](Mesh& m) { m.SetColors(std::vector<glm::vec4>(4, glm::vec4(1))); }},
        {"SetTriangles",
         [](Mesh& m) {
             m.SetTriangles({2, 1, 0});
         }},
        {"SetBounds", [](Mesh& m) { m.SetBounds(render::Bounds()); }},
        {"EditVertices", [](Mesh& m) { m.EditVertices()[0].x += 1.0f; }},
        {"RecalculateBounds", [](Mesh& m) { m.RecalculateBounds(); }},
        {"RecalculateNormals", [](Mesh& m) { m.RecalculateNormals(); }},
        {"MarkDynamic", [](Mesh& m) { m.MarkDynamic(); }},
        {"Clear", [](Mesh& m) { m.Clear(); }},
    };
    Mesh m = Quad();
    for (const auto& [what, change] : changes) {
        const uint64_t before = m.version();
        change(m);
        // Greater, not one more: a change may raise the counter by several steps.
        EXPECT_GT(m.version(), before) << what;
    }
    EXPECT_TRUE(m.isDynamic());  // Clear keeps the hint
}

TEST(Mesh, RefusedInputLeavesTheMeshAsItWas) {
    const std::vector<std::pair<const char*, std::function<bool(Mesh&)>>> cases = {
        {"partial triangle",
         [](Mesh& m) {
             return m.SetTriangles({0, 1});
         }},
        {"index past the vertices",
         [](Mesh& m) {
             // The quad's vertices are 0 to 3, so 4 is the first index out of range.
             return m.SetTriangles({0, 1, 4});
         }},
        {"normals count", [](Mesh& m) { return m.SetNormals(std::vector<glm::vec3>(3)); }},
        {"uv count", [](Mesh& m) { return m.SetUV(std::vector<glm::vec2>(5)); }},
        {"colors count", [](Mesh& m) { return m.SetColors(std::vector<glm::vec4>(1)); }},
        {"fewer vertices than used",
         [](Mesh& m) {
             // The count is what is wrong here: the quad's second triangle uses index 3, which
             // three vertices would leave pointing at nothing.
             return m.SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
         }},
        {"fewer vertices than used, assigned",
         [](Mesh& m) {
             const std::vector<glm::vec3> three{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
             return m.AssignVertices(three);
         }},
    };
    for (const auto& [what, refused] : cases) {
        // A new quad for each case, so a change that slipped through one refusal cannot affect the
        // next.
        Mesh m = Quad();
        const uint64_t version = m.version();
        ErrorLines errors;
        EXPECT_FALSE(refused(m)) << what;
        // Exactly one message per refusal. This has to be an ASSERT, since the next line reads the
        // first entry.
        ASSERT_EQ(errors.lines.size(), 1u) << what;
        EXPECT_NE(errors.lines[0].find("mesh 'quad'"), std::string::npos) << errors.lines[0];
        EXPECT_EQ(m.version(), version) << what;
        EXPECT_EQ(m.vertexCount(), 4) << what;
        EXPECT_EQ(m.triangles(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3})) << what;
        EXPECT_TRUE(m.normals().empty() && m.uv().empty() && m.colors().empty()) << what;
    }
}

TEST(Mesh, NewVertexCountDropsAttributesThatNoLongerMatch) {
    Mesh m = Quad();
    m.RecalculateNormals();
    m.SetUV(std::vector<glm::vec2>(4));
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});  // same count: kept
    EXPECT_EQ(m.normals().size(), 4u);
    EXPECT_EQ(m.uv().size(), 4u);
    // Five vertices no longer match four normals and four texture coordinates, so both are
    // dropped. The indices 0 to 3 still exist, so both triangles stay.
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}});
    EXPECT_TRUE(m.normals().empty());
    EXPECT_TRUE(m.uv().empty());
    EXPECT_EQ(m.triangleCount(), 2);
}

TEST(Mesh, AssignedVerticesReuseTheStorageAndKeepTheContract) {
    Mesh m = Quad();
    m.RecalculateNormals();
    // Kept to tell a copy into the existing buffer from a new buffer; equal contents alone would
    // not show the difference.
    const glm::vec3* storage = m.vertices().data();
    const uint64_t version = m.version();
    const std::vector<glm::vec3> moved{{0, 0, 5}, {0, 2, 5}, {2, 2, 5}, {2, 0, 5}};
    ASSERT_TRUE(m.AssignVertices(moved));
    EXPECT_EQ(m.vertices(), moved);
    EXPECT_EQ(m.vertices().data(), storage);  // no new buffer for the same count
    EXPECT_GT(m.version(), version);
    EXPECT_EQ(m.bounds().max(), glm::vec3(2, 2, 5));
    EXPECT_EQ(m.normals().size(), 4u);  // same count: kept
    std::vector<glm::vec3> more = moved;
    more.push_back({9, 9, 9});
    ASSERT_TRUE(m.AssignVertices(more));
    EXPECT_TRUE(m.normals().empty());
    EXPECT_EQ(m.bounds().max(), glm::vec3(9, 9, 9));
}

TEST(Mesh, VerticesEditedInPlaceGiveTheBoundsOfTheirLatestShape) {
    Mesh m = Quad();
    const glm::vec3* storage = m.vertices().data();
    EXPECT_EQ(m.bounds().max(), glm::vec3(1, 1, 2));
    // Several writes between two looks: the box is that of the last shape.
    for (float reach : {3.0f, 7.0f, 4.0f}) {
        // Writes through the span are plain memory writes the mesh cannot notice, so the call to
        // EditVertices is what announces them. That is why the span is fetched again for each
        // write.
        std::span<glm::vec3> v = m.EditVertices();
        ASSERT_EQ(v.size(), 4u);
        v[2] = {reach, reach, 2.0f};
    }
    EXPECT_EQ(m.vertices().data(), storage);
    // The reach went 3, 7, 4. A box that could grow but not shrink would still say 7.
    EXPECT_EQ(m.bounds().max(), glm::vec3(4, 4, 2));
    EXPECT_EQ(m.bounds().min(), glm::vec3(0, 0, 2));
    // An override lasts until the next write of the vertices.
    m.SetBounds(render::Bounds(glm::vec3(0), glm::vec3(100)));
    EXPECT_EQ(m.bounds().extents, glm::vec3(50));
    m.EditVertices()[0] = {-2, 0, 2};
    EXPECT_EQ(m.bounds().min(), glm::vec3(-2, 0, 2));
    // Vertex 2 still stands at (4, 4, 2) from the loop, so the new box joins that corner with the
    // one just moved to x = -2.
    EXPECT_EQ(m.bounds().max(), glm::vec3(4, 4, 2));
}

}  // namespace
