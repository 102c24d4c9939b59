// ShaderGlobalsTest: values by name, defaults for names never set.
#include <gtest/gtest.h>

#include "platform/render/ShaderGlobals.h"

namespace {

// Sets floats, vectors and matrices by name and reads them back, with zero or the identity for
// absent names.
TEST(ShaderGlobals, AbsentNamesReadZeroOrIdentity) {
    render::ShaderGlobals g;
    EXPECT_EQ(g.GetGlobalFloat("_HORIZON"), 0.0f);
    EXPECT_EQ(g.GetGlobalVector("_HORIZON"), glm::vec4(0.0f));
    EXPECT_EQ(g.GetGlobalMatrix("_Camera2World"), glm::mat4(1.0f));
}

TEST(ShaderGlobals, LastSetWinsAndKindsAreSeparate) {
    render::ShaderGlobals g;
    g.SetGlobalFloat("_BEND_X", 0.5f);
    g.SetGlobalFloat("_BEND_X", -2.0f);
    // This puts 2 on the diagonal; the next line replaces the fourth column.
    glm::mat4 m(2.0f);
    m[3] = glm::vec4(1, 2, 3, 1);
    g.SetGlobalMatrix("_Camera2World", m);
    g.SetGlobalVector("_BEND_X", glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(g.GetGlobalFloat("_BEND_X"), -2.0f);
    EXPECT_EQ(g.GetGlobalVector("_BEND_X"), glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(g.GetGlobalMatrix("_Camera2World"), m);
    EXPECT_EQ(g.GetGlobalFloat("_bend_x"), 0.0f);  // names are case-sensitive
    // Two sets of one name leave one entry, and reading the absent "_bend_x" adds none.
    EXPECT_EQ(g.floats().size(), 1u);
}

}  // namespace
