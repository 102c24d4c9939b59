// Camera: a view into the scene (field of view, clip planes, aspect, matrices).
#pragma once

#include "platform/scene/Behaviour.h"

namespace render {

class Camera : public scene::Behaviour {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
};

}  // namespace render
