// ReplayTest: the replay file read back as written, the old format still read, and every kind of
// bad line refused with the file and the line.
#include "app/Replay.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Program.h"

namespace {

using Kind = app::ReplayEvent::Kind;

TEST(Replay, EverythingWrittenIsReadBackTheSame) {
    app::Replay written;
    // The largest 64-bit unsigned value: a reader that went through a signed type or a double
    // could not give it back exactly.
    written.seed = 18446744073709551615ull;
    // The last value has spaces in it, though a space also parts an option's name from its value
    // in the text. The reader has to take all the rest of the line as the value.
    written.options = {
        {"ads", "failshow"}, {"steering", "free"}, {"assets", "/a path/with spaces"}};
    written.screen = {1280, 720};
    written.assetsChecksum = 0x0123456789abcdefull;
    // A setting line is KEY VALUE parted by a space, and control characters are refused in a
    // replay, so the space, the percent sign, the newline and the 0x01 byte in these keys must be
    // escaped by Text() and restored by Parse(). The last value is the largest signed 64-bit
    // number, and -3 covers the sign.
    written.settings = {{"Level", 18}, {"Best Score", -3}, {"odd%key\n\x01", 9223372036854775807}};
    // A frame time just off 1/60 s that has no short decimal form. Written with too few digits, it
    // would come back as a neighbouring double and fail the exact comparison below.
    const double oddFrame = 0.016666666666666666 * 1.0000001;
    // Frames may repeat but never go back (1, 2, 2, 3, 3, 3), because the reader refuses a frame
    // line that is earlier than the one before it.
    written.events = {
        app::ReplayEvent::Input(1, "move 270.5 480.25"), app::ReplayEvent::FrameTime(2, oddFrame),
        app::ReplayEvent::Screen(2, 720, 1280),          app::ReplayEvent::FocusLost(3),
        app::ReplayEvent::Input(3, "key+ left"),         app::ReplayEvent::Sound(3, 1234)};
    // The length must not be below the last event's frame, here 3, or the text would be refused.
    written.frames = 5;

    // The round trip stays in memory. The second argument is the name that error messages begin
    // with, and no file of that name is needed.
    const auto read = app::Replay::Parse(written.Text(), "run.replay");
    // The streamed error is evaluated only when the check fails. The test stops there, since the
    // lines below read the parsed value.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->version, app::Replay::kVersion);
    EXPECT_EQ(read->seed, written.seed);
    EXPECT_EQ(read->options, written.options);
    EXPECT_EQ(read->screen, written.screen);
    EXPECT_EQ(read->assetsChecksum, written.assetsChecksum);
    EXPECT_EQ(read->settings, written.settings);
    EXPECT_EQ(read->frames, 5);
    // An assertion rather than an expectation, because the loop and the checks after it index into
    // the events that were read.
    ASSERT_EQ(read->events.size(), written.events.size());
    // Compares what events of every kind carry. The values that belong to one kind (seconds, width
    // and height, sound frames) are checked by index after the loop.
    for (size_t i = 0; i < written.events.size(); ++i) {
        EXPECT_EQ(read->events[i].frame, written.events[i].frame) << i;
        EXPECT_EQ(read->events[i].kind, written.events[i].kind) << i;
        EXPECT_EQ(read->events[i].text, written.events[i].text) << i;
    }
    // The frame time to the last bit, the screen as numbers.
    EXPECT_EQ(read->events[1].seconds, oddFrame);
    EXPECT_EQ(read->events[2].width, 720);
    EXPECT_EQ(read->events[2].height, 1280);
    EXPECT_EQ(read->events[5].soundFrames, 1234);
    // Writing the parsed replay again must give the same text, which also catches a difference in
    // anything Text() writes that the checks above don't compare.
    EXPECT_EQ(read->Text(), written.Text());
}

TEST(Replay, TheFirstFormatIsStillReadAndHasNoLength) {
    // No "frames N" line closes this text. Format 1 accepts that, while format 2 takes the same
    // ending as a replay that was cut short.
    const auto read = app::Replay::Parse(
        "octaroll replay 1\nseed 3\noption ads nofill\noption mobile 1\nframe 4 key+ left\n"
        "frame 9 key- left\n",
        "old.replay");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->version, 1);
    EXPECT_EQ(read->seed, 3u);
    EXPECT_FALSE(read->frames);
    EXPECT_EQ(read->Option("ads"), "nofill");
    ASSERT_EQ(read->events.size(), 2u);
    EXPECT_EQ(read->events[1].frame, 9);
    EXPECT_EQ(read->events[1].kind, Kind::Input);
}

struct Refusal {
    const char* text;
    int line;
    const char* message;
};

class ReplayRefusal : public ::testing::TestWithParam<Refusal> {};

// Runs once for each row. The complete error is compared, so changing the wording, the quoting or
// the line number in the parser means changing the row too.
TEST_P(ReplayRefusal, NamesTheFileTheLineAndTheProblem) {
    const Refusal& r = GetParam();
    const auto read = app::Replay::Parse(r.text, "run.replay");
    // Prints the text that was wrongly accepted, and stops before error() is asked of a result
    // that has none.
    ASSERT_FALSE(read) << r.text;
    EXPECT_EQ(read.error(), "run.replay:" + std::to_string(r.line) + ": " + r.message);
}

constexpr const char* kStart = "octaroll replay 2\nseed 1\n";

INSTANTIATE_TEST_SUITE_P(
    BadLines, ReplayRefusal,
    ::testing::Values(
        Refusal{"", 1, "expected \"octaroll replay 2\", the first line of a replay"},
        Refusal{"octaroll script\nseed 1\n", 1,
                "expected \"octaroll replay 2\", the first line of a replay"},
        Refusal{"octaroll replay x\n", 1,
                "expected the replay's format after \"octaroll replay\", found \"x\""},
        Refusal{"octaroll replay 2\x1b[2J\n", 1,
                "expected the replay's format after \"octaroll replay\", found \"2\\x1b[2J\""},
        Refusal{"octaroll replay 3\nseed 1\n", 1,
                "the replay is in format 3, written by a newer octaroll; this one reads formats 1 "
                "to 2"},
        Refusal{"octaroll replay 2\nseed 1\nseed 2\nframes 1\n", 3, "a second seed line"},
        Refusal{"octaroll replay 2\nseed -1\nframes 1\n", 2,
                "expected \"seed N\" with a whole number, found \"-1\""},
        Refusal{"octaroll replay 2\nseed 1\noption ads sometimes\nframes 1\n", 3,
                "the option ads must be fill, nofill or failshow, found \"sometimes\""},
        Refusal{"octaroll replay 2\nseed 1\noption steering\nframes 1\n", 3,
                "the option steering has no value"},
        Refusal{"octaroll replay 2\nseed 1\noption turbo 1\nframes 1\n", 3,
                "unknown option \"turbo\""},
        Refusal{"octaroll replay 1\nseed 1\noption free-camera 1\n", 3,
                "unknown option \"free-camera\""},
        Refusal{"octaroll replay 2\nseed 1\noption mobile 1\noption mobile 0\nframes 1\n", 4,
                "the option mobile is given twice"},
        Refusal{"octaroll replay 2\nseed 1\nframe 5 key+ left\nframe 4 key- left\nframes 9\n", 4,
                "frame 4 comes after frame 5: frame lines must be in order"},
        Refusal{"octaroll replay 1\nseed 1\nframe 5 key+ left\nframe 4 key- left\n", 4,
                "frame 4 comes after frame 5: frame lines must be in order"},
        Refusal{"octaroll replay 2\nseed 1\nframe 5 key+ left\nframes 4\n", 4,
                "the run ends at frame 4, before its frame 5"},
        Refusal{"octaroll replay 2\nseed 1\nframes 4\nframe 4 key+ left\n", 4,
                "nothing may follow the run's length (\"frames N\")"},
        Refusal{"octaroll replay 2\nseed 1\nframe 2 key+ left\n", 3,
                "the replay ends before its length (\"frames N\"): it was cut short"},
        Refusal{"octaroll replay 2\nseed 1\nframe 2 jump high\nframes 3\n", 3,
                "not an input event: \"jump high\""},
        Refusal{"octaroll replay 2\nseed 1\nframe 2 dt -1\nframes 3\n", 3,
                "expected a frame time in seconds after \"dt\", found \"-1\""},
        Refusal{"octaroll replay 2\nseed 1\nframe 2 sound 1e9\nframes 3\n", 3,
                "expected the frames of sound the card took after \"sound\", found \"1e9\""},
        Refusal{"octaroll replay 2\nseed 1\noption music loud\nframes 3\n", 3,
                "the option music must be tones, composed or composed-late, found \"loud\""},
        Refusal{"octaroll replay 2\nseed 1\nframe 2 screen 0 960\nframes 3\n", 3,
                "expected \"screen WIDTH HEIGHT\" in pixels, found \"0 960\""},
        Refusal{"octaroll replay 2\nseed 1\nscreen 540\nframes 3\n", 3,
                "expected \"screen WIDTH HEIGHT\" in pixels, found \"540\""},
        Refusal{"octaroll replay 2\nseed 1\nsetting Level many\nframes 3\n", 3,
                "expected \"setting KEY VALUE\", found \"setting Level many\""},
        Refusal{"octaroll replay 2\nseed 1\nsetting Lev%4 1\nframes 3\n", 3,
                "expected \"setting KEY VALUE\", found \"setting Lev%4 1\""},
        Refusal{"octaroll replay 2\nseed 1\nassets-checksum xyz\nframes 3\n", 3,
                "expected \"assets-checksum\" and 16 hex digits, found \"xyz\""},
        Refusal{"octaroll replay 2\nframes 3\n", 2, "the replay has no seed line"},
        Refusal{"octaroll replay 2\nseed 1\nframe 270 key+ name\r\r\r\nframes 300\n", 3,
                "a control character (byte 0x0D) in the line; a replay is plain text"},
        Refusal{"octaroll replay 2\nseed 1\noption steering free\tx\nframes 3\n", 3,
                "a control character (byte 0x09) in the line; a replay is plain text"},
        Refusal{"octaroll replay 2\nseed 1\nwarp 9\nframes 3\n", 3,
                "expected \"seed\", \"option\" or \"frame\", found \"warp\""},
        Refusal{"octaroll replay 1\nseed 1\nframes 3\n", 3,
                "expected \"seed\", \"option\" or \"frame\", found \"frames\""}));

TEST(Replay, AHugeBadValueIsShortenedInTheMessage) {
    // 1 << 20 is 1048576 bytes, the count the shortened message must still state.
    const std::string value(1 << 20, 'z');
    const auto read =
        app::Replay::Parse(std::string(kStart) + "option ads " + value + "\nframes 1\n", "r");
    ASSERT_FALSE(read);
    // On failure only the first 300 characters are printed, so a message that was not shortened
    // doesn't flood the test output.
    EXPECT_LT(read.error().size(), 200u) << read.error().substr(0, 300);
    EXPECT_NE(read.error().find("(1048576 bytes)"), std::string::npos);
}

// Every option that shapes a run goes into its recording and comes back out of it into the
// options of the replay, whatever the replay's command line said.
TEST(Replay, EveryOptionThatShapesTheRunComesBackFromTheRecording) {
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal. A fresh folder also keeps parallel runs apart.
    char pattern[] = "/tmp/octaroll-replay-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    app::Options recorded;
    recorded.headless = true;
    recorded.frames = 3;
    recorded.seed = 987654321;
    recorded.dataDir = dir / "data";
    recorded.record = dir / "run.replay";
    recorded.ads = "failshow";
    recorded.review = "fail";
    recorded.freeSteering = true;
    recorded.mobile = true;
    recorded.freeCamera = true;
    recorded.music = "composed";
    // OCTAROLL_SOURCE_DIR has to be defined by the build as a string. The path goes into the
    // recording and is compared after it is read back.
    recorded.assets = std::filesystem::path(OCTAROLL_SOURCE_DIR) / "assets";
    // The run has to succeed first: it writes the recording that TakeReplayOptions reads below.
    ASSERT_EQ(app::RunHeadless(recorded, {}), 0);

    // The replay's own command line says otherwise on every count.
    app::Options replay;
    replay.seed = 1;
    replay.ads = "nofill";
    replay.windowWidth = 200;
    replay.replay = recorded.record;
    std::string error;
    // TakeReplayOptions overwrites the options passed in, so seed 1 becomes 987654321 and "nofill"
    // becomes "failshow". When it returns false, the reason is in error.
    ASSERT_TRUE(app::TakeReplayOptions(replay, error)) << error;
    EXPECT_EQ(replay.seed, recorded.seed);
    EXPECT_EQ(replay.ads, "failshow");
    EXPECT_EQ(replay.review, "fail");
    EXPECT_TRUE(replay.freeSteering);
    EXPECT_TRUE(replay.mobile);
    EXPECT_TRUE(replay.freeCamera);
    EXPECT_EQ(replay.music, "composed");
    EXPECT_EQ(replay.assets, recorded.assets);
    // Headless, the screen is the input's default: a window replay opens at that size.
    EXPECT_EQ(replay.windowWidth, 540);
    EXPECT_EQ(replay.windowHeight, 960);
    // The parsed recording is kept with the options. The next line dereferences it, so a null
    // pointer has to stop the test here.
    ASSERT_NE(replay.replayed, nullptr);
    EXPECT_EQ(replay.replayed->frames, 3);
    std::filesystem::remove_all(dir);
}

}  // namespace
