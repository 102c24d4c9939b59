// MusicCacheTest: a stored track comes back; a missing, other, short or altered one is refused and
// re-rendered; storing replaces the old versions (and an older program's WAV files); the key
// follows what the sound depends on.
#include "content/music/MusicCache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "content/music/OpusTrack.h"

namespace {

namespace fs = std::filesystem;

// Exercises the cache on real files in a temporary folder, where a track is a run of encoded bytes
// kept under a name and a key, and Load either returns the stream's length or refuses with a
// reason. The fixture encodes one short sound and names a folder without creating it, so that the
// first Store has to make it. Tests then change files behind the cache's back, by altering bytes
// or planting leftovers, and check what Load accepts and what Store clears away. Towards the end a
// guard object lowers the file-size limit so that a write fails midway.
class MusicCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("octaroll-cache-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        // A quarter second of a stereo sawtooth, encoded as the cache keeps it.
        std::vector<float> samples;
        // 12000 frames are a quarter second at 48000. The channels repeat every 200 and 150
        // frames, so they differ and a mix-up between them would be heard; both stay within -0.25
        // to 0.25.
        for (int i = 0; i < 12000; ++i) {
            samples.push_back(static_cast<float>((i % 200) - 100) / 400.0f);
            samples.push_back(static_cast<float>((i % 150) - 75) / 300.0f);
        }
        track = *music::OpusTrack::Encode(samples);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode on both helpers keeps every byte as it is, which matters for encoded data and
    // its checksum.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Spit(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path folder;
    std::string track;
};

TEST_F(MusicCacheTest, AStoredTrackLoadsBackAsItWasAndPlaysFromItsFile) {
    music::MusicCache cache(folder);
    std::string why;
    EXPECT_FALSE(cache.Load("Crazy Run 1", 7, why));
    EXPECT_NE(why.find("not rendered yet"), std::string::npos) << why;

    std::string error;
    ASSERT_TRUE(cache.Store("Crazy Run 1", 7, track, error)) << error;
    const fs::path path = cache.PathFor("Crazy Run 1", 7);
    // The name is lowered and its spaces become hyphens; the key is padded to 16 digits.
    EXPECT_EQ(path.filename(), "crazy-run-1-0000000000000007.opus");
    const auto size = cache.Load("Crazy Run 1", 7, why);
    ASSERT_TRUE(size) << why;
    // The length returned is the stream's, not the file's: a checksum follows the stream on disk,
    // so the next check compares only the leading part.
    EXPECT_EQ(*size, track.size());
    EXPECT_EQ(Slurp(path).substr(0, track.size()), track);
    // The clip made from the file plays what the stream in memory decodes to.
    auto fromFile = music::OpusTrack::FromFile("Crazy Run 1", path, *size);
    auto fromBytes =
        music::OpusTrack::FromBytes("Crazy Run 1", std::make_shared<const std::string>(track));
    ASSERT_TRUE(fromFile) << fromFile.error();
    ASSERT_TRUE(fromBytes) << fromBytes.error();
    EXPECT_EQ((*fromFile)->frames(), 12000);
    // Both clips decode the same bytes with the same decoder, so the samples must match exactly.
    // Passing the size to FromFile keeps the checksum out of the stream.
    EXPECT_EQ(*music::OpusTrack::DecodeAll(*(*fromFile)->source()),
              *music::OpusTrack::DecodeAll(*(*fromBytes)->source()));

    EXPECT_FALSE(cache.Load("Crazy Run 1", 8, why)) << "another key is another version";
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

TEST_F(MusicCacheTest, DamagedFilesAreRefusedWithTheReason) {
    music::MusicCache cache(folder);
    std::string error, why;
    ASSERT_TRUE(cache.Store("Menu", 1, track, error)) << error;
    const fs::path path = cache.PathFor("Menu", 1);
    const std::string good = Slurp(path);

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string flipped = good, flippedSum = good;
    // Flipping a bit with XOR changes the byte whatever it held. The first flip lands mid-stream;
    // the second, three bytes from the end, falls within the checksum. Neither changes the length.
    flipped[good.size() / 2] ^= 0x40;
    flippedSum[good.size() - 3] ^= 0x01;
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() - 1000), "cut short"},
        {"its checksum cut off", good.substr(0, good.size() - 16), "cut short"},
        {"empty", "", "not an Ogg stream"},
        {"not ogg", std::string(good.size(), 'x'), "not an Ogg stream"},
        {"a flipped bit in the stream", flipped, "altered"},
        {"a flipped bit in the checksum", flippedSum, "altered"},
        {"padded", good + "extra", "cut short or padded"},
    };
    for (const Case& c : cases) {
        Spit(path, c.bytes);
        EXPECT_FALSE(cache.Load("Menu", 1, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_NE(why.find(path.string()), std::string::npos) << "the file is named";
    }
    // Putting the good bytes back shows that the refusals came from the file's contents and that
    // the cache object does not hold an earlier refusal against a file.
    Spit(path, good);
    EXPECT_TRUE(cache.Load("Menu", 1, why)) << why;
}

TEST_F(MusicCacheTest, StoringATrackRemovesItsOlderVersionsOnly) {
    music::MusicCache cache(folder);
    std::string error;
    ASSERT_TRUE(cache.Store("Run 1", 1, track, error));
    // "run-1" is also the start of "run-12", so a cleanup that matched the bare prefix would
    // delete this track as well.
    ASSERT_TRUE(cache.Store("Run 12", 1, track, error));
    const fs::path interrupted = cache.PathFor("Run 1", 9).string() + ".part";
    Spit(interrupted, "half a file");
    // Storing the new version is what triggers the cleanup; the files planted above stay until
    // then.
    ASSERT_TRUE(cache.Store("Run 1", 2, track, error));
    EXPECT_FALSE(fs::exists(cache.PathFor("Run 1", 1)));
    EXPECT_FALSE(fs::exists(interrupted)) << "an interrupted store's leftover";
    EXPECT_TRUE(fs::exists(cache.PathFor("Run 1", 2)));
    EXPECT_TRUE(fs::exists(cache.PathFor("Run 12", 1))) << "another track with a longer name";
    // What an older program kept: its WAV, and its interrupted store.
    const fs::path oldWav = folder / "run-1-0000000000000003.wav";
    const fs::path oldPart = folder / "run-1-0000000000000003.wav.part";
    Spit(oldWav, "RIFF");
    Spit(oldPart, "RIFF");
    ASSERT_TRUE(cache.Store("Run 1", 4, track, error));
    EXPECT_FALSE(fs::exists(oldWav));
    EXPECT_FALSE(fs::exists(oldPart));
    EXPECT_FALSE(fs::exists(cache.PathFor("Run 1", 2)));
    EXPECT_TRUE(fs::exists(cache.PathFor("Run 1", 4)));
    EXPECT_TRUE(fs::exists(cache.PathFor("Run 12", 1)));
}

TEST_F(MusicCacheTest, TheKeyFollowsTheNotesAndTheSoundfont) {
    fs::create_directories(folder);
    const fs::path font = folder / "font.sf2";
    Spit(font, "soundfont bytes");
    const uint64_t key = music::MusicCache::KeyFor("tempo 90", font);
    EXPECT_EQ(key, music::MusicCache::KeyFor("tempo 90", font)) << "stable";
    EXPECT_NE(key, music::MusicCache::KeyFor("tempo 91", font)) << "other notes";
    // The new font has other bytes and another length, while its path and the notes stay the same,
    // so the change of key can come only from the file.
    Spit(font, "soundfont bytes, a longer version");
    EXPECT_NE(key, music::MusicCache::KeyFor("tempo 90", font)) << "another soundfont";
}

TEST_F(MusicCacheTest, AFolderThatCannotBeMadeIsNamed) {
    fs::create_directories(folder);
    // An ordinary file stands where a parent folder is needed, so the cache folder cannot be
    // created, not even by a privileged user whom missing permissions would not stop.
    Spit(folder / "file", "x");
    music::MusicCache cache(folder / "file" / "cache");
    std::string error;
    EXPECT_FALSE(cache.Store("Menu", 1, track, error));
    EXPECT_NE(error.find((folder / "file" / "cache").string()), std::string::npos) << error;
}

// The cache is shared by programs running at once: a store under way in another process (its
// pid in the temporary file's name) is left alone; one of a process that is gone is cleared.
TEST_F(MusicCacheTest, AnotherProcesssStoreUnderWayIsLeftAloneAndAGoneOnesIsCleared) {
    music::MusicCache cache(folder);
    std::string error;
    ASSERT_TRUE(cache.Store("Menu", 1, track, error)) << error;
    // Above Linux's largest pid: no process has it.
    const fs::path gone = cache.PathFor("Menu", 7).string() + ".4194305.part";
    // The parent process is sure to be another one and still running while the test does, so its
    // id marks a store under way.
    const fs::path alive =
        cache.PathFor("Menu", 7).string() + "." + std::to_string(getppid()) + ".part";
    Spit(gone, "half a file");
    Spit(alive, "a file being written");
    ASSERT_TRUE(cache.Store("Menu", 2, track, error)) << error;
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(cache.Load("Menu", 2, error)) << error;
    // Nothing of this process's own store is left.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared. The exact list also proves that version 1 is gone.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{cache.PathFor("Menu", 2).filename().string(),
                                               alive.filename().string()}));
}

}  // namespace

namespace {

// A file-size limit makes every write past it fail as a full disk does (EFBIG instead of
// ENOSPC), in this process only; SIGXFSZ is ignored so the write reports it instead of a kill.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges. The old limit and handler are kept for that.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another guard
    // was in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace

TEST_F(MusicCacheTest, AFullDiskFailsTheStoreAloudAndLeavesNoPartFile) {
    music::MusicCache cache(folder);
    std::string error;
    ASSERT_TRUE(cache.Store("Menu", 1, track, error)) << error;
    // The 200000 added bytes take the track well past the limit of 65536, so the write must fail
    // partway.
    const std::string longer = track + std::string(200000, '\0');
    {
        // The inner block ends the limit right after the store, so later file work and the test's
        // own output are not cut short.
        const FileSizeLimit full(64 * 1024);
        EXPECT_FALSE(cache.Store("Menu", 2, longer, error));
    }
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    EXPECT_NE(error.find("too large"), std::string::npos) << "the system's reason: " << error;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
    std::string why;
    // Older versions may be removed only once the new one is complete; otherwise a failed store
    // would leave no track at all.
    EXPECT_TRUE(cache.Load("Menu", 1, why)) << "the older version stays usable: " << why;
    EXPECT_FALSE(cache.Load("Menu", 2, why));
}

TEST_F(MusicCacheTest, SomethingOtherThanAFileInATracksPlaceIsRefusedAtOnce) {
    music::MusicCache cache(folder);
    fs::create_directories(folder);
    const fs::path path = cache.PathFor("Menu", 3);
    // Opening a pipe for reading waits until someone opens it for writing, so the kind of file has
    // to be found out without such a wait.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string why;
    EXPECT_FALSE(cache.Load("Menu", 3, why)) << "a pipe with no writer must not hang the load";
    EXPECT_NE(why.find("pipe"), std::string::npos) << why;
    fs::remove(path);
    // Linux lets a folder be opened for reading, so a successful open alone would not tell it from
    // a file.
    fs::create_directory(path);
    EXPECT_FALSE(cache.Load("Menu", 3, why));
    EXPECT_NE(why.find("folder"), std::string::npos) << why;
}
