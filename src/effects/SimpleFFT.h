// SimpleFFT: the spectrum sampler: reads one sound player's spectrum into 64 bands every frame.
//
// Start allocates the 64-band array (zeros) and takes audioSource, or failing that the sound
// player on its own object. With neither it logs a two-line warning and disables itself; the
// zero array stays, so deformers that took it see no spectrum. Otherwise it remembers the
// MeshDeformer on its own object (never read).
//
// Every frame step: the space key going down pauses the source if it plays and resumes it where
// it was if it is paused; a stopped source stays stopped, so the key never starts music where
// the game is silent (the game-over menu); then the array is refilled from
// the source's last fftSize (256) output samples, channel 0, Blackman-Harris window (see
// sound::Spectrum for the scale): two frequency bins a band, enough for the bands and cheap
// enough for every frame. At the mixer's 48 kHz each band is 375 Hz wide; band 0 starts at
// 0 Hz and band 63 ends at 24 kHz (each band's edges sit half a bin, 94 Hz, below b * 375 Hz).
// Nothing is allocated per frame, and the spectrum of a silent source is not computed (zeros).
//
// Spectrum() is the array itself, shared: MeshDeformers keep the pointer and see every later
// write at once. It is empty (nullptr) until Start.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/sound/Spectrum.h"

namespace sound {
class SoundPlayer;
}
class MeshDeformer;

class SimpleFFT : public scene::Behaviour {
  public:
    SimpleFFT() = default;
    // A copy has the source, not the array or the lookups.
    SimpleFFT(const SimpleFFT& other);

    sound::SoundPlayer* audioSource = nullptr;
    MeshDeformer* deformer = nullptr;

    const std::shared_ptr<std::vector<float>>& Spectrum() const { return m_spectrum; }
    int samples() const { return m_samples; }

    void Start() override;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    int m_samples = 64;
    std::shared_ptr<std::vector<float>> m_spectrum;
    static constexpr int fftSize = 256;  // four samples, two bins a band
    sound::Spectrum analyser_{fftSize};
    std::vector<float> output_ = std::vector<float>(fftSize);
};
