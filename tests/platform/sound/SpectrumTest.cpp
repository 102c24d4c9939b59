// SpectrumTest: the window's shape, where a sine lands, the amplitude scale, and refused input.
#include "platform/sound/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBands = 64;

std::vector<float> Sine(double frequency, float amplitude, int count, double phase = 0.3) {
    std::vector<float> s(count);
    for (int n = 0; n < count; ++n)
        s[n] = amplitude *
               static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * n / kRate + phase));
    return s;
}

std::vector<float> Bands(sound::Spectrum& spectrum, const std::vector<float>& samples,
                         int count = kBands) {
    std::vector<float> bands(count, -1.0f);
    spectrum.Compute(samples, bands);
    return bands;
}

int Loudest(const std::vector<float>& bands) {
    return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

// Equal bands from 0 Hz to half the rate: the band that holds frequency f.
int PredictedBand(double f) {
    return static_cast<int>(std::floor(f / (kRate / 2.0 / kBands)));
}

struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        logging::SetCapture([this](logging::Level, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogLines() { logging::SetCapture(nullptr); }
};

TEST(SpectrumTest, WindowIsTheFourTermBlackmanHarris) {
    // Ends a0 - a1 + a2 - a3, quarter points a0 - a2, centre a0 + a1 + a2 + a3.
    constexpr int odd = 1025;
    EXPECT_NEAR(sound::Spectrum::Window(0, odd), 0.00006, 1e-12);
    EXPECT_NEAR(sound::Spectrum::Window(odd - 1, odd), 0.00006, 1e-12);
    EXPECT_NEAR(sound::Spectrum::Window(256, odd), 0.35875 - 0.14128, 1e-12);
    EXPECT_NEAR(sound::Spectrum::Window(512, odd), 1.0, 1e-12);

    sound::Spectrum spectrum;
    const std::vector<float>& w = spectrum.window();
    ASSERT_EQ(static_cast<int>(w.size()), spectrum.fftSize());
    const int n = spectrum.fftSize();
    EXPECT_LT(w.front(), 1e-4f);
    EXPECT_LT(w.back(), 1e-4f);
    // An even size has no middle point: the two middle ones are the peak, just under 1.
    EXPECT_NEAR(w[n / 2 - 1], 1.0f, 1e-4f);
    EXPECT_NEAR(w[n / 2], 1.0f, 1e-4f);
    for (int i = 0; i < n; ++i) {
        ASSERT_FLOAT_EQ(w[i], w[n - 1 - i]) << "symmetric at " << i;
        if (i > 0 && i < n / 2) {
            ASSERT_GT(w[i], w[i - 1]) << "rising towards the centre at " << i;
        }
    }
}

TEST(SpectrumTest, OneKilohertzLandsInThePredictedBand) {
    sound::Spectrum spectrum;
    const std::vector<float> bands = Bands(spectrum, Sine(1000.0, 0.5f, spectrum.fftSize()));
    ASSERT_EQ(PredictedBand(1000.0), 2);
    EXPECT_EQ(Loudest(bands), 2);
    for (int b = 5; b < kBands; ++b)
        EXPECT_LT(bands[b], 1e-3f) << "band " << b << " is far from 1 kHz";
}

TEST(SpectrumTest, SineInsideOneBandReadsItsAmplitude) {
    sound::Spectrum spectrum;
    // Frequencies on the middle bin of a band, so the window's main lobe stays inside it.
    const struct {
        double frequency;
        float amplitude;
    } cases[] = {{2062.5, 0.5f}, {5062.5, 1.0f}, {187.5, 0.25f}, {23812.5, 0.8f}, {12187.5, 0.1f}};
    for (const auto& c : cases) {
        const std::vector<float> bands =
            Bands(spectrum, Sine(c.frequency, c.amplitude, spectrum.fftSize()));
        const int band = PredictedBand(c.frequency);
        EXPECT_EQ(Loudest(bands), band) << c.frequency << " Hz";
        EXPECT_NEAR(bands[band], c.amplitude, c.amplitude * 0.01f) << c.frequency << " Hz";
        for (int b = 0; b < kBands; ++b)
            if (std::abs(b - band) > 1) {
                EXPECT_LT(bands[b], c.amplitude * 1e-3f) << b;
            }
    }
}

TEST(SpectrumTest, SilenceReadsZeroAndEveryBandIsWritten) {
    sound::Spectrum spectrum;
    for (float b : Bands(spectrum, std::vector<float>(spectrum.fftSize(), 0.0f)))
        EXPECT_EQ(b, 0.0f);
    // Non-finite samples count as silence instead of poisoning every band.
    std::vector<float> broken(spectrum.fftSize(), 0.0f);
    broken[10] = std::nanf("");
    broken[20] = INFINITY;
    for (float b : Bands(spectrum, broken))
        EXPECT_EQ(b, 0.0f);
}

TEST(SpectrumTest, ReadsTheNewestSamplesOfALongerOrShorterInput) {
    sound::Spectrum spectrum;
    const int n = spectrum.fftSize();
    const std::vector<float> tone = Sine(3000.0, 0.7f, n);
    const std::vector<float> expected = Bands(spectrum, tone);

    // Older samples before the newest n are ignored.
    std::vector<float> longer = Sine(9000.0, 1.0f, n);
    longer.insert(longer.end(), tone.begin(), tone.end());
    const std::vector<float> fromLonger = Bands(spectrum, longer);
    for (int b = 0; b < kBands; ++b)
        EXPECT_FLOAT_EQ(fromLonger[b], expected[b]) << b;

    // A shorter input is the same as zeros before it.
    const std::vector<float> half(tone.begin() + n / 2, tone.end());
    std::vector<float> padded(n / 2, 0.0f);
    padded.insert(padded.end(), half.begin(), half.end());
    const std::vector<float> fromShort = Bands(spectrum, half);
    const std::vector<float> fromPadded = Bands(spectrum, padded);
    for (int b = 0; b < kBands; ++b)
        EXPECT_FLOAT_EQ(fromShort[b], fromPadded[b]) << b;
}

TEST(SpectrumTest, RefusesUnevenBandsOnceAndReadsZero) {
    LogLines log;
    sound::Spectrum spectrum;
    const std::vector<float> tone = Sine(1000.0, 1.0f, spectrum.fftSize());
    for (int call = 0; call < 3; ++call)
        for (float b : Bands(spectrum, tone, 60))
            EXPECT_EQ(b, 0.0f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("60 bands"), std::string::npos) << log.lines[0];
    // Other counts that split the bins evenly work on the same spectrum.
    EXPECT_EQ(Loudest(Bands(spectrum, tone, 8)), 0);
    EXPECT_EQ(Loudest(Bands(spectrum, tone, 512)), 21);
}

TEST(SpectrumTest, OddTransformSizeFallsBackToTheDefault) {
    LogLines log;
    sound::Spectrum spectrum(1001);
    EXPECT_EQ(spectrum.fftSize(), sound::Spectrum::defaultSize);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("1001"), std::string::npos) << log.lines[0];

    // 128 samples: one 375 Hz bin per band.
    sound::Spectrum small(128);
    const std::vector<float> bands = Bands(small, Sine(1125.0, 0.5f, 128));
    EXPECT_EQ(Loudest(bands), PredictedBand(1125.0));
}

}  // namespace
