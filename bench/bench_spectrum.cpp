// bench_spectrum: the per-frame spectrum: the window and FFT alone, and the sampler's whole
// frame step (reading the player's output history, then the bands).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "effects/SimpleFFT.h"
#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/Spectrum.h"

namespace {

void BM_SpectrumCompute(benchmark::State& state) {
    sound::Spectrum spectrum;
    std::vector<float> samples(spectrum.fftSize()), bands(64);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = 0.5f * std::sin(0.13f * static_cast<float>(n)) +
                     0.2f * std::sin(1.7f * static_cast<float>(n));
    for (auto _ : state) {
        spectrum.Compute(samples, bands);
        benchmark::DoNotOptimize(bands.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpectrumCompute)->Unit(benchmark::kMicrosecond);

// The sampler's Update on a playing player, called directly so that only its own work counts.
void BM_SamplerFrameStep(benchmark::State& state) {
    platform::Engine engine(1);
    scene::SceneObject& o = engine.scene.Create("Music");
    auto& player = o.AddBehaviour<sound::SoundPlayer>(sound::Clip::Sine("Tone", 440.0, 10.0));
    player.loop = true;
    auto& fft = o.AddBehaviour<SimpleFFT>();
    player.Play();
    for (int i = 0; i < 5; ++i)
        engine.Frame(1.0 / 60.0);
    for (auto _ : state) {
        fft.Update();
        benchmark::DoNotOptimize(fft.Spectrum()->data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SamplerFrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
