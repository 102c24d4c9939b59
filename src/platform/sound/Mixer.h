// Mixer: placeholder until the sound model lands.
#pragma once
namespace sound {
class Mixer {
  public:
    void Advance(double /*seconds*/) {}
};
}  // namespace sound
