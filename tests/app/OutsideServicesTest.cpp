// OutsideServicesTest: which runs may reach the desktop, the reminder icons, and the
// --deliver-reminders mode run as a user timer runs it, on a private session bus.
#include "app/OutsideServices.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "platform/clock/WallClock.h"
#include "platform/outside/LocalConsent.h"
#include "platform/outside/LocalNotifications.h"
#include "platform/outside/SessionBus.h"
#include "platform/paint/Icon.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Checks the decisions about reaching the desktop in process, and the reminder and consent modes
// by running the real program as a child. Each test has a temporary folder of its own, seeds or
// scripts it, runs the program against a private bus or an address with no bus, and then reads the
// result from the data folder, the output or the notification server. The child and the test share
// only these, so the test's own store is closed before a run starts and opened anew after it ends.
class OutsideServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over
        // the X's in place.
        char pattern[] = "/tmp/octaroll-outside-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program with the bus address given; returns its exit code.
    int Execute(const std::string& busAddress, const std::string& args) {
        // XDG_RUNTIME_DIR points at the test's folder as well, since a user's own bus socket
        // usually lies there and must not be found. Both output streams go to one file, which each
        // run overwrites, so read it before the next run.
        const std::string command =
            "DBUS_SESSION_BUS_ADDRESS='" + busAddress + "' XDG_RUNTIME_DIR='" + dir_.string() +
            "' '" OCTAROLL_BINARY "' " + args + " >'" + (dir_ / "out").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // The exit code is meaningful only after a normal exit. Anything else gives -1, which no
        // test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A data folder holding one reminder due an hour ago and one due tomorrow.
    fs::path Seeded(const std::string& name) {
        const fs::path data = dir_ / name;
        // The reminders work on the database that settings holds, so settings is made first and
        // destroyed last. Both are gone on return, before the program opens the same folder.
        auto settings = store::SettingsStore::Open(data);
        outside::LocalNotifications reminders(settings->database());
        outside::NotificationChannel channel;
        channel.id = "firstNot";
        channel.importance = 4;
        reminders.RegisterChannel(channel);
        const int64_t now = clocks::WallClock::SystemNow();
        // Only the first element names std::pair; it fixes the type of the list, and the second is
        // converted to it.
        for (const auto& [title, at] : {std::pair{"Due", now - 3600}, {"Tomorrow", now + 86400}}) {
            outside::Notification n;
            n.title = title;
            n.text = "adventure awaits";
            n.smallIcon = "small_icon";
            n.largeIcon = "large_icon";
            // The fire time is stored as local wall time, so the system time is converted first
            // and not stored as it is.
            n.fireTime = clocks::WallClock::Local(at).wall;
            reminders.SendNotification(n, channel.id);
        }
        return data;
    }
    // Opens the store again for each call, so it sees what the finished program left on disk and
    // nothing remembered by the test.
    static std::vector<outside::StoredReminder> Rows(const fs::path& data) {
        auto settings = store::SettingsStore::Open(data);
        return outside::LocalNotifications(settings->database()).Reminders();
    }

    fs::path dir_;
};

TEST_F(OutsideServicesTest, OnlyAPlayersOwnWindowReachesTheDesktop) {
    const fs::path home = "/home/player/.local/share/octaroll";
    const fs::path temp = fs::temp_directory_path() / "octaroll-abc";
    // Only the first row expects true. The others change the options, the folder or the window,
    // and what gives the run away is named in the row's text.
    struct Case {
        const char* what;
        app::Options options;
        fs::path folder;
        bool windowed;
        bool own;
    };
    app::Options plain, shot, script, pilot, replay, fresh;
    shot.screenshots.push_back({"a.png", 1.0});
    script.script = "run.txt";
    pilot.autoplay = true;
    replay.replay = "run.replay";
    fresh.fresh = true;
    const Case cases[] = {
        {"a window on the player's folder", plain, home, true, true},
        {"headless", plain, home, false, false},
        {"a screenshot run", shot, home, true, false},
        {"a scripted run", script, home, true, false},
        {"the autopilot", pilot, home, true, false},
        {"a replay", replay, home, true, false},
        {"a fresh folder", fresh, temp, true, false},
        {"a folder under the temporary folder", plain, temp, true, false},
    };
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied at once, because the pointer from getenv may no longer hold after the environment is
    // changed below.
    const std::string saved = driver ? driver : "";
    // An SDL driver set for the test machine would make the first row false, as the loop after the
    // table shows, so it is cleared first.
    unsetenv("SDL_VIDEODRIVER");
    for (const Case& c : cases)
        EXPECT_EQ(app::PlayersOwnLaunch(c.options, c.folder, c.windowed), c.own) << c.what;
    for (const char* invisible : {"offscreen", "dummy"}) {
        setenv("SDL_VIDEODRIVER", invisible, 1);
        EXPECT_FALSE(app::PlayersOwnLaunch(plain, home, true)) << invisible;
    }
    // Puts back what was there, telling a variable that was unset from one set to nothing, since
    // later tests and the programs they start inherit it. The checks above are EXPECTs, which do
    // not return early, so this is reached even when one fails.
    if (driver)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

TEST_F(OutsideServicesTest, TheConsentDebugSettingsNeverActSilentlyInARelease) {
    // The kind of build is an argument, so one build of the tests covers both. The rows fit one
    // rule: the flag settles it alone; without it the launch must be the player's own, in a debug
    // build, with no geography named.
    struct Case {
        const char* what;
        bool flag;        // --consent-debug
        bool explicitly;  // --consent given
        bool own, debugBuild;
        bool acts;
    };
    const Case cases[] = {
        {"a release build's own launch", false, false, true, false, false},
        {"a release build with --consent-debug", true, false, false, false, true},
        {"a debug build's own launch", false, false, true, true, true},
        {"a debug build's scripted or headless run", false, false, false, true, false},
        {"a debug build's launch that names its geography", false, true, true, true, false},
        {"--consent-debug over a named geography", true, true, false, false, true},
    };
    for (const Case& c : cases) {
        app::Options o;
        o.consentDebug = c.flag;
        if (c.explicitly) o.consent = "other";
        EXPECT_EQ(app::ConsentDebugActs(o, c.own, c.debugBuild), c.acts) << c.what;
    }
}

TEST_F(OutsideServicesTest, TheIconsAreTheGamesDrawingAsPngFiles) {
    std::string why;
    ASSERT_TRUE(app::WriteReminderIcons(dir_ / "icons", why)) << why;
    for (const auto& [name, size] : {std::pair{"small_icon", 64}, {"large_icon", 256}}) {
        int w = 0, h = 0, channels = 0;
        const std::string file = (dir_ / "icons" / (std::string(name) + ".png")).string();
        // The 4 asks stb_image for RGBA whatever the file holds, so the 64 icon gives 64 * 64 * 4
        // = 16384 bytes. PNG loses nothing, which is why the pixels can be compared byte for byte
        // with the drawing.
        unsigned char* px = stbi_load(file.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(px, nullptr) << file;
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
        const std::vector<uint8_t> drawn = paint::DrawIcon(size);
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), px)) << name;
        stbi_image_free(px);
    }
}

TEST_F(OutsideServicesTest, DeliverRemindersShowsTheDueOneAndKeepsTheOther) {
    bustest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    bustest::NotificationServer server(bus.address());
    // The server has to be answering before the program starts, or the due reminder would have
    // nobody to go to.
    ASSERT_TRUE(server.serving());
    const fs::path data = Seeded("data");

    ASSERT_EQ(Execute(bus.address(), "--deliver-reminders --data-dir '" + data.string() + "'"), 0);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].summary, "Due");
    // The addresses point into the data folder, where the program itself has to write the icons;
    // Seeded stores only their names.
    EXPECT_EQ(got[0].appIcon, outside::FileAddress(data / "icons" / "small_icon.png"));
    EXPECT_EQ(got[0].hints.at("image-path"),
              outside::FileAddress(data / "icons" / "large_icon.png"));
    EXPECT_TRUE(fs::exists(data / "icons" / "small_icon.png"));
    const auto rows = Rows(data);
    ASSERT_EQ(rows.size(), 2u);
    // Both rows stay in the store. The status alone keeps the due one from being shown again, and
    // leaves tomorrow's waiting.
    EXPECT_EQ(rows[0].status, "delivered");
    EXPECT_EQ(rows[1].status, "scheduled");

    // A second timer firing shows nothing again.
    ASSERT_EQ(Execute(bus.address(), "--deliver-reminders --data-dir '" + data.string() + "'"), 0);
    // Still the one from the first run: the same server has listened through both.
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(OutsideServicesTest, DeliverRemindersWithoutABusLeavesThemScheduledAndSucceeds) {
    const fs::path data = Seeded("data");
    // The address names a socket that does not exist. The program must still exit with 0, and the
    // overdue reminder stays scheduled, so a later run with a bus can show it.
    ASSERT_EQ(Execute("unix:path=" + (dir_ / "no-bus").string(),
                      "--deliver-reminders --data-dir '" + data.string() + "'"),
              0);
    for (const auto& row : Rows(data))
        EXPECT_EQ(row.status, "scheduled");
    std::ifstream log(data / "octaroll.log");
    // The spaces around the word keep the search from matching it inside a longer one.
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find(" error "), std::string::npos) << line;
}

TEST_F(OutsideServicesTest, RemindersOffShowNothingAndAFirstLaunchKeepsNothing) {
    bustest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    bustest::NotificationServer server(bus.address());
    const fs::path data = Seeded("data");
    // Seeded has left a reminder that is due, so the silence comes from the option and not from a
    // lack of anything to show.
    ASSERT_EQ(Execute(bus.address(),
                      "--deliver-reminders --reminders off --data-dir '" + data.string() + "'"),
              0);
    EXPECT_TRUE(server.received().empty());

    // The stored preference does the same as the option.
    store::SettingsStore::Open(data)->SetInt("Pref.Reminders", 0);
    // The store that took the preference was a temporary and closed with its statement, so this
    // run opens the folder after the write. The option is left out, and only the stored 0 can
    // silence it.
    ASSERT_EQ(Execute(bus.address(), "--deliver-reminders --data-dir '" + data.string() + "'"), 0);
    EXPECT_TRUE(server.received().empty());

    const fs::path first = dir_ / "first";
    ASSERT_EQ(Execute(bus.address(),
                      "--headless --frames 3 --reminders off --data-dir '" + first.string() + "'"),
              0);
    // With reminders on, the same kind of launch leaves three rows, as the next test shows; here
    // none may be stored, not even as undelivered.
    EXPECT_TRUE(Rows(first).empty());
    EXPECT_EQ(store::SettingsStore::Open(first)->GetInt("NotScheduled"), 1);
}

TEST_F(OutsideServicesTest, AHeadlessFirstLaunchKeepsThreeRemindersAndShowsNone) {
    bustest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    bustest::NotificationServer server(bus.address());
    const fs::path first = dir_ / "first";
    ASSERT_EQ(Execute(bus.address(), "--headless --frames 3 --data-dir '" + first.string() + "'"),
              0);
    // The three are stored for later although the run is headless. The server was there to receive
    // them, so the empty list below means that none was sent.
    EXPECT_EQ(Rows(first).size(), 3u);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(OutsideServicesTest, AConsentAnswerGivenInTheDialogIsKeptInTheDataFolder) {
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the program reads it. Its "quit" ends the run, which is given no limit of frames or
    // seconds.
    std::ofstream(dir_ / "answer.txt") << "at 1.0 click ConsentDeclineButton\nat 1.5 quit\n";
    const fs::path data = dir_ / "data";
    ASSERT_EQ(Execute("unix:path=/nonexistent", "--headless --consent eea --script '" +
                                                    (dir_ / "answer.txt").string() +
                                                    "' --data-dir '" + data.string() + "'"),
              0);
    auto settings = store::SettingsStore::Open(data);
    scene::Scene scene;
    // This object has seen no click, so the answer it gives can only come from the database the
    // program wrote.
    outside::LocalConsent again(scene, settings->database(), outside::DebugGeography::EEA, false);
    EXPECT_EQ(again.answer(), "declined");
}

TEST_F(OutsideServicesTest, AConsentFormOverALiveRunPausesIt) {
    // Play is pressed at once; the form goes up a few frames later, over the run. (A script
    // presses it: the autopilot, like a player, would put the form away with "Not now".)
    std::ofstream(dir_ / "play.txt") << "at 0.05 click PlayButton\n";
    // Runs the same script and seed for the given number of seconds, so two results differ only by
    // what happened in the time between. The output file also holds the error stream, hence the
    // search for the last line that starts with a brace.
    const auto figures = [this](const char* seconds) {
        const int code =
            Execute("unix:path=/nonexistent",
                    std::string("--headless --fresh --seed 3 --consent eea --script '") +
                        (dir_ / "play.txt").string() + "' --stats --seconds " + seconds);
        EXPECT_EQ(code, 0);
        std::ifstream in(dir_ / "out");
        std::string line, last;
        while (std::getline(in, line))
            if (line.starts_with("{")) last = line;
        return last;
    };
    const auto field = [](const std::string& json, const std::string& name) {
        const size_t at = json.find("\"" + name + "\":");
        EXPECT_NE(at, std::string::npos) << name << " in " << json;
        // Steps over the name, its two quotes and the colon: in {"runs":1} the name's quote is at
        // 1, and 1 + 4 + 3 = 8 is where the value starts. A string keeps its quotes, and a value
        // holding a comma or brace would be cut short.
        const size_t from = at + name.size() + 3;
        return json.substr(from, json.find_first_of(",}", from) - from);
    };
    // The form has to be up before the fourth second, or the run would move on between the two
    // readings.
    const std::string early = figures("4"), late = figures("8");
    // Shows that a run really began; without one the figures below would be equal for the wrong
    // reason.
    EXPECT_EQ(field(early, "runs"), "1");
    EXPECT_EQ(field(late, "screen"), "\"ConsentForm\"");
    // Nothing moved while the form was up: the player, the game clock, the score.
    EXPECT_EQ(field(early, "playerZ"), field(late, "playerZ"));
    EXPECT_EQ(field(early, "gameSeconds"), field(late, "gameSeconds"));
    EXPECT_EQ(field(late, "hits"), "0");
}

}  // namespace
