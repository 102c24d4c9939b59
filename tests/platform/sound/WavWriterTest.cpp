// WavWriterTest: the file read back (chunks, fields, samples), errors, and a headless run's length.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/WavWriter.h"

namespace fs = std::filesystem;

namespace {

using sound::WavWriter;

// A WAV file taken apart: its chunks by tag, and the fmt fields.
struct Wav {
    std::string riff, wave;
    uint32_t riffSize = 0;
    size_t fileSize = 0;
    // Keyed by tag, so a repeated tag keeps the later contents only; order still lists each
    // occurrence.
    std::map<std::string, std::vector<unsigned char>> chunks;
    std::vector<std::string> order;

    // Little-endian, low byte first. A missing tag throws from at(), and both bytes must lie
    // inside the chunk.
    uint32_t U16(const std::string& tag, size_t at) const {
        const auto& c = chunks.at(tag);
        return c[at] | c[at + 1] << 8;
    }
    uint32_t U32(const std::string& tag, size_t at) const {
        const auto& c = chunks.at(tag);
        // The top byte is widened to unsigned before its shift, since a value of 128 or more would
        // reach the sign bit of an int. Bytes 80 BB 00 00 (hex) give 187 * 256 + 128 = 48000.
        return c[at] | c[at + 1] << 8 | c[at + 2] << 16 | static_cast<uint32_t>(c[at + 3]) << 24;
    }
};

// Checks nothing itself: a file that is missing or shorter than the 12-byte RIFF header comes back
// with just fileSize set, and the tests' own comparisons then fail.
Wav Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    Wav w;
    w.fileSize = b.size();
    if (b.size() < 12) return w;
    w.riff.assign(b.begin(), b.begin() + 4);
    w.riffSize = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
    w.wave.assign(b.begin() + 8, b.begin() + 12);
    // Goes on only while a whole chunk header, 4 bytes of tag and 4 of size, is left.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string tag(b.begin() + at, b.begin() + at + 4);
        const uint32_t size =
            b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<uint32_t>(b[at + 7]) << 24;
        // A chunk that claims more than the file holds is cut at the end of the file, so its
        // stored length differs from the claimed one.
        const size_t end = std::min(b.size(), at + 8 + size);
        w.chunks[tag].assign(b.begin() + at + 8, b.begin() + end);
        w.order.push_back(tag);
        // Chunks start on even offsets, so an odd size is followed by a pad byte that the size
        // leaves out: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

class WavWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, hence a string of its own that can be written to.
        std::string pattern = (fs::temp_directory_path() / "octaroll-wav-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists; after a failure dir stays empty and TearDown has
        // nothing to remove.
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// A headless run with the writer as the mixer's output: one second of frames is one second of
// sound, sample for sample what was mixed.
TEST_F(WavWriterTest, AHeadlessRunWritesFloatSamplesAsMixedForExactlyItsLength) {
    const fs::path path = dir / "run.wav";
    WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.Open(path, WavWriter::Format::Float32, error)) << error;
    // Declared after the writer and so destroyed before it: the mixer's pointer to its output
    // never outlives the writer.
    platform::Engine engine(1);
    engine.sound.SetOutput(&wav);
    // Half a second at 48000 Hz is 24000 frames, so the run's second half must be silence. The
    // clip has the output's rate and channel count, which lets its samples be compared one to one.
    const sound::ClipRef tone = sound::Clip::Sine("tone", 440.0, 0.5, 0.8f, 48000, 2);
    auto& p = engine.scene.Create("music").AddBehaviour<sound::SoundPlayer>(tone);
    p.volume = 0.5f;
    p.Play();
    for (int i = 0; i < 60; ++i)
        engine.Frame(1.0 / 60.0);
    engine.sound.SetOutput(nullptr);
    // Each of the 60 frames adds 48000 / 60 = 800 sample frames.
    EXPECT_EQ(wav.framesWritten(), 48000);
    ASSERT_TRUE(wav.Close(error)) << error;

    const Wav w = Read(path);
    EXPECT_EQ(w.riff, "RIFF");
    EXPECT_EQ(w.wave, "WAVE");
    // The RIFF size leaves out its own tag and size field, 8 bytes together.
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    EXPECT_EQ(w.order, (std::vector<std::string>{"fmt ", "fact", "data"}));
    // The 16 basic bytes plus a 2-byte extension length, which is checked to be 0 at offset 16.
    ASSERT_EQ(w.chunks.at("fmt ").size(), 18u);
    EXPECT_EQ(w.U16("fmt ", 0), 3u);  // IEEE float
    EXPECT_EQ(w.U16("fmt ", 2), 2u);
    EXPECT_EQ(w.U32("fmt ", 4), 48000u);
    // Bytes per second: 2 channels of 4 bytes make a frame of 8.
    EXPECT_EQ(w.U32("fmt ", 8), 48000u * 8);
    EXPECT_EQ(w.U16("fmt ", 12), 8u);
    EXPECT_EQ(w.U16("fmt ", 14), 32u);
    EXPECT_EQ(w.U16("fmt ", 16), 0u);
    // Counts samples per channel, not floats: 48000 here, though the data chunk holds 96000.
    EXPECT_EQ(w.U32("fact", 0), 48000u);
    const auto& data = w.chunks.at("data");
    ASSERT_EQ(data.size(), 48000u * 8);
    std::vector<float> samples(data.size() / 4);
    std::memcpy(samples.data(), data.data(), data.size());  // the test machine is little-endian
    for (int i = 0; i < 24000; ++i) {
        // Exact equality works because halving a float of this size loses no bits.
        ASSERT_EQ(samples[2 * i], 0.5f * tone->samples()[2 * i]) << i;
        ASSERT_EQ(samples[2 * i + 1], 0.5f * tone->samples()[2 * i + 1]) << i;
    }
    for (size_t i = 2 * 24000; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f) << "after the clip ended, at " << i / 2;
}

TEST_F(WavWriterTest, SixteenBitClampsAndRoundsAndNaNIsSilence) {
    const fs::path path = dir / "pcm.wav";
    std::string error;
    {
        WavWriter wav;
        ASSERT_TRUE(wav.Open(path, WavWriter::Format::Pcm16, error)) << error;
        const float in[] = {0.0f, 0.5f, -0.5f, 1.5f, -2.0f, 1.0f / 32767.0f, std::nanf(""), -1.0f};
        wav.Write(in, 4);
        // No Close: the destructor finalises the file too.
    }
    const Wav w = Read(path);
    // 12 bytes of RIFF header, 8 + 16 for fmt and 8 for the data header make 44; the eight samples
    // add 2 bytes each. PCM gets no fact chunk.
    EXPECT_EQ(w.fileSize, 44u + 16);
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    EXPECT_EQ(w.order, (std::vector<std::string>{"fmt ", "data"}));
    ASSERT_EQ(w.chunks.at("fmt ").size(), 16u);
    EXPECT_EQ(w.U16("fmt ", 0), 1u);  // PCM
    EXPECT_EQ(w.U32("fmt ", 8), 48000u * 4);
    EXPECT_EQ(w.U16("fmt ", 12), 4u);
    EXPECT_EQ(w.U16("fmt ", 14), 16u);
    const auto& data = w.chunks.at("data");
    ASSERT_EQ(data.size(), 16u);
    std::vector<int16_t> s(8);
    std::memcpy(s.data(), data.data(), 16);
    // The scale is 32767 both ways: 0.5 gives 16383.5, rounded to 16384, and -2.0 is clamped to
    // -1.0 and gives -32767, not -32768.
    EXPECT_EQ(s, (std::vector<int16_t>{0, 16384, -16384, 32767, -32767, 1, 0, -32767}));
}

TEST_F(WavWriterTest, AnUnwritablePathIsOneClearErrorAndNoFile) {
    struct Case {
        const char* what;
        fs::path path;
        const char* reason;
    };
    // The reasons are the system's own error texts, expected after the writer's prefix and the
    // path.
    const Case cases[] = {
        {"missing folder", dir / "no" / "such" / "out.wav", "No such file or directory"},
        {"a folder", dir, "Is a directory"},
    };
    for (const Case& c : cases) {
        WavWriter wav;
        std::string error;
        EXPECT_FALSE(wav.Open(c.path, WavWriter::Format::Float32, error)) << c.what;
        EXPECT_FALSE(wav.isOpen()) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind("audio out: cannot write " + c.path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        wav.Write(std::vector<float>(8).data(), 4);  // ignored, no crash
        EXPECT_EQ(wav.framesWritten(), 0) << c.what;
    }
    // A failed Open must not have created the missing parent folders either.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// A disk that fills up half way: said once, and Close reports it.
TEST_F(WavWriterTest, AFailedWriteIsLoggedOnceAndReportedByClose) {
    // A Linux device that opens normally but fails every write with "no space left", so Open
    // succeeds and the error comes later.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::vector<std::string> errors;
    logging::SetCapture([&](logging::Level level, std::string_view m) {
        if (level == logging::Level::Error) errors.emplace_back(m);
    });
    WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.Open("/dev/full", WavWriter::Format::Float32, error)) << error;
    const std::vector<float> second(2 * 48000, 0.25f);
    wav.Write(second.data(), 48000);
    // A second write after the first has failed: it must not add another line to the log.
    wav.Write(second.data(), 48000);
    const bool closed = wav.Close(error);
    // Taken off only after Close, so an extra line logged there would be counted too.
    logging::SetCapture(nullptr);
    EXPECT_FALSE(closed);
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    ASSERT_EQ(errors.size(), 1u);
    // The log line carries the same text that Close hands back.
    EXPECT_NE(errors[0].find(error), std::string::npos) << errors[0];
}

}  // namespace
