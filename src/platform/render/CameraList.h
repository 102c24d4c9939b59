// CameraList: the engine's enabled cameras, so the render phase need not search the scene.
//
// A Camera adds itself when it is enabled on an active object and removes itself when it is
// disabled (destroy included). The list keeps the order in which the cameras were enabled.
#pragma once

#include <algorithm>
#include <vector>

namespace render {

class Camera;

class CameraList {
  public:
    void Add(Camera* camera) {
        if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
            cameras_.push_back(camera);
    }
    void Remove(Camera* camera) { std::erase(cameras_, camera); }
    const std::vector<Camera*>& all() const { return cameras_; }
    // A copy of the list that stays valid while cameras come and go; its storage is kept from
    // frame to frame, so taking one allocates nothing once the list has settled.
    const std::vector<Camera*>& Snapshot() const {
        snapshot_.assign(cameras_.begin(), cameras_.end());
        return snapshot_;
    }

  private:
    std::vector<Camera*> cameras_;
    mutable std::vector<Camera*> snapshot_;
};

}  // namespace render
