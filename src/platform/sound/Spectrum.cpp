// Spectrum: Blackman-Harris window, kissfft real transform, equal bands of bin power.
#include "platform/sound/Spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/log/Log.h"

namespace sound {

// Everything sized by the transform is allocated once in the constructor and reused by Compute;
// keeping it here also keeps kissfft's types out of the header.
struct Spectrum::Impl {
    int size = 0;
    kiss_fftr_cfg plan = nullptr;
    std::vector<float> window;
    std::vector<float> windowed;
    // size / 2 + 1 values, since a real transform also yields the bin at half the sample rate. The
    // bands leave that last one out: of 513 bins at size 1024, they use 0 to 511.
    std::vector<kiss_fft_cpx> bins;
    // Turns the root of a band's bin power into the amplitude of a sine: for a windowed sine of
    // amplitude A the positive bins hold A^2 / 4 * N * sum(w^2) in all.
    float amplitudeScale = 0.0f;
    bool refusedBands = false;

    ~Impl() {
        if (plan) kiss_fftr_free(plan);
    }
};

double Spectrum::Window(int n, int size) {
    // A single point would divide by size - 1 = 0 below.
    if (size < 2) return 1.0;
    const double x = 2.0 * std::numbers::pi * n / (size - 1);
    // At n = 0 every cosine is 1, leaving 0.35875 - 0.48829 + 0.14128 - 0.01168 = 0.00006; at the
    // centre the signs all turn positive and the terms add up to 1.
    return a0 - a1 * std::cos(x) + a2 * std::cos(2.0 * x) - a3 * std::cos(3.0 * x);
}

Spectrum::Spectrum(int fftSize) : impl_(std::make_unique<Impl>()) {
    if (fftSize < 2 || fftSize % 2 != 0) {
        logging::Error("spectrum: a transform of " + std::to_string(fftSize) +
                       " samples is not even and at least 2; using " + std::to_string(defaultSize));
        fftSize = defaultSize;
    }
    Impl& m = *impl_;
    m.size = fftSize;
    m.plan = kiss_fftr_alloc(fftSize, 0, nullptr, nullptr);
    m.window.resize(fftSize);
    m.windowed.resize(fftSize);
    m.bins.resize(fftSize / 2 + 1);
    double sumSquares = 0.0;
    for (int n = 0; n < fftSize; ++n) {
        const double w = Window(n, fftSize);
        m.window[n] = static_cast<float>(w);
        sumSquares += w * w;
    }
    // The root of the power named at amplitudeScale is A / 2 * sqrt(N * sum(w^2)), so this factor
    // brings it back to A.
    m.amplitudeScale = static_cast<float>(2.0 / std::sqrt(fftSize * sumSquares));
}

// Defined here because unique_ptr can only destroy Impl where it is a complete type. A moved-from
// Spectrum has a null impl_, so it may only be destroyed or assigned to.
Spectrum::~Spectrum() = default;
Spectrum::Spectrum(Spectrum&&) noexcept = default;
Spectrum& Spectrum::operator=(Spectrum&&) noexcept = default;

int Spectrum::fftSize() const {
    return impl_->size;
}

const std::vector<float>& Spectrum::window() const {
    return impl_->window;
}

void Spectrum::Compute(std::span<const float> samples, std::span<float> bands) {
    Impl& m = *impl_;
    const int half = m.size / 2;
    const int count = static_cast<int>(bands.size());
    // The zero test must come first, as it keeps the remainder from dividing by zero. With 512
    // bins, 64 bands pass, while 100 would leave 12 bins over.
    if (count == 0 || half % count != 0) {
        for (float& b : bands)
            b = 0.0f;
        if (!m.refusedBands) {
            m.refusedBands = true;
            logging::Error("spectrum: " + std::to_string(count) + " bands do not split the " +
                           std::to_string(half) + " frequency bins of a " + std::to_string(m.size) +
                           "-sample transform evenly; the bands read 0");
        }
        return;
    }

    // The newest fftSize samples, right-aligned; missing older ones are zeros.
    const int given = static_cast<int>(samples.size());
    // At most one of skip and pad is nonzero: for size 1024, 3000 samples give skip 1976, and 1000
    // samples give pad 24.
    const int skip = given > m.size ? given - m.size : 0;
    const int pad = given < m.size ? m.size - given : 0;
    for (int n = 0; n < m.size; ++n) {
        float s = n < pad ? 0.0f : samples[skip + n - pad];
        // One NaN or infinity would otherwise spread through the transform into every bin.
        if (!std::isfinite(s)) s = 0.0f;
        m.windowed[n] = s * m.window[n];
    }
    kiss_fftr(m.plan, m.windowed.data(), m.bins.data());

    const int width = half / count;
    for (int b = 0; b < count; ++b) {
        float power = 0.0f;
        for (int k = b * width; k < (b + 1) * width; ++k)
            power += m.bins[k].r * m.bins[k].r + m.bins[k].i * m.bins[k].i;
        bands[b] = std::sqrt(power) * m.amplitudeScale;
    }
}

}  // namespace sound
