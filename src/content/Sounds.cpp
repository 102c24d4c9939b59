// Sounds: the music and effect players, the synthesized effects, the music's start and the mute
// control.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>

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
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// Every effect and its length in seconds.
constexpr std::pair<const char*, float> kEffectLengths[] = {
    {"Move", 0.11f},   {"Impact", 0.5f},  {"Level Up", 0.65f}, {"Error", 0.32f},
    {"Pick", 0.24f},   {"Click", 0.05f},  {"Death 1", 0.45f},  {"Death 2", 0.5f},
    {"Death 3", 0.4f}, {"Death 4", 0.4f}, {"Death 5", 0.36f},  {"Death 6", 0.9f}};

float LengthOf(std::string_view name) {
    for (const auto& [effect, seconds] : kEffectLengths)
        if (name == effect) return seconds;
    return 0.0f;
}

// A sound of `seconds`, each sample voice(t), under an envelope that rises over `attack` and
// falls over `release` with half a cosine each: no step at either end, so no click. In float,
// as it is played: the effects are made at the start of every launch that can hear them.
template <class Voice>
sound::ClipRef Shaped(std::string name, float seconds, float attack, float release, Voice voice) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float envelope = 1.0f;
        if (t < attack) envelope = 0.5f - 0.5f * std::cos(kPi * t / attack);
        const float left = seconds - t;
        if (left < release)
            envelope *= 0.5f - 0.5f * std::cos(kPi * std::max(0.0f, left) / release);
        samples[static_cast<size_t>(i)] = envelope * voice(t);
    }
    return sound::Clip::Create(std::move(name), std::move(samples), kRate, 1);
}

// A phase that follows a changing frequency smoothly.
class Sweep {
  public:
    Sweep(float fromHz, float toHz, float seconds, bool exponential = true)
        : from_(fromHz), to_(toHz), seconds_(seconds), exponential_(exponential) {}
    // The phase at t, for t rising one sample at a time.
    float At(float t) {
        const float k = std::min(1.0f, t / seconds_);
        const float hz =
            exponential_ ? from_ * std::pow(to_ / from_, k) : from_ + (to_ - from_) * k;
        phase_ += kTau * hz / kRate;
        return phase_;
    }

  private:
    float from_, to_, seconds_;
    bool exponential_;
    float phase_ = 0.0f;
};

// Noise from a fixed generator, softened by a one-pole low-pass (0 < smooth <= 1).
class Noise {
  public:
    explicit Noise(float smooth, uint32_t seed = 7) : smooth_(smooth), state_(seed) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        const float white = static_cast<float>(state_ >> 8) / (1u << 23) - 1.0f;
        value_ += smooth_ * (white - value_);
        return value_;
    }

  private:
    float smooth_;
    uint32_t state_;
    float value_ = 0.0f;
};

// A struck tone: partials 1, 2, 3 at the given weights, decaying at `decay` per second.
float Bell(float t, float hz, float decay, float second = 0.3f, float third = 0.1f) {
    if (t < 0.0f) return 0.0f;
    const float p = kTau * hz * t;
    return std::exp(-decay * t) *
           (std::sin(p) + second * std::sin(2 * p) + third * std::sin(3 * p));
}

// A short rise at each note's start, so struck notes inside a sound do not click either.
float Onset(float t) {
    return t <= 0.0f ? 0.0f : std::min(1.0f, t / 0.003f);
}

std::map<std::string, sound::ClipRef> MakeEffects() {
    std::map<std::string, sound::ClipRef> fx;
    {
        Sweep s(520, 880, 0.11f);
        fx["Move"] = Shaped("Move", LengthOf("Move"), 0.004f, 0.03f, [s](float t) mutable {
            const float p = s.At(t);
            return 0.3f * std::exp(-14 * t) * (std::sin(p) + 0.2f * std::sin(2 * p));
        });
    }
    {
        Sweep s(110, 40, 0.5f);
        Noise n(0.25f);
        fx["Impact"] = Shaped("Impact", LengthOf("Impact"), 0.003f, 0.08f, [s, n](float t) mutable {
            return 0.38f * std::exp(-7 * t) * std::sin(s.At(t)) +
                   0.28f * std::exp(-25 * t) * n.Next();
        });
    }
    fx["Level Up"] = Shaped("Level Up", LengthOf("Level Up"), 0.003f, 0.1f, [](float t) {
        const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
        float v = 0.0f;
        for (int k = 0; k < 4; ++k)
            v += Onset(t - 0.09f * k) * Bell(t - 0.09f * k, notes[k], 6.0f);
        return 0.16f * v;
    });
    fx["Error"] = Shaped("Error", LengthOf("Error"), 0.004f, 0.03f, [](float t) {
        // Two low buzzes, each in its own smooth window.
        float window = 0.0f;
        for (float start : {0.0f, 0.17f}) {
            const float u = (t - start) / 0.14f;
            if (u > 0.0f && u < 1.0f) window = std::sin(kPi * u);
        }
        const float p = kTau * 190.0f * t;
        return 0.2f * window * (std::sin(p) + 0.3f * std::sin(3 * p) + 0.15f * std::sin(5 * p));
    });
    fx["Pick"] = Shaped("Pick", LengthOf("Pick"), 0.003f, 0.05f, [](float t) {
        return 0.26f * (Onset(t) * Bell(t, 880.0f, 14.0f) +
                        Onset(t - 0.08f) * Bell(t - 0.08f, 1320.0f, 12.0f));
    });
    fx["Click"] = Shaped("Click", LengthOf("Click"), 0.002f, 0.015f, [](float t) {
        const float p = kTau * 1800.0f * t;
        return 0.35f * std::exp(-90 * t) * (std::sin(p) + 0.3f * std::sin(2 * p));
    });

    // One death per character, each in the character's own material.
    {
        Sweep s(300, 120, 0.45f);  // a pebble cracks and drops
        Noise n(0.6f, 11);
        fx["Death 1"] =
            Shaped("Death 1", LengthOf("Death 1"), 0.002f, 0.08f, [s, n](float t) mutable {
                return 0.2f * std::exp(-30 * t) * n.Next() +
                       0.3f * std::exp(-8 * t) * std::sin(s.At(t));
            });
    }
    {
        Sweep s(2000, 300, 0.5f);  // a spark crackles out
        Noise n(0.9f, 23);
        fx["Death 2"] =
            Shaped("Death 2", LengthOf("Death 2"), 0.002f, 0.08f, [s, n](float t) mutable {
                const float crackle =
                    std::fmod(t * 37.0f, 1.0f) < 0.35f ? n.Next() : 0.2f * n.Next();
                return 0.18f * std::exp(-6 * t) * crackle +
                       0.2f * std::exp(-5 * t) * std::sin(s.At(t));
            });
    }
    fx["Death 3"] =
        Shaped("Death 3", LengthOf("Death 3"), 0.002f, 0.06f, [](float t) {  // a crate knocks twice
            float v = 0.0f;
            for (float at : {0.0f, 0.09f})
                for (float hz : {220.0f, 340.0f, 510.0f})
                    v += Onset(t - at) *
                         (t >= at ? std::exp(-28 * (t - at)) * std::sin(kTau * hz * (t - at))
                                  : 0.0f);
            return 0.16f * v;
        });
    {
        Sweep s(1400, 180, 0.4f);  // a dart zips away
        fx["Death 4"] = Shaped("Death 4", LengthOf("Death 4"), 0.003f, 0.08f, [s](float t) mutable {
            const float p = s.At(t);
            float saw = 0.0f;
            for (int k = 1; k <= 6; ++k)
                saw += std::sin(static_cast<float>(k) * p) / static_cast<float>(k);
            return 0.2f * std::exp(-4 * t) * saw;
        });
    }
    fx["Death 5"] =
        Shaped("Death 5", LengthOf("Death 5"), 0.002f, 0.04f, [](float t) {  // bubbles pop
            float v = 0.0f;
            for (float at : {0.0f, 0.09f, 0.18f}) {
                const float u = t - at;
                if (u > 0.0f && u < 0.07f) {
                    const float hz = 400.0f + 500.0f * u / 0.07f;
                    v += std::sin(kPi * u / 0.07f) * std::sin(kTau * hz * u);
                }
            }
            return 0.3f * v;
        });
    {
        Sweep s(70, 28, 0.9f);  // a titan falls
        Noise n(0.05f, 5);
        fx["Death 6"] =
            Shaped("Death 6", LengthOf("Death 6"), 0.004f, 0.2f, [s, n](float t) mutable {
                const float p = s.At(t);
                return std::exp(-3.5f * t) * (0.32f * std::sin(p) + 0.1f * std::sin(2 * p)) +
                       0.7f * std::exp(-6 * t) * n.Next();
            });
    }
    return fx;
}

// The same effects as silence of the same lengths: what a run nobody hears plays, so that every
// sound still lasts as long as it would (the flow waits on some of them).
std::map<std::string, sound::ClipRef> MakeSilentEffects() {
    std::map<std::string, sound::ClipRef> fx;
    for (const auto& [name, seconds] : kEffectLengths) {
        const int frames = static_cast<int>(seconds * kRate);
        fx[name] =
            sound::Clip::Create(name, std::vector<float>(static_cast<size_t>(frames)), kRate, 1);
    }
    return fx;
}

// Each set is made the first time it is wanted, once per process.
const std::map<std::string, sound::ClipRef>& Effects(bool audible) {
    if (!audible) {
        static const std::map<std::string, sound::ClipRef> silent = MakeSilentEffects();
        return silent;
    }
    static const std::map<std::string, sound::ClipRef> effects = MakeEffects();
    return effects;
}

// The generated tones that stand in for the music: each a sine, or silence as long.
struct Tone {
    const char* name;
    double hz, seconds;
    float amplitude;
};

sound::ClipRef Make(const Tone& t, bool audible) {
    return audible ? sound::Clip::Sine(t.name, t.hz, t.seconds, t.amplitude)
                   : sound::Clip::Silence(t.name, t.seconds);
}

// The menus' stand-ins, made once per process like the in-run ones.
struct MenuTones {
    sound::ClipRef menu, crazyMenu;
};

const MenuTones& MenuStandIns(bool audible) {
    const Tone menu{"Menu", 174.6, 4.0, 0.2f}, crazy{"Crazy Menu", 349.2, 4.0, 0.2f};
    if (!audible) {
        static const MenuTones silent{Make(menu, false), Make(crazy, false)};
        return silent;
    }
    static const MenuTones tones{Make(menu, true), Make(crazy, true)};
    return tones;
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

// Silent until the real tracks come (the flow controller may start them before), and the
// "Music" object that hands them over from the queue.
music::MusicFeed& MusicFeedFor(platform::Engine& engine, sound::SoundPlayer& menu,
                               sound::SoundPlayer& crazyMenu) {
    menu.clip = sound::Clip::Silence("Menu (waiting)", 1.0, kRate, 2);
    crazyMenu.clip = sound::Clip::Silence("Crazy Menu (waiting)", 1.0, kRate, 2);
    auto& feed = engine.scene.Create("Music").AddBehaviour<music::MusicFeed>();
    feed.menu = &menu;
    feed.crazyMenu = &crazyMenu;
    return feed;
}

// The tracks a browser bundle carries, rendered when the bundle was built (the cache folder is
// the bundle's): read back and checked here, as a page has no thread to do it on. A track missing
// or damaged plays its generated tone instead.
bool StartBundledMusic(platform::Engine& engine, const SoundOptions& options,
                       sound::SoundPlayer& menu, sound::SoundPlayer& crazyMenu) {
    std::error_code ec;
    const bool crazy = engine.settings->GetInt("CrazyMode", 0) == 1;
    const std::vector<music::MusicJob> jobs = MusicJobs(options.musicFolder, crazy, {}, ec);
    if (ec || jobs.empty()) {
        logging::Warning("music: no usable note files in " + options.musicFolder.string() +
                         "; playing generated tones");
        return false;
    }
    auto& feed = MusicFeedFor(engine, menu, crazyMenu);
    auto ready = std::make_shared<music::ReadyQueue>();
    const music::MusicCache cache(options.cacheFolder);
    const MenuTones& menuTones = MenuStandIns(options.audible);
    const MusicTracks& runTones = InRunTracks(options.audible);
    size_t runs = 0, crazyRuns = 0;
    for (const music::MusicJob& job : jobs) {
        music::Delivery d = music::MusicWorker::FromCache(cache, job);
        if (!d.clip) {
            logging::Warning(d.message + "; its generated tone plays");
            d.message.clear();
            switch (job.slot) {
                case music::Slot::Menu:
                    d.clip = menuTones.menu;
                    break;
                case music::Slot::CrazyMenu:
                    d.clip = menuTones.crazyMenu;
                    break;
                case music::Slot::Run:
                    d.clip = runTones.normal[runs % runTones.normal.size()];
                    break;
                case music::Slot::CrazyRun:
                    d.clip = runTones.crazy[crazyRuns % runTones.crazy.size()];
                    break;
            }
        }
        runs += job.slot == music::Slot::Run;
        crazyRuns += job.slot == music::Slot::CrazyRun;
        ready->Push(std::move(d));
    }
    feed.Use(ready);
    return true;
}

// Reads the note files and starts the worker on a "Music" object; false (with the line that says
// why already logged) when there is no way to render, so the generated tones stay.
bool StartMusic(platform::Engine& engine, const SoundOptions& options, sound::SoundPlayer& menu,
                sound::SoundPlayer& crazyMenu) {
    if (options.bundled) return StartBundledMusic(engine, options, menu, crazyMenu);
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

    const bool crazy = engine.settings->GetInt("CrazyMode", 0) == 1;
    std::vector<music::MusicJob> jobs = MusicJobs(options.musicFolder, crazy, font, ec);
    if (ec) {
        logging::Warning("music: cannot read " + options.musicFolder.string() + " (" +
                         ec.message() + "); playing generated tones");
        return false;
    }
    if (jobs.empty()) {
        logging::Warning("music: no usable note files in " + options.musicFolder.string() +
                         "; playing generated tones");
        return false;
    }

    auto& feed = MusicFeedFor(engine, menu, crazyMenu);
    auto ready = std::make_shared<music::ReadyQueue>();
    std::optional<music::MusicCache> cache;
    if (!options.cacheFolder.empty()) cache.emplace(options.cacheFolder);
    feed.Use(ready,
             std::make_unique<music::MusicWorker>(std::move(jobs), font, std::move(cache), ready));
    return true;
}

}  // namespace

std::vector<music::MusicJob> MusicJobs(const std::filesystem::path& folder, bool crazyFirst,
                                       const std::filesystem::path& keyFont, std::error_code& ec) {
    const std::vector<std::filesystem::path> files = TrackFiles(folder, ec);
    const music::Slot order[] = {
        crazyFirst ? music::Slot::CrazyMenu : music::Slot::Menu,
        crazyFirst ? music::Slot::CrazyRun : music::Slot::Run,
        crazyFirst ? music::Slot::Menu : music::Slot::CrazyMenu,
        crazyFirst ? music::Slot::Run : music::Slot::CrazyRun,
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
            jobs.push_back({slot, std::move(*score), music::MusicCache::KeyFor(text, keyFont)});
        }
    return jobs;
}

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

sound::ClipRef Effect(const std::string& name, bool audible) {
    const auto& effects = Effects(audible);
    auto it = effects.find(name);
    return it == effects.end() ? nullptr : it->second;
}

const std::vector<std::string>& EffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& [name, seconds] : kEffectLengths)
            all.emplace_back(name);
        std::sort(all.begin(), all.end());
        return all;
    }();
    return names;
}

const MusicTracks& InRunTracks(bool audible) {
    // Short tracks keep a run's changes of track within a few seconds of each other.
    static const Tone normal[] = {
        {"Run A", 220.0, 3.0, 0.25f}, {"Run B", 262.0, 4.0, 0.25f}, {"Run C", 330.0, 2.5, 0.25f}};
    static const Tone crazy[] = {{"Crazy Run A", 392.0, 3.0, 0.25f},
                                 {"Crazy Run B", 466.0, 2.0, 0.25f},
                                 {"Crazy Run C", 523.0, 3.5, 0.25f}};
    const auto make = [](bool heard) {
        MusicTracks tracks;
        for (const Tone& t : normal)
            tracks.normal.push_back(Make(t, heard));
        for (const Tone& t : crazy)
            tracks.crazy.push_back(Make(t, heard));
        return tracks;
    };
    if (!audible) {
        static const MusicTracks silent = make(false);
        return silent;
    }
    static const MusicTracks tones = make(true);
    return tones;
}

void BuildSounds(platform::Engine& engine, const SoundOptions& options) {
    scene::Scene& scene = engine.scene;
    const MenuTones& standIns = MenuStandIns(options.tones());
    auto& menu = Player(scene.Create("BGM"), standIns.menu, true);
    auto& crazyMenu = Player(scene.Create("BGMCrazyMode"), standIns.crazyMenu, true);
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
    const bool audible = options.audible;
    Player(scene.Create("Movement", &root), Effect("Move", audible), false);
    Player(scene.Create("Impact", &root), Effect("Impact", audible), false);
    Player(scene.Create("LevelUp", &root), Effect("Level Up", audible), false);
    Player(scene.Create("ErrorSound", &root), Effect("Error", audible), false);
    Player(scene.Create("CharacterPickSound", &root), Effect("Pick", audible), false);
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

void FinishSounds(platform::Engine& engine, const SoundOptions& options) {
    scene::Scene& scene = engine.scene;
    // Gathered first: the death players are new objects, made after the walk.
    std::vector<ui::Button*> buttons;
    std::vector<Character*> characters;
    for (const auto& o : scene.objects()) {
        if (auto* b = o->GetBehaviour<ui::Button>(); b && !o->GetBehaviour<ClickSound>())
            buttons.push_back(b);
        if (auto* c = o->GetBehaviour<Character>(); c && !c->deathSound) characters.push_back(c);
    }
    const sound::ClipRef click = Effect("Click", options.audible);
    for (ui::Button* b : buttons)
        b->object().AddBehaviour<ClickSound>().sound = click;

    scene::SceneObject* root = nullptr;
    for (const auto& o : scene.objects())
        if (o->name == "AudioManager") root = o.get();
    if (!root && !characters.empty()) root = &scene.Create("Death Sounds");
    for (Character* c : characters) {
        sound::ClipRef death = Effect("Death " + std::to_string(c->CharacterId), options.audible);
        if (!death) death = Effect("Death 1", options.audible);
        c->deathSound = &Player(scene.Create("Death" + std::to_string(c->CharacterId), root),
                                std::move(death), false);
    }
}

}  // namespace content
