// SoundsTest: the scene's music and effect players, the effects' levels, the in-run tracks, the
// mute control, the rendered music reaching the scene, and the click and death sounds.
#include "content/Sounds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/ClickSound.h"
#include "content/GameScene.h"
#include "content/music/MusicCache.h"
#include "content/music/MusicFeed.h"
#include "content/music/OpusTrack.h"
#include "content/music/SynthRenderer.h"
#include "flow/Character.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

// Builds scenes with BuildSounds and FinishSounds and checks which clip each player ends up
// holding, and measures the generated clips themselves sample by sample. The plain fixture serves
// tests that need only generated sounds; the derived one adds a temporary folder of note files, an
// engine and a log capture that sorts lines into complaints and arrivals. Tests of rendered or
// bundled music write their notes first, call BuildSounds next and then step frames, because the
// feed puts its tracks in place during frames. Clips are shared handles, so comparing two of them
// asks whether they are the same clip, while comparing samples asks whether they sound the same.
class SoundsTest : public ::testing::Test {
  protected:
    // AudioManager keeps state at class level, which outlives the engine of a single test.
    // Resetting on both sides means a test neither inherits such state nor leaves it behind.
    void SetUp() override { AudioManager::ResetClassState(); }
    void TearDown() override { AudioManager::ResetClassState(); }
};

TEST_F(SoundsTest, BuildsEveryPlayerTheGameLooksUpWithoutComplaint) {
    platform::Engine engine;
    engine.scene.Create("Mute");
    std::vector<std::string> complaints;
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level != logging::Level::Info) complaints.emplace_back(line);
    });
    content::BuildSounds(engine);
    // The capture refers to the local vector, so it must come off before the vector goes out of
    // scope.
    logging::SetCapture(nullptr);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(complaints.empty()) << complaints.front();

    for (const char* name : {"BGM", "BGMCrazyMode"}) {
        auto* menu = engine.scene.FindBehaviour<sound::SoundPlayer>(name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_NE(menu->clip, nullptr) << name;
        EXPECT_TRUE(menu->loop) << name;
    }
    auto* game = engine.scene.FindBehaviour<sound::SoundPlayer>("BGMGame");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->loop) << "an in-run track must end for the next to follow";

    auto* audio = engine.scene.FindObjectOfType<AudioManager>();
    ASSERT_NE(audio, nullptr);
    const char* effects[] = {"Move", "Impact", "Level Up", "Error", "Pick"};
    // Paired by index with the effect names above: moveSound must hold "Move", characterpickSound
    // must hold "Pick". The two arrays have to be changed together, along with the loop's count.
    sound::SoundPlayer* players[] = {audio->moveSound, audio->impact, audio->levelUp,
                                     audio->errorSound, audio->characterpickSound};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(players[i], nullptr) << effects[i];
        EXPECT_EQ(players[i]->clip, content::Effect(effects[i])) << effects[i];
    }
    EXPECT_EQ(engine.scene.Find("Music"), nullptr) << "no music folder, no rendering";
}

// Short, starting and ending in silence (no click), never louder than the music.
TEST_F(SoundsTest, EveryEffectIsShortCleanAndBelowTheMusic) {
    const std::vector<std::string> expected = {"Click",   "Death 1",  "Death 2", "Death 3",
                                               "Death 4", "Death 5",  "Death 6", "Error",
                                               "Impact",  "Level Up", "Move",    "Pick"};
    // The comparison covers the order too, so an effect that is added or renamed must also be
    // entered in the expected list at its place.
    EXPECT_EQ(content::EffectNames(), expected);
    EXPECT_EQ(content::Effect("Nope"), nullptr);
    std::set<std::vector<float>> distinct;
    for (const std::string& name : content::EffectNames()) {
        const sound::ClipRef clip = content::Effect(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip, content::Effect(name)) << "made once";
        EXPECT_GT(clip->length(), 0.03) << name;
        EXPECT_LE(clip->length(), 1.0) << name;
        const auto& s = clip->samples();
        double sum = 0.0;
        float peak = 0.0f;
        for (float v : s) {
            // Summed in double, because adding tens of thousands of small squares in float would
            // lose precision. The square root of their mean is the level: a sine peaking at 0.5
            // comes to about 0.35.
            sum += static_cast<double>(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        const double rms = std::sqrt(sum / static_cast<double>(s.size()));
        EXPECT_GT(peak, 0.1f) << name << " is heard";
        EXPECT_LE(peak, 0.5f) << name;
        // Peak alone does not tell loudness, since a dense sound with a low peak can drown a spiky
        // one. The level must therefore stay at least a fifth below the one rendered music is
        // brought to.
        EXPECT_LE(rms, 0.8 * music::SynthRenderer::kLevelRms) << name << " is louder than music";
        // The first and last quarter millisecond stay near silence: the envelope opens and
        // closes instead of stepping.
        for (size_t i = 0; i < 12; ++i) {
            // Twelve samples are a quarter millisecond at 48000 a second. The same index walks in
            // from both ends: i = 0 is the first and the last sample, i = 11 the twelfth from
            // either side.
            EXPECT_LT(std::fabs(s[i]), 0.03f) << name << " starts with a click";
            EXPECT_LT(std::fabs(s[s.size() - 1 - i]), 0.03f) << name << " ends with a click";
        }
        // The set holds whole sample vectors, so two effects with identical samples collapse into
        // one entry and the size check after the loop fails.
        distinct.insert(s);
    }
    EXPECT_EQ(distinct.size(), expected.size()) << "two effects sound the same";
}

TEST_F(SoundsTest, EachModeHasSeveralDistinctShortTracks) {
    const content::MusicTracks& tracks = content::InRunTracks();
    // Addresses are compared, so a second call that built equal tracks afresh would fail.
    EXPECT_EQ(&tracks, &content::InRunTracks()) << "made once and shared";
    for (const auto* list : {&tracks.normal, &tracks.crazy}) {
        ASSERT_GE(list->size(), 3u);
        std::set<std::vector<float>> distinct;  // by sound, not by handle
        for (const sound::ClipRef& clip : *list) {
            ASSERT_NE(clip, nullptr);
            EXPECT_GE(clip->length(), 2.0) << clip->name();
            EXPECT_LE(clip->length(), 5.0) << clip->name();
            distinct.insert(clip->samples());
        }
        EXPECT_EQ(distinct.size(), list->size()) << "two tracks sound the same";
    }
}

// A run nobody hears gets silence, as long as every sound it stands for: the flow waits on the
// menu and run tracks ending and on the death sounds, so its timing must not change.
TEST_F(SoundsTest, ARunNobodyHearsPlaysSilenceOfTheSameLengths) {
    // The test for zero is exact, so even one faint sample counts as sound. An empty clip would
    // pass as silent too, which is why the frame counts are compared separately.
    auto silentIn = [](const sound::ClipRef& clip) {
        return std::all_of(clip->samples().begin(), clip->samples().end(),
                           [](float v) { return v == 0.0f; });
    };
    for (const std::string& name : content::EffectNames()) {
        // The second argument says whether the run is heard; false asks for the silent twin, which
        // is cached as well, as the repeated call further down shows.
        const sound::ClipRef heard = content::Effect(name), silent = content::Effect(name, false);
        ASSERT_NE(silent, nullptr) << name;
        EXPECT_EQ(silent->frames(), heard->frames()) << name;
        EXPECT_EQ(silent->channels(), heard->channels()) << name;
        EXPECT_TRUE(silentIn(silent)) << name;
        EXPECT_EQ(silent, content::Effect(name, false)) << name << " made once";
    }
    const content::MusicTracks &heard = content::InRunTracks(),
                               &silent = content::InRunTracks(false);
    // Pointers to the lists are paired, so the loop checks normal against normal and crazy against
    // crazy without copying a track list.
    for (const auto& [a, b] :
         {std::pair{&heard.normal, &silent.normal}, std::pair{&heard.crazy, &silent.crazy}}) {
        // Equal sizes are asserted first because the loop indexes both lists with the same i.
        ASSERT_EQ(a->size(), b->size());
        for (size_t i = 0; i < a->size(); ++i) {
            EXPECT_EQ((*b)[i]->frames(), (*a)[i]->frames()) << (*a)[i]->name();
            EXPECT_TRUE(silentIn((*b)[i])) << (*a)[i]->name();
        }
    }

    // The scenes built for such runs: every player holds silence of the heard length, but for
    // the music's stand-ins where the shapes they pulse are drawn (a screenshot job).
    content::SoundOptions unheard, unseen;
    // Two kinds of unheard run: this one keeps the drawn flag at its default, as a screenshot
    // needs, while the next switches off both sound and drawing.
    unheard.audible = false;
    unseen.audible = unseen.drawn = false;
    platform::Engine loud, quiet, shot;
    for (auto [engine, options] : {std::pair{&loud, content::SoundOptions{}},
                                   std::pair{&quiet, unseen}, std::pair{&shot, unheard}}) {
        engine->scene.Create("Mute");
        content::BuildSounds(*engine, options);
    }
    // These are names of scene objects, which differ from the effect names: the object is
    // "LevelUp" where the effect is "Level Up".
    for (const char* name : {"BGM", "BGMCrazyMode", "Movement", "Impact", "LevelUp", "ErrorSound",
                             "CharacterPickSound"}) {
        const bool music = std::string(name).starts_with("BGM");
        auto* l = loud.scene.FindBehaviour<sound::SoundPlayer>(name);
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(silentIn(l->clip)) << name;
        for (platform::Engine* e : {&quiet, &shot}) {
            auto* p = e->scene.FindBehaviour<sound::SoundPlayer>(name);
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->clip->frames(), l->clip->frames()) << name;
            // In the engine that is neither heard nor drawn every player must be silent. In the
            // screenshot engine the five effects must be silent and the two music players must
            // not, since the drawn shapes still pulse to them.
            EXPECT_EQ(silentIn(p->clip), e == &quiet || !music) << name;
        }
    }
}

TEST_F(SoundsTest, TheMuteButtonTogglesTheVolumeAndItsSprite) {
    platform::Engine engine;
    // A bare object is enough: BuildSounds gives it the image and the button looked up below, so
    // it has to exist before that call.
    engine.scene.Create("Mute");
    content::BuildSounds(engine);
    auto* image = engine.scene.FindBehaviour<ui::Image>("Mute");
    auto* button = engine.scene.FindBehaviour<ui::Button>("Mute");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(image->sprite, content::kUnmutedSprite);
    // The handler runs inside Click(), so the volume and the sprite are checked without stepping a
    // frame.
    button->Click();
    EXPECT_EQ(engine.sound.listenerVolume, 0.0f);
    EXPECT_EQ(image->sprite, content::kMutedSprite);
    button->Click();
    EXPECT_EQ(engine.sound.listenerVolume, 1.0f);
    EXPECT_EQ(image->sprite, content::kUnmutedSprite);
}

namespace fs = std::filesystem;

// A scene with rendered music: note files in a folder of the test's own.
class SoundsMusicTest : public SoundsTest {
  protected:
    // The process id and the test's name keep the folders of tests running side by side apart.
    // Whatever an earlier run left under the same name is removed first. The cache folder is only
    // named here, not created.
    void SetUp() override {
        SoundsTest::SetUp();
        folder = fs::temp_directory_path() /
                 (std::string("octaroll-sounds-test-") + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "music");
        options.musicFolder = folder / "music";
        options.cacheFolder = folder / "cache";
        engine.scene.Create("Mute");
        // Info lines that start with "music: '" announce a track. That prefix is 8 characters
        // long, so the name runs from index 8 to the next quote: for 'Menu Song' the quote is
        // found at 17, and 17 - 8 = 9 characters are kept. Anything above Info counts as a
        // complaint.
        logging::SetCapture([&](logging::Level level, std::string_view line) {
            if (level != logging::Level::Info)
                complaints.emplace_back(line);
            else if (line.rfind("music: '", 0) == 0)
                arrivals.emplace_back(line.substr(8, line.find('\'', 8) - 8));
        });
    }
    // The capture goes first because it writes into this fixture's vectors, which are destroyed
    // before the engine is; a line logged while the engine shuts down must not reach them.
    void TearDown() override {
        logging::SetCapture(nullptr);
        fs::remove_all(folder);
        SoundsTest::TearDown();
    }
    // Writes a small valid note file: one chord pattern, repeated as often as bars says, so that
    // bars = 2 gives "form c*2". The quick tempo keeps rendering brief. The stream is a temporary
    // and closes at the end of the statement, so the file is complete when BuildSounds reads it.
    void Write(const std::string& file, const std::string& name, int bars = 1) {
        std::ofstream(folder / "music" / file)
            << "track " << name << "\ntempo 240\ninstrument 1 1\nchords c C\nform c*" << bars
            << "\npart 1 chord C4 2 x.\n";
    }
    // Rendering takes both a soundfont and the synthesizer library. A machine without either skips
    // the tests that ask here instead of failing them.
    static bool CanRender() {
        std::string why;
        return !music::SynthRenderer::FindSoundFont().empty() &&
               music::SynthRenderer::LibraryAvailable(why);
    }
    // Frames until the feed has handed over everything (the worker runs meanwhile).
    void FramesUntilFed(music::MusicFeed& feed) {
        // The bound turns a stuck worker into a failed check instead of a hang: 20000 turns with
        // at least a millisecond of sleep each allow twenty seconds or more.
        for (int i = 0; i < 20000 && !feed.finished(); ++i) {
            engine.Frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Frame(1.0 / 60.0);
        ASSERT_TRUE(feed.finished());
    }

    platform::Engine engine{4};
    fs::path folder;
    content::SoundOptions options;
    std::vector<std::string> complaints;
    std::vector<std::string> arrivals;  // the tracks' names, in the order they were put in place
};

TEST_F(SoundsMusicTest, RenderedTracksReplaceTheStandInsAsTheyAreFinished) {
    if (!CanRender()) GTEST_SKIP() << "no soundfont or FluidSynth: install timgm6mb-soundfont";
    Write("menu.txt", "Menu Song");
    Write("crazy-menu.txt", "Crazy Menu Song");
    Write("run-1.txt", "Run One", 2);
    Write("run-2.txt", "Run Two");
    Write("crazy-run-1.txt", "Crazy Run One");
    Write("notes.txt", "Not A Track");  // no known start of name: ignored
    std::ofstream(folder / "music" / "run-3.txt") << "track Broken\ntempo 9000\n";
    content::BuildSounds(engine, options);
    // Added after BuildSounds, so the feed cannot have been given the flow at build time and has
    // to find it while frames run.
    auto& flow = engine.scene.Create("GameManager").AddBehaviour<EventManager>();
    // One complaint, for run-3 alone: notes.txt is passed over without a word.
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_EQ(complaints[0], "music: " + (folder / "music" / "run-3.txt").string() +
                                 ":2: tempo must be 40..300 beats per minute, not '9000'");

    auto* bgm = engine.scene.FindBehaviour<sound::SoundPlayer>("BGM");
    ASSERT_NE(bgm, nullptr);
    EXPECT_EQ(bgm->clip->name(), "Menu (waiting)") << "silent until rendered";
    auto* feed = engine.scene.FindBehaviour<music::MusicFeed>("Music");
    ASSERT_NE(feed, nullptr);
    // Fills the list with generated tones, at least three of them, so the size of two checked
    // below proves they were replaced and not added to.
    flow.gameInClips = content::InRunTracks().normal;  // as the scene does today
    FramesUntilFed(*feed);

    EXPECT_EQ(bgm->clip->name(), "Menu Song");
    EXPECT_EQ(engine.scene.FindBehaviour<sound::SoundPlayer>("BGMCrazyMode")->clip->name(),
              "Crazy Menu Song");
    ASSERT_EQ(flow.gameInClips.size(), 2u) << "only the rendered tracks, the tones dropped";
    EXPECT_EQ(flow.gameInClips[0]->name(), "Run One");
    EXPECT_EQ(flow.gameInClips[1]->name(), "Run Two");
    ASSERT_EQ(flow.gameInClipsCrazyMode.size(), 1u);
    EXPECT_EQ(flow.gameInClipsCrazyMode[0]->name(), "Crazy Run One");
    EXPECT_EQ(bgm->clip->channels(), 2);
    // Counts the entries of the cache folder: two menus and three runs were rendered, and neither
    // the broken nor the ignored file may leave one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "cache"), fs::directory_iterator()), 5)
        << "each track kept";
    EXPECT_EQ(arrivals, (std::vector<std::string>{"Menu Song", "Run One", "Run Two",
                                                  "Crazy Menu Song", "Crazy Run One"}))
        << "the menu first, then its mode's runs, then the other mode";
}

TEST_F(SoundsMusicTest, WithCrazyModeStoredItsMenuAndRunsComeFirst) {
    if (!CanRender()) GTEST_SKIP() << "no soundfont or FluidSynth: install timgm6mb-soundfont";
    Write("menu.txt", "Menu Song");
    Write("crazy-menu.txt", "Crazy Menu Song");
    Write("run-1.txt", "Run One");
    Write("crazy-run-1.txt", "Crazy Run One");
    // Stored before the sounds are built, as a setting from an earlier session would be. The order
    // then flips as a whole: the crazy menu and its run arrive before the normal pair.
    engine.settings->SetInt("CrazyMode", 1);
    content::BuildSounds(engine, options);
    auto* feed = engine.scene.FindBehaviour<music::MusicFeed>("Music");
    ASSERT_NE(feed, nullptr);
    FramesUntilFed(*feed);
    EXPECT_EQ(arrivals, (std::vector<std::string>{"Crazy Menu Song", "Crazy Run One", "Menu Song",
                                                  "Run One"}));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// The browser's way: the bundle's tracks, made ahead under the key of their notes alone, are
// played from the cache folder; one missing or damaged says so and plays its tone.
TEST_F(SoundsMusicTest, BundledTracksPlayFromTheirFilesAndAMissingOrDamagedOneItsTone) {
    Write("menu.txt", "Menu Song");
    Write("crazy-menu.txt", "Crazy Menu Song");
    Write("run-1.txt", "Run One");
    Write("run-2.txt", "Run Two");
    // One second of stereo at 48000 frames, left and right interleaved. Dividing i by 2 gives both
    // samples of a frame the same angle, and 0.05 radians a frame comes to about 382 Hz.
    std::vector<float> tone(2 * 48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * std::sin(static_cast<float>(i / 2) * 0.05f);
    const auto opus = music::OpusTrack::Encode(tone, nullptr, music::OpusTrack::kBundleBitrate);
    ASSERT_TRUE(opus) << opus.error();
    const music::MusicCache cache(options.cacheFolder);
    fs::create_directories(options.cacheFolder);
    // Stores the encoded tone as if it were the named track. The key is made from the note file's
    // text as it stands on disk with an empty soundfont path, and it must match the one the
    // bundled mode looks up, or the track counts as missing. The path is returned so that a test
    // can damage the file.
    const auto keep = [&](const std::string& file, const std::string& name) {
        std::ifstream in(folder / "music" / file);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        EXPECT_TRUE(cache.Store(name, music::MusicCache::KeyFor(text, {}), *opus, error)) << error;
        return cache.PathFor(name, music::MusicCache::KeyFor(text, {}));
    };
    // Three of the four tracks are kept. "Crazy Menu Song" is left out on purpose to play the
    // missing one.
    keep("menu.txt", "Menu Song");
    keep("run-1.txt", "Run One");
    const fs::path damaged = keep("run-2.txt", "Run Two");
    {
        // Opened for reading and writing together, because output alone would empty the file. One
        // byte in the middle is overwritten, so the length stays right and only the contents
        // betray the damage. The block closes the stream, which puts the byte on disk before the
        // cache is read.
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(opus->size() / 2));
        f.put('\x5a');
    }
    options.bundled = true;
    content::BuildSounds(engine, options);
    auto& flow = engine.scene.Create("GameManager").AddBehaviour<EventManager>();
    auto* feed = engine.scene.FindBehaviour<music::MusicFeed>("Music");
    ASSERT_NE(feed, nullptr);
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(feed->finished()) << "read at once: nothing waits for a thread";

    auto* bgm = engine.scene.FindBehaviour<sound::SoundPlayer>("BGM");
    EXPECT_EQ(bgm->clip->name(), "Menu Song");
    EXPECT_TRUE(bgm->clip->streamed()) << "played from its file, not held decoded";
    EXPECT_EQ(engine.scene.FindBehaviour<sound::SoundPlayer>("BGMCrazyMode")->clip->name(),
              "Crazy Menu");
    // One entry for each run file, although there are more generated tones than that: tones only
    // fill the places of tracks that could not be played.
    ASSERT_EQ(flow.gameInClips.size(), 2u);
    EXPECT_EQ(flow.gameInClips[0]->name(), "Run One");
    EXPECT_EQ(flow.gameInClips[1]->name(), content::InRunTracks().normal[1]->name())
        << "the second run's tone stands in for the second run";
    // Complaints come in the order the tracks are tried, the current mode's runs before the other
    // mode's menu, so the damaged run is reported ahead of the missing menu.
    ASSERT_EQ(complaints.size(), 2u);
    EXPECT_NE(complaints[0].find("'Run Two' is not in the cache (" + damaged.string()),
              std::string::npos)
        << complaints[0];
    EXPECT_NE(complaints[1].find("'Crazy Menu Song' is not in the cache"), std::string::npos)
        << complaints[1];
    for (const auto& line : complaints)
        EXPECT_NE(line.find("its generated tone plays"), std::string::npos) << line;

    // What the menu plays is the stored sound.
    bgm->Play();
    std::vector<float> out(2 * 4800, 0.0f);
    // The mixer is asked directly for 4800 stereo frames, a tenth of a second. That holds about 38
    // waves of the stored tone, whose peak of 0.3 leaves room above the 0.1 asked for.
    engine.sound.Mix(out.data(), 4800);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
}

TEST_F(SoundsMusicTest, WithoutASoundfontOneLineNamesThePackageAndTheTonesStay) {
    Write("menu.txt", "Menu Song");
    // Naming a font that does not exist keeps the result the same on machines that have one
    // installed.
    options.soundFont = folder / "missing.sf2";
    content::BuildSounds(engine, options);
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_EQ(complaints[0],
              "music: no General MIDI soundfont at " + (folder / "missing.sf2").string() +
                  " (install the package timgm6mb-soundfont); playing generated tones");
    EXPECT_EQ(engine.scene.Find("Music"), nullptr);
    // The tone itself is in place, not the silent "Menu (waiting)" clip, because no rendered track
    // is coming to replace it.
    EXPECT_EQ(engine.scene.FindBehaviour<sound::SoundPlayer>("BGM")->clip->name(), "Menu");
}

TEST_F(SoundsMusicTest, CheckMusicCountsTheTracksOrNamesTheFirstMistake) {
    Write("menu.txt", "Menu Song");
    Write("run-1.txt", "Run One");
    std::ofstream(folder / "music" / "readme.txt") << "not a track, never read";
    auto checked = content::CheckMusic(folder / "music");
    ASSERT_TRUE(checked) << checked.error();
    // The readme lies in the same folder but is not counted, as its name does not begin like a
    // track's.
    EXPECT_EQ(*checked, 2);

    // The chord on the third line has X for a root, which is outside A to G, so the message must
    // carry the file, the line number 3 and the chord as written.
    std::ofstream(folder / "music" / "run-2.txt") << "track Two\ninstrument 1 1\nchords c Xm\n";
    checked = content::CheckMusic(folder / "music");
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), (folder / "music" / "run-2.txt").string() +
                                   ":3: unknown chord 'Xm' (a root A..G with # or b, then one of: "
                                   "m 7 m7 maj7 sus2 sus4 dim 5, or nothing)");

    // A folder that does not exist is an error, not a count of zero: a result holding 0 would
    // still test true here.
    EXPECT_FALSE(content::CheckMusic(folder / "nowhere"));
}

TEST_F(SoundsMusicTest, AFolderWithNoTracksKeepsTheTones) {
    if (!CanRender()) GTEST_SKIP() << "no soundfont or FluidSynth: that message comes first";
    content::BuildSounds(engine, options);
    // The music folder exists but is empty, which earns one warning and no feed object.
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find("no usable note files in"), std::string::npos) << complaints[0];
    EXPECT_EQ(engine.scene.Find("Music"), nullptr);
}

// The whole scene: every button clicks, every character has its own death sound.
TEST_F(SoundsTest, FinishSoundsGivesEveryButtonAClickAndEveryCharacterADeath) {
    platform::Engine engine{6};
    const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    ASSERT_TRUE(levels) << levels.error();
    // The whole scene has to stand before FinishSounds, which gives sounds to the buttons and
    // characters it finds there.
    content::BuildGameScene(engine, *levels);
    content::FinishSounds(engine);
    content::FinishSounds(engine);  // a second call adds nothing

    int buttons = 0;
    for (const auto& o : engine.scene.objects()) {
        if (!o->GetBehaviour<ui::Button>()) continue;
        ++buttons;
        // All click behaviours on the object are fetched, not just the first, so a duplicate added
        // by the second FinishSounds call would show.
        const auto clicks = o->GetBehaviours<ClickSound>();
        ASSERT_EQ(clicks.size(), 1u) << o->name;
        EXPECT_EQ(clicks[0]->sound, content::Effect("Click")) << o->name;
    }
    EXPECT_GT(buttons, 20) << "the menus' buttons, the pick buttons and the mute control";

    const auto characters = engine.scene.FindObjectsOfType<Character>(true);
    ASSERT_EQ(characters.size(), 6u);
    std::set<const sound::Clip*> deaths;
    for (Character* c : characters) {
        ASSERT_NE(c->deathSound, nullptr) << c->CharacterId;
        // The effect is chosen by the character's id: id 3 must hold "Death 3".
        EXPECT_EQ(c->deathSound->clip, content::Effect("Death " + std::to_string(c->CharacterId)));
        EXPECT_EQ(c->deathSound->object().transform().parent(),
                  &engine.scene.Find("AudioManager")->transform())
            << "heard out after the model is switched off";
        deaths.insert(c->deathSound->clip.get());
    }
    EXPECT_EQ(deaths.size(), 6u);

    // A press on the play button plays the click (its player is added before the first frame).
    engine.Frame(1.0 / 60.0);
    auto* play = engine.scene.FindBehaviour<ClickSound>("PlayButton");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->source(), nullptr);
    play->button()->Click();
    // Checked with no frame in between: the press itself starts the one-shot.
    EXPECT_EQ(play->source()->oneShotsPlaying(), 1);
}

}  // namespace
