// MusicChangeTest: a run's music, captured to a WAV file as --audio-out does, changes from one
// rendered track to the next without a gap or a click: the next track comes within the frame the
// last one ended in, it starts with its own first samples (streamed from the cache, its head held
// ready), and sox finds the change as loud as the music around it, unclipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "content/music/MusicFeed.h"
#include "content/music/OpusTrack.h"
#include "content/music/SynthRenderer.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/WavWriter.h"
#include "player/PlayerController.h"

namespace {

namespace fs = std::filesystem;

// The samples of a float WAV as WavWriter writes it.
std::vector<float> ReadFloatWav(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string d{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> out;
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size = 0;
        std::memcpy(&size, d.data() + at + 4, 4);
        if (d.compare(at, 4, "data") == 0) {
            out.resize(std::min<size_t>(size, d.size() - at - 8) / 4);
            std::memcpy(out.data(), d.data() + at + 8, out.size() * 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// What sox says of a stretch of the file: its "RMS lev dB" and "Pk lev dB", overall.
struct Levels {
    double rms = 0, peak = 0;
    bool read = false;
};

Levels Sox(const fs::path& file, double from, double seconds) {
    char command[512];
    std::snprintf(command, sizeof command, "sox '%s' -n trim %.6f %.6f stats 2>&1", file.c_str(),
                  from, seconds);
    Levels l;
    std::FILE* p = popen(command, "r");
    if (!p) return l;
    char line[256];
    int found = 0;
    while (std::fgets(line, sizeof line, p)) {
        double v = 0;
        if (std::sscanf(line, "RMS lev dB %lf", &v) == 1) l.rms = v, ++found;
        if (std::sscanf(line, "Pk lev dB %lf", &v) == 1) l.peak = v, ++found;
    }
    l.read = pclose(p) == 0 && found == 2;
    return l;
}

class MusicChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (music::SynthRenderer::FindSoundFont().empty() ||
            !music::SynthRenderer::LibraryAvailable(why))
            GTEST_SKIP() << "no soundfont or FluidSynth: install timgm6mb-soundfont";
        if (std::system("sox --version >/dev/null 2>&1") != 0)
            FAIL() << "sox is not installed (scripts/setup installs it)";
        std::string pattern = (fs::temp_directory_path() / "octaroll-change-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "music");
        // Short tracks, each its own chord; the in-run ones end in their tails and follow on.
        const char* tracks[][3] = {{"menu.txt", "Menu Song", "C"},
                                   {"run-1.txt", "Run One", "Am"},
                                   {"run-2.txt", "Run Two", "F"},
                                   {"run-3.txt", "Run Three", "G"}};
        for (const auto& [file, name, chord] : tracks)
            std::ofstream(dir / "music" / file)
                << "track " << name << "\ntempo 180\ninstrument 1 1\nchords c " << chord
                << "\nform c*1\npart 1 chord C4 2 x.x.\n";
    }
    void TearDown() override {
        logging::SetCapture(nullptr);
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(MusicChangeTest, TheNextTrackFollowsWithinTheFrameWithItsOwnFirstSamples) {
    logging::SetCapture([](logging::Level, std::string_view) {});
    static const content::LevelFile levels =
        *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    platform::Engine engine{5};
    const fs::path wav = dir / "run.wav";
    sound::WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(wav, sound::WavWriter::Format::Float32, error)) << error;
    content::SceneOptions options;
    options.sounds.musicFolder = dir / "music";
    options.sounds.cacheFolder = dir / "cache";
    content::BuildGameScene(engine, levels, options);
    auto* feed = engine.scene.FindObjectOfType<music::MusicFeed>();
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(feed->WaitRendered(std::chrono::minutes(2)));
    engine.sound.SetOutput(&writer);
    // Nobody steers: without its hit detector the run goes on through several tracks; without
    // the effects, the music is all there is to hear.
    for (const auto& o : engine.scene.objects())
        if (o->name == "Hit Detector" || o->name == "AudioManager") o->SetActive(false);
    engine.Frame(1.0 / 60);
    auto& flow = *engine.scene.FindObjectOfType<EventManager>();

    // Where each in-run track began in the file, and which it was. A track played in a frame's
    // steps is mixed from that frame's Advance on, so from what the file held before the frame.
    struct Start {
        int64_t frame;
        sound::ClipRef clip;
    };
    std::vector<Start> starts;
    sound::SoundPlayer& game = *flow.GameIn;
    flow.StartGame(false);
    starts.push_back({writer.framesWritten(), game.clip});
    // Until the fourth track has played a second.
    int after = 60;
    for (int i = 0; i < 60 * 30 && after > 0; ++i) {
        const bool was = game.isPlaying();
        const int64_t at = writer.framesWritten();
        engine.Frame(1.0 / 60);
        if (game.isPlaying() && !was) starts.push_back({at, game.clip});
        if (starts.size() >= 4) --after;
    }
    engine.sound.SetOutput(nullptr);
    ASSERT_TRUE(writer.Close(error)) << error;
    ASSERT_GE(starts.size(), 3u) << "the run heard fewer than three tracks";

    const std::vector<float> mix = ReadFloatWav(wav);
    const float volume = game.volume;
    const int64_t frame = 800;  // one frame of the game, 1/60 s
    for (size_t k = 1; k < starts.size(); ++k) {
        const Start& last = starts[k - 1];
        const Start& next = starts[k];
        ASSERT_NE(last.clip, next.clip) << "a track never follows itself";
        const int64_t ended = last.frame + last.clip->frames();
        // Within the frame the last one ended in: nothing waits for the next to be opened.
        EXPECT_GE(next.frame, ended) << "change " << k;
        EXPECT_LT(next.frame - ended, frame) << "change " << k << ": a gap";
        // What was heard from there is the next track itself, from its first sample on: its
        // head played at once and its stream followed it (through the mixer's short fade-in of a
        // track that starts away from zero).
        const std::vector<float> own = *music::OpusTrack::DecodeAll(*next.clip->source());
        const int64_t check = std::min<int64_t>(
            {2 * 48000, next.clip->frames(), static_cast<int64_t>(mix.size() / 2) - next.frame});
        const int64_t fade = 2 * sound::Mixer::FadeFrames(48000);
        int64_t wrong = 0;
        for (int64_t i = 0; i < 2 * check; ++i) {
            const float heard = mix[static_cast<size_t>(2 * next.frame + i)];
            const float meant = own[static_cast<size_t>(i)] * volume;
            if (i < fade ? std::fabs(heard) > std::fabs(meant) + 1e-6f
                         : std::fabs(heard - meant) > 1e-6f)
                ++wrong;
        }
        EXPECT_GT(check, 48000 / 2) << "change " << k;
        EXPECT_EQ(wrong, 0) << "change " << k << ": samples not the next track's own";
        // No click: across the change no step between samples is larger than the music's own.
        float nearChange = 0.0f, elsewhere = 0.0f;
        for (size_t i = 2; i < mix.size(); ++i) {
            const float step = std::fabs(mix[i] - mix[i - 2]);
            float& steepest =
                std::abs(static_cast<int64_t>(i / 2) - next.frame) < 480 ? nearChange : elsewhere;
            steepest = std::max(steepest, step);
        }
        EXPECT_LE(nearChange, elsewhere) << "change " << k << ": a click";
        // sox: a tenth of a second either side of the change is music, not silence, unclipped.
        const Levels around = Sox(wav, static_cast<double>(next.frame) / 48000 - 0.1, 0.2);
        ASSERT_TRUE(around.read) << "sox could not read " << wav;
        EXPECT_GT(around.rms, -50.0) << "change " << k;
        EXPECT_LT(around.peak, 0.0) << "change " << k;
    }
}

}  // namespace
