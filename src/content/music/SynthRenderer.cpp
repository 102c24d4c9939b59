// SynthRenderer: FluidSynth opened at run time, note events applied between blocks of output.
#include "content/music/SynthRenderer.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace music {

namespace {

// The few library calls the renderer makes, looked up once.
struct Fluid {
    decltype(&::new_fluid_settings) newSettings = nullptr;
    decltype(&::delete_fluid_settings) deleteSettings = nullptr;
    decltype(&::fluid_settings_setnum) setNum = nullptr;
    decltype(&::fluid_settings_setint) setInt = nullptr;
    decltype(&::new_fluid_synth) newSynth = nullptr;
    decltype(&::delete_fluid_synth) deleteSynth = nullptr;
    decltype(&::fluid_synth_sfload) sfload = nullptr;
    decltype(&::fluid_synth_program_change) programChange = nullptr;
    decltype(&::fluid_synth_cc) cc = nullptr;
    decltype(&::fluid_synth_noteon) noteOn = nullptr;
    decltype(&::fluid_synth_noteoff) noteOff = nullptr;
    decltype(&::fluid_synth_write_float) writeFloat = nullptr;
    decltype(&::fluid_set_log_function) setLog = nullptr;
    // From the OpenMP runtime the library is built with, when it is: FluidSynth loads a
    // soundfont's samples in parallel, one thread per core, which on a small machine would take
    // the game's core too.
    void (*setOpenMpThreads)(int) = nullptr;
    std::string error;
};

template <class F>
bool Find(void* library, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(library, name));
    if (!out && error.empty()) error = std::string("libfluidsynth.so.3 has no ") + name;
    return out != nullptr;
}

const Fluid& Library() {
    static Fluid fluid;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            fluid.error = std::string(
                              "cannot open libfluidsynth.so.3 (install the package "
                              "libfluidsynth3): ") +
                          (why ? why : "unknown reason");
            return;
        }
        std::string& e = fluid.error;
        bool ok = Find(library, "new_fluid_settings", fluid.newSettings, e);
        ok &= Find(library, "delete_fluid_settings", fluid.deleteSettings, e);
        ok &= Find(library, "fluid_settings_setnum", fluid.setNum, e);
        ok &= Find(library, "fluid_settings_setint", fluid.setInt, e);
        ok &= Find(library, "new_fluid_synth", fluid.newSynth, e);
        ok &= Find(library, "delete_fluid_synth", fluid.deleteSynth, e);
        ok &= Find(library, "fluid_synth_sfload", fluid.sfload, e);
        ok &= Find(library, "fluid_synth_program_change", fluid.programChange, e);
        ok &= Find(library, "fluid_synth_cc", fluid.cc, e);
        ok &= Find(library, "fluid_synth_noteon", fluid.noteOn, e);
        ok &= Find(library, "fluid_synth_noteoff", fluid.noteOff, e);
        ok &= Find(library, "fluid_synth_write_float", fluid.writeFloat, e);
        ok &= Find(library, "fluid_set_log_function", fluid.setLog, e);
        if (!ok) return;
        fluid.setOpenMpThreads =
            reinterpret_cast<void (*)(int)>(dlsym(library, "omp_set_num_threads"));
        // The renderer reports its own failures; the library's chatter would reach stderr from
        // a worker thread.
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid.setLog(level, nullptr, nullptr);
    });
    return fluid;
}

// Owns one synthesizer and its settings for the length of a render.
class Synth {
  public:
    explicit Synth(const Fluid& f) : f_(f) {
        settings_ = f.newSettings();
        if (!settings_) return;
        f.setNum(settings_, "synth.sample-rate", SynthRenderer::kRate);
        f.setNum(settings_, "synth.gain", 0.5);
        f.setInt(settings_, "synth.polyphony", 256);
        f.setInt(settings_, "synth.cpu-cores", 1);
        f.setInt(settings_, "synth.reverb.active", 1);
        f.setInt(settings_, "synth.chorus.active", 1);
        synth_ = f.newSynth(settings_);
    }
    ~Synth() {
        if (synth_) f_.deleteSynth(synth_);
        if (settings_) f_.deleteSettings(settings_);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    fluid_synth_t* get() const { return synth_; }

  private:
    const Fluid& f_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

using Failure = platform::Result<std::vector<float>>;

}  // namespace

std::filesystem::path SynthRenderer::FindSoundFont() {
    for (const char* path :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool SynthRenderer::LibraryAvailable(std::string& why) {
    why = Library().error;
    return why.empty();
}

void SynthRenderer::SetLevel(std::vector<float>& samples, int channels) {
    if (samples.empty() || channels <= 0) return;
    double sum = 0.0;
    float peak = 0.0f;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::fabs(s));
    }
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    if (peak <= 0.0f || rms <= 0.0) return;
    const float gain =
        std::min(static_cast<float>(kLevelRms / rms), kMaxLimiting * kPeakLimit / peak);
    for (float& s : samples)
        s *= gain;
    Limit(samples, channels);
}

void SynthRenderer::Limit(std::vector<float>& samples, int channels) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    if (frames == 0) return;
    // The gain each frame needs to stay under the limit.
    std::vector<float> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(
                peak,
                std::fabs(samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]));
        need[i] = peak > kPeakLimit ? kPeakLimit / peak : 1.0f;
    }
    // Looking ahead: the least gain needed over the next kLookAhead frames (a sliding minimum),
    // then averaged over as many frames behind, so the gain glides down before a peak and is low
    // enough at it.
    constexpr size_t kLookAhead = 48;  // 1 ms
    std::vector<float> ahead(frames);
    std::vector<size_t> window;  // indexes of need, their values increasing
    size_t front = 0;
    for (size_t k = frames; k-- > 0;) {
        while (window.size() > front && need[window.back()] >= need[k])
            window.pop_back();
        window.push_back(k);
        while (window[front] >= k + kLookAhead)
            ++front;
        ahead[k] = need[window[front]];
        if (front > 4096) {
            window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(front));
            front = 0;
        }
    }
    // Rising back towards 1 slowly (about 80 ms), so the limiting does not flutter.
    const float release = 1.0f - std::exp(-1.0f / (0.08f * kRate));
    double running = 0.0;
    float gain = 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        running += ahead[i];
        if (i >= kLookAhead) running -= ahead[i - kLookAhead];
        const size_t count = std::min(i + 1, kLookAhead);
        // Each of the averaged minima covers frame i, so the average is no more than need[i].
        const float smooth = static_cast<float>(running / static_cast<double>(count));
        gain = smooth < gain ? smooth : gain + release * (smooth - gain);
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] *= gain;
    }
}

platform::Result<std::vector<float>> SynthRenderer::Render(const Score& score,
                                                           const std::filesystem::path& soundFont,
                                                           const std::atomic<bool>* cancel) {
    const Fluid& f = Library();
    if (!f.error.empty()) return Failure::Fail(f.error);
    // The setting is the calling thread's own: this render's parallel parts stay on it.
    if (f.setOpenMpThreads) f.setOpenMpThreads(1);
    Synth synth(f);
    if (!synth.get()) return Failure::Fail("FluidSynth could not make a synthesizer");
    if (f.sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return Failure::Fail(soundFont.string() + ": FluidSynth cannot load this soundfont");

    for (const Instrument& in : score.instruments) {
        const int ch = in.channel - 1;
        f.programChange(synth.get(), ch, in.program - 1);
        f.cc(synth.get(), ch, 7, in.volume);
        f.cc(synth.get(), ch, 10, in.pan);
        f.cc(synth.get(), ch, 91, in.reverb);
        f.cc(synth.get(), ch, 93, 0);
    }

    const std::vector<NoteEvent> events = Perform(score, kRate);
    const int64_t body = static_cast<int64_t>(std::llround(score.Seconds() * kRate));
    const int64_t total = body + static_cast<int64_t>(kTailSeconds * kRate);
    std::vector<float> out(static_cast<size_t>(total) * 2, 0.0f);
    int64_t at = 0;
    auto renderTo = [&](int64_t frame) {
        frame = std::min(frame, total);
        while (at < frame) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return false;
            const int n = static_cast<int>(std::min<int64_t>(frame - at, 4096));
            float* buffer = out.data() + at * 2;
            f.writeFloat(synth.get(), n, buffer, 0, 2, buffer, 1, 2);
            at += n;
        }
        return true;
    };
    for (const NoteEvent& e : events) {
        if (!renderTo(e.frame)) return Failure::Fail("rendering of '" + score.name + "' cancelled");
        if (e.velocity > 0)
            f.noteOn(synth.get(), e.channel - 1, e.key, e.velocity);
        else
            f.noteOff(synth.get(), e.channel - 1, e.key);
    }
    if (!renderTo(total)) return Failure::Fail("rendering of '" + score.name + "' cancelled");

    if (score.loop) {
        // What rings past the last bar belongs to the loop's start.
        for (int64_t i = body * 2; i < total * 2; ++i)
            out[static_cast<size_t>(i - body * 2) % (static_cast<size_t>(body) * 2)] +=
                out[static_cast<size_t>(i)];
        out.resize(static_cast<size_t>(body) * 2);
    }
    SetLevel(out, 2);
    return out;
}

}  // namespace music
