// Sounds: the music and effect players, the synthesized effects, the music's start and the mute
// control.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "audio/AudioManager.h"
#include "audio/ClickSound.h"
#include "content/music/MusicCache.h"
#include "content/music/MusicFeed.h"
#include "content/music/MusicWorker.h"
#include "content/music/ScoreFile.h"
#include "content/music/SynthRenderer.h"
#include "flow/Character.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace content {

namespace {

constexpr int kRate = 48000;
constexpr double kTau = 2.0 * std::numbers::pi;

// A sound of `seconds`, each sample voice(t), under an envelope that rises over `attack` and
// falls over `release` with half a cosine each: no step at either end, so no click.
sound::ClipRef Shaped(std::string name, double seconds, double attack, double release,
                      const std::function<double(double)>& voice) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double envelope = 1.0;
        if (t < attack) envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
        const double left = seconds - t;
        if (left < release)
            envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(0.0, left) / release);
        samples[static_cast<size_t>(i)] = static_cast<float>(envelope * voice(t));
    }
    return sound::Clip::Create(std::move(name), std::move(samples), kRate, 1);
}

// A phase that follows a changing frequency smoothly.
class Sweep {
  public:
    Sweep(double fromHz, double toHz, double seconds, bool exponential = true)
        : from_(fromHz), to_(toHz), seconds_(seconds), exponential_(exponential) {}
    // The phase at t, for t rising one sample at a time.
    double At(double t) {
        const double k = std::min(1.0, t / seconds_);
        const double hz =
            exponential_ ? from_ * std::pow(to_ / from_, k) : from_ + (to_ - from_) * k;
        phase_ += kTau * hz / kRate;
        return phase_;
    }

  private:
    double from_, to_, seconds_;
    bool exponential_;
    double phase_ = 0.0;
};

// Noise from a fixed generator, softened by a one-pole low-pass (0 < smooth <= 1).
class Noise {
  public:
    explicit Noise(double smooth, uint32_t seed = 7) : smooth_(smooth), state_(seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        const double white = static_cast<double>(state_ >> 8) / (1u << 23) - 1.0;
        value_ += smooth_ * (white - value_);
        return value_;
    }

  private:
    double smooth_;
    uint32_t state_;
    double value_ = 0.0;
};

// A struck tone: partials 1, 2, 3 at the given weights, decaying at `decay` per second.
double Bell(double t, double hz, double decay, double second = 0.3, double third = 0.1) {
    if (t < 0.0) return 0.0;
    const double p = kTau * hz * t;
    return std::exp(-decay * t) *
           (std::sin(p) + second * std::sin(2 * p) + third * std::sin(3 * p));
}

// A short rise at each note's start, so struck notes inside a sound do not click either.
double Onset(double t) {
    return t <= 0.0 ? 0.0 : std::min(1.0, t / 0.003);
}

std::map<std::string, sound::ClipRef> MakeEffects() {
    std::map<std::string, sound::ClipRef> fx;
    {
        Sweep s(520, 880, 0.11);
        fx["Move"] = Shaped("Move", 0.11, 0.004, 0.03, [s](double t) mutable {
            const double p = s.At(t);
            return 0.3 * std::exp(-14 * t) * (std::sin(p) + 0.2 * std::sin(2 * p));
        });
    }
    {
        Sweep s(110, 40, 0.5);
        Noise n(0.25);
        fx["Impact"] = Shaped("Impact", 0.5, 0.003, 0.08, [s, n](double t) mutable {
            return 0.38 * std::exp(-7 * t) * std::sin(s.At(t)) +
                   0.28 * std::exp(-25 * t) * n.Next();
        });
    }
    fx["Level Up"] = Shaped("Level Up", 0.65, 0.003, 0.1, [](double t) {
        const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
        double v = 0.0;
        for (int k = 0; k < 4; ++k)
            v += Onset(t - 0.09 * k) * Bell(t - 0.09 * k, notes[k], 6.0);
        return 0.16 * v;
    });
    fx["Error"] = Shaped("Error", 0.32, 0.004, 0.03, [](double t) {
        // Two low buzzes, each in its own smooth window.
        double window = 0.0;
        for (double start : {0.0, 0.17}) {
            const double u = (t - start) / 0.14;
            if (u > 0.0 && u < 1.0) window = std::sin(std::numbers::pi * u);
        }
        const double p = kTau * 190.0 * t;
        return 0.2 * window * (std::sin(p) + 0.3 * std::sin(3 * p) + 0.15 * std::sin(5 * p));
    });
    fx["Pick"] = Shaped("Pick", 0.24, 0.003, 0.05, [](double t) {
        return 0.26 *
               (Onset(t) * Bell(t, 880.0, 14.0) + Onset(t - 0.08) * Bell(t - 0.08, 1320.0, 12.0));
    });
    fx["Click"] = Shaped("Click", 0.05, 0.002, 0.015, [](double t) {
        const double p = kTau * 1800.0 * t;
        return 0.35 * std::exp(-90 * t) * (std::sin(p) + 0.3 * std::sin(2 * p));
    });

    // One death per character, each in the character's own material.
    {
        Sweep s(300, 120, 0.45);  // a pebble cracks and drops
        Noise n(0.6, 11);
        fx["Death 1"] = Shaped("Death 1", 0.45, 0.002, 0.08, [s, n](double t) mutable {
            return 0.2 * std::exp(-30 * t) * n.Next() + 0.3 * std::exp(-8 * t) * std::sin(s.At(t));
        });
    }
    {
        Sweep s(2000, 300, 0.5);  // a spark crackles out
        Noise n(0.9, 23);
        fx["Death 2"] = Shaped("Death 2", 0.5, 0.002, 0.08, [s, n](double t) mutable {
            const double crackle = std::fmod(t * 37.0, 1.0) < 0.35 ? n.Next() : 0.2 * n.Next();
            return 0.18 * std::exp(-6 * t) * crackle + 0.2 * std::exp(-5 * t) * std::sin(s.At(t));
        });
    }
    fx["Death 3"] = Shaped("Death 3", 0.4, 0.002, 0.06, [](double t) {  // a crate knocks twice
        double v = 0.0;
        for (double at : {0.0, 0.09})
            for (double hz : {220.0, 340.0, 510.0})
                v += Onset(t - at) *
                     (t >= at ? std::exp(-28 * (t - at)) * std::sin(kTau * hz * (t - at)) : 0.0);
        return 0.16 * v;
    });
    {
        Sweep s(1400, 180, 0.4);  // a dart zips away
        fx["Death 4"] = Shaped("Death 4", 0.4, 0.003, 0.08, [s](double t) mutable {
            const double p = s.At(t);
            double saw = 0.0;
            for (int k = 1; k <= 6; ++k)
                saw += std::sin(k * p) / k;
            return 0.2 * std::exp(-4 * t) * saw;
        });
    }
    fx["Death 5"] = Shaped("Death 5", 0.36, 0.002, 0.04, [](double t) {  // bubbles pop
        double v = 0.0;
        for (double at : {0.0, 0.09, 0.18}) {
            const double u = t - at;
            if (u > 0.0 && u < 0.07) {
                const double hz = 400.0 + 500.0 * u / 0.07;
                v += std::sin(std::numbers::pi * u / 0.07) * std::sin(kTau * hz * u);
            }
        }
        return 0.3 * v;
    });
    {
        Sweep s(70, 28, 0.9);  // a titan falls
        Noise n(0.05, 5);
        fx["Death 6"] = Shaped("Death 6", 0.9, 0.004, 0.2, [s, n](double t) mutable {
            const double p = s.At(t);
            return std::exp(-3.5 * t) * (0.32 * std::sin(p) + 0.1 * std::sin(2 * p)) +
                   0.7 * std::exp(-6 * t) * n.Next();
        });
    }
    return fx;
}

const std::map<std::string, sound::ClipRef>& Effects() {
    static const std::map<std::string, sound::ClipRef> effects = MakeEffects();
    return effects;
}

constexpr float kMusicVolume = 0.55f;

sound::SoundPlayer& Player(scene::SceneObject& o, sound::ClipRef clip, bool loop) {
    auto& player = o.AddBehaviour<sound::SoundPlayer>(std::move(clip));
    player.loop = loop;
    return player;
}

// What a note file is for, by the start of its name.
bool SlotOf(const std::string& stem, music::Slot& slot) {
    const std::pair<const char*, music::Slot> kinds[] = {{"crazy-menu", music::Slot::CrazyMenu},
                                                         {"crazy-run", music::Slot::CrazyRun},
                                                         {"menu", music::Slot::Menu},
                                                         {"run", music::Slot::Run}};
    for (const auto& [prefix, s] : kinds)
        if (stem.rfind(prefix, 0) == 0) {
            slot = s;
            return true;
        }
    return false;
}

// The note files of the folder that are tracks, sorted by name.
std::vector<std::filesystem::path> TrackFiles(const std::filesystem::path& folder,
                                              std::error_code& ec) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        music::Slot slot;
        if (entry.path().extension() == ".txt" && SlotOf(entry.path().stem().string(), slot))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the note files and starts the worker on a "Music" object; false (with the line that says
// why already logged) when there is no way to render, so the generated tones stay.
bool StartMusic(platform::Engine& engine, const SoundOptions& options, sound::SoundPlayer& menu,
                sound::SoundPlayer& crazyMenu) {
    const std::filesystem::path font =
        options.soundFont.empty() ? music::SynthRenderer::FindSoundFont() : options.soundFont;
    std::error_code ec;
    if (font.empty() || !std::filesystem::is_regular_file(font, ec)) {
        logging::Warning("music: no General MIDI soundfont" +
                         (font.empty() ? std::string() : " at " + font.string()) +
                         " (install the package timgm6mb-soundfont); playing generated tones");
        return false;
    }
    if (std::string why; !music::SynthRenderer::LibraryAvailable(why)) {
        logging::Warning("music: " + why + "; playing generated tones");
        return false;
    }

    const std::vector<std::filesystem::path> files = TrackFiles(options.musicFolder, ec);
    if (ec) {
        logging::Warning("music: cannot read " + options.musicFolder.string() + " (" +
                         ec.message() + "); playing generated tones");
        return false;
    }

    // The menu of the mode the game opens in comes first, then that mode's runs.
    const bool crazy = engine.settings->GetInt("CrazyMode", 0) == 1;
    const music::Slot order[] = {
        crazy ? music::Slot::CrazyMenu : music::Slot::Menu,
        crazy ? music::Slot::CrazyRun : music::Slot::Run,
        crazy ? music::Slot::Menu : music::Slot::CrazyMenu,
        crazy ? music::Slot::Run : music::Slot::CrazyRun,
    };
    std::vector<music::MusicJob> jobs;
    for (music::Slot wanted : order)
        for (const auto& file : files) {
            music::Slot slot;
            SlotOf(file.stem().string(), slot);
            if (slot != wanted) continue;
            std::string text;
            auto score = music::LoadScore(file, text);
            if (!score) {
                logging::Error("music: " + score.error());
                continue;
            }
            jobs.push_back({slot, std::move(*score), music::MusicCache::KeyFor(text, font)});
        }
    if (jobs.empty()) {
        logging::Warning("music: no usable note files in " + options.musicFolder.string() +
                         "; playing generated tones");
        return false;
    }

    // Silent until the real tracks come: the flow controller may start them before.
    menu.clip = sound::Clip::Silence("Menu (waiting)", 1.0, kRate, 2);
    crazyMenu.clip = sound::Clip::Silence("Crazy Menu (waiting)", 1.0, kRate, 2);
    auto& feed = engine.scene.Create("Music").AddBehaviour<music::MusicFeed>();
    feed.menu = &menu;
    feed.crazyMenu = &crazyMenu;
    auto ready = std::make_shared<music::ReadyQueue>();
    std::optional<music::MusicCache> cache;
    if (!options.cacheFolder.empty()) cache.emplace(options.cacheFolder);
    feed.Use(ready,
             std::make_unique<music::MusicWorker>(std::move(jobs), font, std::move(cache), ready));
    return true;
}

}  // namespace

platform::Result<int> CheckMusic(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::vector<std::filesystem::path> files = TrackFiles(folder, ec);
    if (ec)
        return platform::Result<int>::Fail(folder.string() + ": cannot be read (" + ec.message() +
                                           ")");
    for (const auto& file : files) {
        std::string text;
        auto score = music::LoadScore(file, text);
        if (!score) return platform::Result<int>::Fail(score.error());
    }
    return static_cast<int>(files.size());
}

sound::ClipRef Effect(const std::string& name) {
    auto it = Effects().find(name);
    return it == Effects().end() ? nullptr : it->second;
}

const std::vector<std::string>& EffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& [name, clip] : Effects())
            all.push_back(name);
        return all;
    }();
    return names;
}

const MusicTracks& InRunTracks() {
    // Short tracks keep a run's changes of track within a few seconds of each other.
    static const MusicTracks tracks{
        {sound::Clip::Sine("Run A", 220.0, 3.0, 0.25f),
         sound::Clip::Sine("Run B", 262.0, 4.0, 0.25f),
         sound::Clip::Sine("Run C", 330.0, 2.5, 0.25f)},
        {sound::Clip::Sine("Crazy Run A", 392.0, 3.0, 0.25f),
         sound::Clip::Sine("Crazy Run B", 466.0, 2.0, 0.25f),
         sound::Clip::Sine("Crazy Run C", 523.0, 3.5, 0.25f)},
    };
    return tracks;
}

void BuildSounds(platform::Engine& engine, const SoundOptions& options) {
    scene::Scene& scene = engine.scene;
    auto& menu = Player(scene.Create("BGM"), sound::Clip::Sine("Menu", 174.6, 4.0, 0.2f), true);
    auto& crazyMenu = Player(scene.Create("BGMCrazyMode"),
                             sound::Clip::Sine("Crazy Menu", 349.2, 4.0, 0.2f), true);
    auto& game = Player(scene.Create("BGMGame"), nullptr, false);
    // The music sits under the effects, with room for both: its peaks are at 0.89.
    for (sound::SoundPlayer* music : {&menu, &crazyMenu, &game}) {
        music->volume = kMusicVolume;
        music->channel = sound::Channel::Music;  // the music volume's; the rest are effects
    }
    if (!options.musicFolder.empty()) StartMusic(engine, options, menu, crazyMenu);

    // The mute control exists before the audio manager, which finds its image when created.
    scene::SceneObject* mute = scene.Find("Mute");
    if (mute) {
        auto* image = mute->GetBehaviour<ui::Image>();
        if (!image) image = &mute->AddBehaviour<ui::Image>();
        image->sprite = kUnmutedSprite;
    }

    scene::SceneObject& root = scene.Create("AudioManager");
    Player(scene.Create("Movement", &root), Effect("Move"), false);
    Player(scene.Create("Impact", &root), Effect("Impact"), false);
    Player(scene.Create("LevelUp", &root), Effect("Level Up"), false);
    Player(scene.Create("ErrorSound", &root), Effect("Error"), false);
    Player(scene.Create("CharacterPickSound", &root), Effect("Pick"), false);
    // Added last: the manager finds its children when it wakes, at once.
    auto& audio = root.AddBehaviour<AudioManager>();
    audio.mutedSprite = kMutedSprite;
    audio.unmutedSprite = kUnmutedSprite;

    if (mute) {
        auto* button = mute->GetBehaviour<ui::Button>();
        if (!button) button = &mute->AddBehaviour<ui::Button>();
        button->AddListener([&audio] { audio.AudioStatus(); });
    }
}

void FinishSounds(platform::Engine& engine) {
    scene::Scene& scene = engine.scene;
    // Gathered first: the death players are new objects, made after the walk.
    std::vector<ui::Button*> buttons;
    std::vector<Character*> characters;
    for (const auto& o : scene.objects()) {
        if (auto* b = o->GetBehaviour<ui::Button>(); b && !o->GetBehaviour<ClickSound>())
            buttons.push_back(b);
        if (auto* c = o->GetBehaviour<Character>(); c && !c->deathSound) characters.push_back(c);
    }
    const sound::ClipRef click = Effect("Click");
    for (ui::Button* b : buttons)
        b->object().AddBehaviour<ClickSound>().sound = click;

    scene::SceneObject* root = nullptr;
    for (const auto& o : scene.objects())
        if (o->name == "AudioManager") root = o.get();
    if (!root && !characters.empty()) root = &scene.Create("Death Sounds");
    for (Character* c : characters) {
        sound::ClipRef death = Effect("Death " + std::to_string(c->CharacterId));
        if (!death) death = Effect("Death 1");
        c->deathSound = &Player(scene.Create("Death" + std::to_string(c->CharacterId), root),
                                std::move(death), false);
    }
}

}  // namespace content
