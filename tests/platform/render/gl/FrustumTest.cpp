// FrustumTest: which boxes a camera's view keeps.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl/Frustum.h"

namespace {

TEST(FrustumTest, KeepsBoxesInsideOrCrossingAndDropsThoseWhollyOutside) {
    // GL eye space: looking down -z, 90 degrees, near 1, far 100.
    const gl::Frustum f(glm::perspectiveRH_NO(glm::radians(90.0f), 1.0f, 1.0f, 100.0f));
    struct Case {
        glm::vec3 centre, size;
        bool seen;
    };
    for (const Case& c :
         {Case{{0, 0, -10}, {1, 1, 1}, true}, Case{{0, 0, 10}, {1, 1, 1}, false},  // behind
          Case{{0, 0, -200}, {1, 1, 1}, false},                                    // past far
          Case{{0, 0, -0.2f}, {0.2f, 0.2f, 0.2f}, false},                          // before near
          Case{{12, 0, -10}, {1, 1, 1}, false},       // right of the view
          Case{{-12, 0, -10}, {1, 1, 1}, false},      // left
          Case{{0, 12, -10}, {1, 1, 1}, false},       // above
          Case{{0, -12, -10}, {1, 1, 1}, false},      // below
          Case{{10.5f, 0, -10}, {2, 2, 2}, true},     // crosses the right plane
          Case{{0, 0, 0}, {500, 500, 500}, true}}) {  // holds the whole view
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z);
        EXPECT_EQ(f.Sees(render::Bounds(c.centre, c.size)), c.seen);
    }
}

}  // namespace
