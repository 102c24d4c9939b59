// Spectrum: band amplitudes of a block of samples, through a Blackman-Harris window and a real FFT.
//
// SimpleFFT calls Compute once per frame on the newest samples of one sound player's output
// (channel 0, SoundPlayer::GetOutputData). One Spectrum keeps its FFT plan and work buffers, so
// Compute allocates nothing.
//
// What Compute promises:
//   - It reads the last fftSize() samples of its input, oldest first; a shorter input counts as
//     zeros before its first sample. Non-finite samples count as 0.
//   - The fftSize() / 2 frequency bins from 0 Hz up to (not including) half the sample rate are
//     split into bands.size() bands of equal width, lowest first: band b holds bins
//     [b * w, (b + 1) * w) with w = fftSize() / 2 / bands.size(). At 48 kHz and the default
//     1024 samples, each of 64 bands is 375 Hz wide (8 bins of 46.875 Hz). Bin k is centred on
//     k * rate / fftSize(), so each band's edges sit half a bin (23 Hz here) below b * 375 Hz.
//   - Each value is the relative amplitude of one band: the root of the band's summed bin power,
//     scaled so that a sine of amplitude A whose energy falls inside one band reads A there
//     (a full-scale sine reads 1). Silence reads 0; values are never negative.
//   - A band count that does not divide fftSize() / 2 (or 0 bands) is refused: the bands read 0
//     and one error line says why, once per Spectrum.
// Main thread only (it owns mutable work buffers).
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace sound {

class Spectrum {
  public:
    static constexpr int defaultSize = 1024;
    // The four Blackman-Harris terms.
    static constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;

    // fftSize must be even and at least 2; anything else is logged and replaced by defaultSize.
    explicit Spectrum(int fftSize = defaultSize);
    ~Spectrum();
    Spectrum(Spectrum&&) noexcept;
    Spectrum& operator=(Spectrum&&) noexcept;
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    int fftSize() const;
    // The symmetric window over fftSize() samples: near 0 at both ends, 1 at the centre.
    const std::vector<float>& window() const;

    void Compute(std::span<const float> samples, std::span<float> bands);

    // The symmetric 4-term Blackman-Harris window of `size` points at point n.
    static double Window(int n, int size);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sound
