// PreferencesTest: the player's settings in the store: their defaults, a stored value that
// cannot be used, and which keys may be bound.
#include "flow/Preferences.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

// Collects the warnings logged while settings are loaded, so that a test can check both that a bad
// value is reported and that a good one is not.
class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            if (level == logging::Level::Warning) warnings.emplace_back(line);
        });
    }
    // The capture holds a pointer to this fixture and must be gone before the fixture is.
    void TearDown() override { logging::SetCapture(nullptr); }

    store::SettingsStore store;  // in memory
    std::vector<std::string> warnings;
};

TEST_F(PreferencesTest, AFreshStoreGivesTheDefaultsAndEveryKeyIsOurOwn) {
    const Preferences p = Preferences::Load(store);
    EXPECT_EQ(p.musicVolume, 100);
    EXPECT_EQ(p.effectsVolume, 100);
    EXPECT_FALSE(p.freeSteering);
    EXPECT_FALSE(p.fullscreen);
    EXPECT_FALSE(p.reduceMotion);
    EXPECT_TRUE(p.flashSafety);
    EXPECT_FALSE(p.threatPattern);
    EXPECT_EQ(p.palette, Palette::Standard);
    EXPECT_TRUE(p.reminders);
    EXPECT_FALSE(p.hintSeen);
    // Nothing is stored for the action, so it answers to its whole default set. Keys are held by
    // action: index 0 is left, 1 is right and 2 is pause.
    EXPECT_EQ(p.KeysOf(BoundAction::Left), (std::vector<std::string>{"left", "a", "pad left"}));
    EXPECT_EQ(p.KeysOf(BoundAction::Pause), std::vector<std::string>{"p"});
    EXPECT_TRUE(warnings.empty());
    // Saved, every key is a "Pref." one: none of the game's progress keys is touched.
    Preferences changed = p;
    changed.musicVolume = 30;
    changed.keys[1] = "x";
    changed.palette = Palette::BlueYellow;
    changed.Save(store);
    const Preferences back = Preferences::Load(store);
    EXPECT_EQ(back.musicVolume, 30);
    EXPECT_EQ(back.keys[1], "x");
    EXPECT_EQ(back.palette, Palette::BlueYellow);
    for (const char* progress : {"Level", "CrazyMode", "BestScore", "PlayCount", "NotScheduled"})
        EXPECT_FALSE(store.HasKey(progress)) << progress;
}

struct BadValue {
    const char* key;
    int64_t value;
};

// Each row stores one value outside what its setting accepts, such as a volume of 250 or a switch
// of 7. One bad entry must cost the player that one setting and nothing more.
TEST_F(PreferencesTest, AStoredValueThatCannotBeUsedGivesItsDefaultAndIsNamed) {
    const BadValue cases[] = {{Preferences::kMusicVolume, 250}, {Preferences::kEffectsVolume, -1},
                              {Preferences::kSteering, 2},      {Preferences::kFlashSafety, 7},
                              {Preferences::kPalette, 3},       {Preferences::kKeys[0], 27},
                              {Preferences::kKeys[2], 99999999}};
    for (const BadValue& c : cases) {
        // Clears the previous row's bad value, which would otherwise add a second warning.
        store.EraseAll();
        warnings.clear();
        store.SetInt(c.key, c.value);
        const Preferences p = Preferences::Load(store);
        // A default-built object is the yardstick, so this test needs no change when a default
        // does.
        const Preferences defaults;
        EXPECT_EQ(p.musicVolume, defaults.musicVolume) << c.key;
        EXPECT_EQ(p.effectsVolume, defaults.effectsVolume) << c.key;
        EXPECT_EQ(p.freeSteering, defaults.freeSteering) << c.key;
        EXPECT_EQ(p.flashSafety, defaults.flashSafety) << c.key;
        EXPECT_EQ(p.palette, defaults.palette) << c.key;
        // An empty key name stands for "use the default keys", so a rejected key code ends up here
        // too.
        EXPECT_TRUE(p.keys[0].empty() && p.keys[2].empty()) << c.key;
        ASSERT_EQ(warnings.size(), 1u) << c.key;
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(std::to_string(c.value)), std::string::npos) << warnings[0];
        // Load reports the value but does not write to the store.
        EXPECT_EQ(store.GetInt(c.key), c.value) << "what the player wrote is left as it was";
    }
}

TEST_F(PreferencesTest, TwoActionsOnOneStoredKeyGiveTheDefaultToTheOneThatClashes) {
    // Letters are stored as their character codes. D is one of right's defaults, so a stored
    // setting can clash with a key that was never stored itself.
    store.SetInt(Preferences::kKeys[0], 'd');  // left on D, while right keeps its D
    const Preferences p = Preferences::Load(store);
    // Left gives way and right keeps its keys, with a single warning for the pair.
    EXPECT_TRUE(p.keys[0].empty());
    EXPECT_EQ(warnings.size(), 1u);
    // With right moved off D, left may have it.
    store.SetInt(Preferences::kKeys[1], 'x');
    warnings.clear();
    const Preferences q = Preferences::Load(store);
    EXPECT_EQ(q.keys[0], "d");
    // The label shows the chosen key alone, in capitals, and no longer the defaults.
    EXPECT_EQ(q.KeysLabel(BoundAction::Left), "D");
    EXPECT_TRUE(warnings.empty());
}

// The refusal is compared as a whole, so a change of wording has to be made here as well.
struct Binding {
    BoundAction action;
    const char* key;
    const char* refusal;  // empty: allowed
};

TEST_F(PreferencesTest, WhichKeysMayBeBound) {
    Preferences p;
    p.keys[2] = "k";  // pause on K
    // Left and right still have their default keys here. An action's own key is no clash with
    // itself, which is why left may take "left". Pause has given up P by moving to K, so P is free
    // and K is taken. The reserved keys and the pad are refused whatever the action.
    const Binding cases[] = {
        {BoundAction::Left, "q", ""},
        {BoundAction::Left, "left", ""},  // its own default
        {BoundAction::Right, "a", "A is already used for Turn left"},
        {BoundAction::Left, "k", "K is already used for Pause"},
        {BoundAction::Pause, "p", ""},  // free again once pause moved to K
        {BoundAction::Pause, "right", "\u2192 is already used for Turn right"},
        {BoundAction::Left, "escape", "Escape is kept for going back"},
        {BoundAction::Left, "f11", "F11 is kept for fullscreen"},
        {BoundAction::Right, "pad right", "the pad's buttons stay as they are"},
        {BoundAction::Left, "tab", "Tab cannot be bound"},
        {BoundAction::Left, "space", ""},
        {BoundAction::Right, "return", ""},
        {BoundAction::Right, "7", ""},
    };
    for (const Binding& c : cases)
        EXPECT_EQ(p.Refusal(c.action, c.key), c.refusal) << c.key;
}

TEST_F(PreferencesTest, EveryBindableKeyHasACodeThatComesBackAsIt) {
    // These six, the 26 letters and the ten digits make 42 keys, and each must survive the trip
    // through the store.
    std::vector<std::string> keys = {"space", "return", "left", "right", "up", "down"};
    for (char c = 'a'; c <= 'z'; ++c)
        keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        keys.emplace_back(1, c);
    std::vector<int> codes;
    for (const std::string& key : keys) {
        const std::optional<int> code = Preferences::KeyCode(key);
        // Stops the test if there is no code, since the lines below read the value.
        ASSERT_TRUE(code) << key;
        EXPECT_NE(*code, 0) << key;  // 0 means the default
        EXPECT_EQ(Preferences::KeyNamed(*code), key);
        // Looks among the codes seen so far, before this one is added. Two keys with the same code
        // would come back from the store as one key.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), *code), 0) << key;
        codes.push_back(*code);
    }
    // A key that cannot be bound has no code, and a code that belongs to no key gives an empty
    // name, which leads back to the default.
    EXPECT_FALSE(Preferences::KeyCode("escape"));
    EXPECT_EQ(Preferences::KeyNamed(0), "");
    EXPECT_EQ(Preferences::KeyNamed(-7), "");
}

}  // namespace
