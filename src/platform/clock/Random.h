// Random: the engine's one seeded random source.
//
// The same seed gives the same sequence on every machine (own generator and own range mapping,
// no std:: distributions, whose results differ between standard libraries).
//   Range(int min, int max)      [min, max); an empty or inverted range gives min
//   Range(float min, float max)  [min, max]
//   InsideUnitSphere()           a point uniformly inside the ball of radius 1
//   value()                      [0, 1]
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace clocks {

class Random {
  public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    int Range(int min, int max);
    float Range(float min, float max);
    float value();
    glm::vec3 InsideUnitSphere();

    uint32_t NextU32();

  private:
    uint64_t seed_ = 0;
    uint64_t state_[2] = {0, 0};
};

}  // namespace clocks
