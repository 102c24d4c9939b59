// bench_mixer: 10 ms of mix (480 frames) over 8 voices, fades, and the device's ring.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/sound/AudioFeed.h"
#include "platform/sound/SoundPlayer.h"

namespace {

constexpr int tenMs = 480;

// Eight players as the game has them: music at the output rate, effects at other rates, mono
// and stereo, all looping so that the load stays the same.
void EightVoices(platform::Engine& e, bool mixedRates) {
    const int rates[] = {48000, 44100, 22050, 32000};
    for (int i = 0; i < 8; ++i) {
        const int rate = mixedRates ? rates[i % 4] : 48000;
        auto& p = e.scene.Create("p").AddBehaviour<sound::SoundPlayer>(
            sound::Clip::Sine("s", 220.0 + 55 * i, 5.0, 0.1f, rate, 1 + i % 2));
        p.loop = true;
        p.Play();
    }
}

void BM_Mix10msEightVoices(benchmark::State& state) {
    platform::Engine e(1);
    EightVoices(e, state.range(0) != 0);
    std::vector<float> out(2 * tenMs);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        e.sound.Mix(out.data(), tenMs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(state.range(0) ? "mixed rates" : "all at 48 kHz");
    state.SetItemsProcessed(state.iterations() * tenMs * 8);
}
BENCHMARK(BM_Mix10msEightVoices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The worst case for the fades: every voice restarted each time, so eight fade in (from a
// non-zero first sample) while eight fade out.
void BM_Mix10msEightRestarts(benchmark::State& state) {
    platform::Engine e(1);
    std::vector<sound::SoundPlayer*> players;
    for (int i = 0; i < 8; ++i) {
        auto& p = e.scene.Create("p").AddBehaviour<sound::SoundPlayer>(
            sound::Clip::Constant("c", 0.1f, 1.0, 44100));
        p.Play();
        players.push_back(&p);
    }
    std::vector<float> out(2 * tenMs);
    for (auto _ : state) {
        for (auto* p : players)
            p->Play();
        std::fill(out.begin(), out.end(), 0.0f);
        e.sound.Mix(out.data(), tenMs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * tenMs * 16);
}
BENCHMARK(BM_Mix10msEightRestarts)->Unit(benchmark::kMicrosecond);

// One frame's trip through the device's ring: the main thread writes 10 ms, the callback side
// pulls it.
void BM_FeedWriteAndPull10ms(benchmark::State& state) {
    sound::AudioFeed feed(512, 2048, 6144);
    std::vector<float> in(2 * tenMs, 0.25f), out(2 * tenMs);
    for (auto _ : state) {
        feed.Write(in.data(), tenMs);
        feed.Pull(out.data(), tenMs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * tenMs);
}
BENCHMARK(BM_FeedWriteAndPull10ms);

}  // namespace

BENCHMARK_MAIN();
