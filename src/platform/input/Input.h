// Input: placeholder until the input module lands.
#pragma once
namespace input {
class Input {
public:
    void BeginFrame() {}
};
class Source {
public:
    virtual ~Source() = default;
    virtual void Pump(Input& input, double unscaledTime) = 0;
};
}  // namespace input
