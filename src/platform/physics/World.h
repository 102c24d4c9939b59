// World: placeholder until the physics module lands.
#pragma once
namespace physics {
class Collider;
class World {
  public:
    void Step(float /*fixedDeltaTime*/) {}
};
}  // namespace physics
