// Canvas: placeholder until the ui module lands.
#pragma once
namespace input { class Input; }
namespace scene { class Scene; }
namespace ui {
class Canvas {
public:
    void DispatchPointer(input::Input& /*input*/, scene::Scene& /*scene*/) {}
};
}  // namespace ui
