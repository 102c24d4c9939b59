// SimpleFFTTest: which player is sampled, the warning without one, the bands of a playing tone,
// the shared array, and the space key that pauses and resumes.
#include "effects/SimpleFFT.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content/Meshes.h"
#include "effects/DeformRig.h"
#include "platform/input/Input.h"
#include "platform/sound/SoundPlayer.h"

namespace {

using deformtest::kFrame;
using deformtest::LogLines;

// Gives the index of the largest band. On a tie the first one wins, so an all-zero array gives 0,
// and the callers need a tone that really plays.
int Loudest(const std::vector<float>& bands) {
    return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

// Presses space in the frames listed.
struct SpaceKey : input::Source {
    // Counted from 1, because Pump raises the counter before it looks here: {3} presses in the
    // third frame.
    std::vector<int64_t> frames;
    int64_t frame = 0;
    void Pump(input::Input& in, double) override {
        ++frame;
        if (std::find(frames.begin(), frames.end(), frame) != frames.end()) {
            // Down and up fall within one pump, so the sampler has to react to the press itself
            // and not to a key still held.
            in.PressKey("space");
            in.ReleaseKey("space");
        }
    }
};

TEST(SimpleFFTTest, WithoutASoundPlayerItWarnsDisablesAndKeepsZeros) {
    LogLines log;
    platform::Engine engine(1);
    auto& fft = engine.scene.Create("Sampler").AddBehaviour<SimpleFFT>();
    scene::SceneObject& shape = engine.scene.Create("Shape");
    shape.AddBehaviour<render::MeshRenderer>(content::BoxMesh("Cube"),
                                             std::make_shared<render::Material>());
    auto& deformer = shape.AddBehaviour<MeshDeformer>();
    engine.Frame(kFrame);
    // The second frame shows that the warning isn't repeated: the log must still hold one line
    // afterwards.
    engine.Frame(kFrame);
    EXPECT_FALSE(fft.enabled());
    ASSERT_NE(fft.Spectrum(), nullptr);
    EXPECT_EQ(*fft.Spectrum(), std::vector<float>(64, 0.0f));
    // Compares pointers, not contents: the deformer has to hold the sampler's own array, and an
    // equal copy would fail.
    EXPECT_EQ(deformer.offsets(), fft.Spectrum()) << "deformers still take the zero array";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(
        log.Has("SimpleFFT on 'Sampler': no sound player is set and none is attached "
                "to the scene object.\nMusic or sound will not be used for the mesh "
                "deformation."))
        << log.lines[0];
}

TEST(SimpleFFTTest, ReadsTheBandsOfThePlayerOnItsOwnObject) {
    platform::Engine engine(1);
    scene::SceneObject& o = engine.scene.Create("Music");
    auto& player = o.AddBehaviour<sound::SoundPlayer>(sound::Clip::Sine("Tone", 1000.0, 2.0, 0.5f));
    player.loop = true;
    auto& fft = o.AddBehaviour<SimpleFFT>();
    player.Play();
    for (int i = 0; i < 5; ++i)
        engine.Frame(kFrame);
    EXPECT_EQ(fft.audioSource, &player);
    ASSERT_EQ(fft.Spectrum()->size(), 64u);
    // Kept as a reference over the Stop below, so the last check reads what later frames wrote
    // into this same vector. A copy would go on showing the tone.
    const std::vector<float>& bands = *fft.Spectrum();
    // 1 kHz in 375 Hz bands from 0 Hz at 48 kHz: band 2.
    EXPECT_EQ(Loudest(bands), 2);
    EXPECT_GT(bands[2], 0.2f);
    // Band 10 starts at 3750 Hz, far above the tone, so next to nothing may leak into it.
    EXPECT_LT(bands[10], 1e-3f);

    player.Stop();
    for (int i = 0; i < 5; ++i)
        engine.Frame(kFrame);
    EXPECT_LT(*std::max_element(bands.begin(), bands.end()), 1e-6f) << "the same array, silent";
}

TEST(SimpleFFTTest, AGivenSourceWinsOverTheOwnPlayer) {
    platform::Engine engine(1);
    scene::SceneObject& o = engine.scene.Create("Sampler");
    auto& own = o.AddBehaviour<sound::SoundPlayer>(sound::Clip::Sine("Low", 1000.0, 2.0, 0.5f));
    auto& other = engine.scene.Create("Other").AddBehaviour<sound::SoundPlayer>(
        sound::Clip::Sine("High", 10000.0, 2.0, 0.5f));
    auto& fft = o.AddBehaviour<SimpleFFT>();
    // Set before the first frame, when the sampler would otherwise take the player on its own
    // object. Both players sound, so a wrong choice shows up as band 2 (1000 / 375 = 2.67) instead
    // of band 26.
    fft.audioSource = &other;
    own.Play();
    other.Play();
    for (int i = 0; i < 5; ++i)
        engine.Frame(kFrame);
    EXPECT_EQ(fft.audioSource, &other);
    EXPECT_EQ(Loudest(*fft.Spectrum()), 26);  // 10 kHz / 375 Hz
    // No MeshDeformer exists in this scene, so the field stays null and sampling works without
    // one.
    EXPECT_EQ(fft.deformer, nullptr);
}

TEST(SimpleFFTTest, SpaceKeyPausesAndResumesThePlaceAndNeverStartsAStoppedSource) {
    platform::Engine engine(1);
    SpaceKey keys;
    keys.frames = {3, 6, 9};
    engine.inputSource = &keys;
    scene::SceneObject& o = engine.scene.Create("Music");
    auto& player = o.AddBehaviour<sound::SoundPlayer>(sound::Clip::Sine("Tone", 440.0, 5.0));
    o.AddBehaviour<SimpleFFT>();
    player.Play();
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_TRUE(player.isPlaying());
    engine.Frame(kFrame);  // frame 3: held
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.isPaused());
    // The place reached when the key paused the sound. It is the reference for both the pause and
    // the resume checks.
    const double held = player.time();
    EXPECT_GT(held, 0.0);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_FALSE(player.isPlaying());
    // Exact equality: the place may not creep at all while paused.
    EXPECT_DOUBLE_EQ(player.time(), held);
    engine.Frame(kFrame);  // frame 6: on from where it was, not from the start
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GE(player.time(), held);
    // Three frames have passed since the pause. A clock that had run on through it would be past
    // this limit, while a restart would fall below the held place.
    EXPECT_LT(player.time(), held + 2 * kFrame);

    // Stopped by the game (a silent screen): the key starts nothing.
    player.Stop();
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    engine.Frame(kFrame);  // frame 9
    EXPECT_FALSE(player.isPlaying());
    // Stopped and paused are different states. Stop leaves nothing to resume, so the press in
    // frame 9 finds neither a playing nor a paused sound and changes nothing.
    EXPECT_FALSE(player.isPaused());
}

}  // namespace
