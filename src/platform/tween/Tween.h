// Tween: placeholder until the tween module lands.
#pragma once
namespace scene {
class SceneObject;
}
namespace tween {
class Manager {
  public:
    void Advance(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    void KillTargetsOf(const scene::SceneObject& /*object*/) {}
};
}  // namespace tween
