// EventTranslatorTest: synthetic SDL events in, input::Input's keys, pointer, touches and pad out.
#include "platform/sdl/EventTranslator.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// SDL_Event is a union whose members all begin with the type, so it is zeroed first and then only
// the fields of the key event are filled in.
SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    return e;
}

// x and y are window coordinates with y growing downwards. The which field names the mouse;
// SDL_TOUCH_MOUSEID there marks an event SDL made from a touch.
SDL_Event MouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, with y growing downwards, so
// these are not pixels.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event PadButton(SDL_JoystickID pad, Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.type = e.type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// Takes an int so that callers can pass expressions such as -kPress; the value has to fit a
// Sint16, -32768 to 32767.
SDL_Event PadAxis(SDL_JoystickID pad, Uint8 axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

// For a removal SDL puts the instance id in which, the same number that the button and axis events
// carry.
SDL_Event PadRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

// Feeds events to the translator frame by frame. Tests check the result in two ways: through the
// state the input reports, and through the recorded lines, which also show surplus presses and
// releases.
class EventTranslatorTest : public ::testing::Test {
  protected:
    // A new frame of input, then the events of that frame.
    void Frame(const std::vector<SDL_Event>& events) {
        // Presses and releases are reported as new for one frame only, so the frame must begin
        // before its events are fed; afterwards it would clear them.
        input.BeginFrame();
        for (const SDL_Event& e : events)
            translator.Translate(e, input);
    }
    // Every line the input was fed, in order.
    std::vector<std::string> fed;
    input::Input input;
    sdl::EventTranslator translator;

    void SetUp() override {
        // Set before the first event, so fed holds the whole run, as lines such as "key+ right"
        // and "key- right".
        input.record = [this](const std::string& line) { fed.push_back(line); };
    }
};

struct KeyCase {
    SDL_Keycode key;
    std::vector<std::string> names;  // what the key holds
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so a
// failure names the key instead of dumping bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << SDL_GetKeyName(c.key);
}

class EventTranslatorKeys : public EventTranslatorTest,
                            public ::testing::WithParamInterface<KeyCase> {};

// Each key goes down in one frame and up in the next, so the press and release edges are seen
// apart from the held state.
TEST_P(EventTranslatorKeys, PressAndReleaseTheGamesNames) {
    Frame({KeyEvent(GetParam().key, true)});
    for (const std::string& name : GetParam().names) {
        EXPECT_TRUE(input.GetKeyDown(name)) << name;
        EXPECT_TRUE(input.GetKey(name)) << name;
    }
    Frame({KeyEvent(GetParam().key, false)});
    for (const std::string& name : GetParam().names) {
        EXPECT_TRUE(input.GetKeyUp(name)) << name;
        EXPECT_FALSE(input.GetKey(name)) << name;
    }
    // One line for the press and one for the release of each name: a key that also fed some other
    // name would pass the checks above but fail here.
    EXPECT_EQ(fed.size(), GetParam().names.size() * 2);
}

// Both Enter keys give "return"; letters and digits are sampled at the ends of their ranges and in
// between.
INSTANTIATE_TEST_SUITE_P(
    Table, EventTranslatorKeys,
    ::testing::Values(KeyCase{SDLK_LEFT, {"left"}}, KeyCase{SDLK_RIGHT, {"right"}},
                      KeyCase{SDLK_UP, {"up"}}, KeyCase{SDLK_DOWN, {"down"}},
                      KeyCase{SDLK_SPACE, {"space"}}, KeyCase{SDLK_ESCAPE, {"escape"}},
                      KeyCase{SDLK_RETURN, {"return"}}, KeyCase{SDLK_KP_ENTER, {"return"}},
                      KeyCase{SDLK_F11, {"f11"}}, KeyCase{SDLK_a, {"a"}}, KeyCase{SDLK_d, {"d"}},
                      KeyCase{SDLK_z, {"z"}}, KeyCase{SDLK_0, {"0"}}, KeyCase{SDLK_9, {"9"}}));

TEST_F(EventTranslatorTest, KeysTheGameHasNoNameForAndRepeatsFeedNothing) {
    Frame({KeyEvent(SDLK_F1, true), KeyEvent(SDLK_LSHIFT, true), KeyEvent(SDLK_TAB, true)});
    EXPECT_TRUE(fed.empty());
    Frame({KeyEvent(SDLK_RIGHT, true)});
    // SDL sends further key-down events with repeat set while a key is held. They must not count
    // as new presses: the key stays held, but its press is over.
    Frame({KeyEvent(SDLK_RIGHT, true, true), KeyEvent(SDLK_RIGHT, true, true)});
    EXPECT_FALSE(input.GetKeyDown("right"));
    EXPECT_TRUE(input.GetKey("right"));
    EXPECT_EQ(fed, std::vector<std::string>{"key+ right"});
}

TEST_F(EventTranslatorTest, TwoHoldersOfOneNameGiveOnePressAndOneRelease) {
    // Fixed steering steps on each release: the d-pad and the stick held together are one step.
    Frame({PadButton(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),
           PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, -32768)});
    // The stick still holds the name, so letting go of the d-pad feeds no release. The release
    // comes with the last holder, when the stick returns to 0.
    Frame({PadButton(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)});
    EXPECT_TRUE(input.GetKey("pad left"));
    EXPECT_FALSE(input.GetKeyUp("pad left"));
    Frame({PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0)});
    EXPECT_TRUE(input.GetKeyUp("pad left"));
    EXPECT_EQ(fed, (std::vector<std::string>{"key+ pad left", "key- pad left"}));
}

TEST_F(EventTranslatorTest, AReleaseWithoutItsPressReleasesNothing) {
    // Alt+Enter's press goes to the window, its release arrives here alone.
    Frame({KeyEvent(SDLK_RETURN, false), KeyEvent(SDLK_d, false)});
    EXPECT_TRUE(fed.empty());
}

TEST_F(EventTranslatorTest, MouseIsScaledToPixelsWithTheOriginBottomLeft) {
    // A high-DPI window: 270x480 points, 540x960 pixels.
    translator.viewport = {270, 480, 540, 960};
    input.screenWidth = 540;
    input.screenHeight = 960;
    Frame({MouseMotion(10, 20)});
    // Both axes scale by 540 / 270 = 2, so (10, 20) becomes (20, 40) from the top, and y is then
    // flipped: 960 - 40 = 920.
    EXPECT_EQ(input.mousePosition(), glm::vec2(20.0f, 920.0f));
    Frame({MouseButton(SDL_BUTTON_LEFT, true, 135, 0)});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), glm::vec2(270.0f, 960.0f));
    // The bottom edge in points, 480, maps to 0 in pixels.
    Frame({MouseButton(SDL_BUTTON_LEFT, false, 0, 480)});
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), glm::vec2(0.0f, 0.0f));
    // SDL numbers the middle button 2 and the right one 3, while the input has right as 1 and
    // middle as 2, so the numbers can't be passed on by subtracting one.
    Frame({MouseButton(SDL_BUTTON_RIGHT, true, 1, 1), MouseButton(SDL_BUTTON_MIDDLE, true, 1, 1)});
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_TRUE(input.GetMouseButtonDown(2));
    EXPECT_FALSE(input.GetMouseButton(0));
}

// SDL can send mouse events alongside the real finger events. Letting them through would report
// one tap twice, as a touch and as a mouse button.
TEST_F(EventTranslatorTest, MouseEventsMadeUpFromTouchesAreDropped) {
    Frame({MouseMotion(5, 5, SDL_TOUCH_MOUSEID),
           MouseButton(SDL_BUTTON_LEFT, true, 5, 5, SDL_TOUCH_MOUSEID)});
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_TRUE(fed.empty());
}

TEST_F(EventTranslatorTest, WheelScrollsAndAFlippedWheelScrollsBack) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    SDL_Event flipped = wheel;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Frame({wheel});
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 2.0f);
    // Steps within a frame add up and a flipped wheel counts negative: 2 - 2 - 2 = -2. The 2 from
    // the frame before is not carried over.
    Frame({wheel, flipped, flipped});
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), -2.0f);
}

TEST_F(EventTranslatorTest, FingersBecomeTouchesInPixelsWithSmallIds) {
    translator.viewport = {270, 480, 540, 960};
    // Ids are handed out from 0 in order of arrival, whatever SDL's own numbers are. The position
    // is 0.25 * 540 = 135 across and (1 - 0.25) * 960 = 720 up from the bottom.
    Frame({FingerEvent(SDL_FINGERDOWN, 77, 0.25f, 0.25f),
           FingerEvent(SDL_FINGERDOWN, 9, 1.0f, 1.0f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(135.0f, 720.0f));
    EXPECT_EQ(input.GetTouch(0).phase, input::TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).position, glm::vec2(540.0f, 0.0f));

    // Motion and lift in the same frame end as one touch: the phase is Ended, at the last
    // position. The other finger had no event, so it is Stationary.
    Frame(
        {FingerEvent(SDL_FINGERMOTION, 77, 0.5f, 0.5f), FingerEvent(SDL_FINGERUP, 77, 0.5f, 0.5f)});
    EXPECT_EQ(input.GetTouch(0).phase, input::TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(270.0f, 480.0f));
    EXPECT_EQ(input.GetTouch(1).phase, input::TouchPhase::Stationary);

    // The freed id is the smallest again; motion of a finger we never saw go down is ignored.
    Frame({FingerEvent(SDL_FINGERDOWN, 5, 0.1f, 0.1f), FingerEvent(SDL_FINGERMOTION, 123, 0, 0)});
    // The ended touch is gone, so finger id 1 moves to the front of the list and the new finger
    // follows at index 1 with the reused id 0. Index and finger id are not the same thing.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).phase, input::TouchPhase::Began);
}

// The left button stands in for a finger with a fixed id of its own: press begins the touch,
// motion while held moves it, and release ends it. No mouse button is reported.
TEST_F(EventTranslatorTest, OnMobileTheMouseIsATouchAndNotAButton) {
    translator.mobile = true;
    Frame({MouseMotion(100, 100)});
    EXPECT_EQ(input.touchCount(), 0);  // hovering touches nothing
    Frame({MouseButton(SDL_BUTTON_LEFT, true, 400, 960)});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, sdl::EventTranslator::mouseFingerId);
    EXPECT_EQ(input.GetTouch(0).phase, input::TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(400.0f, 0.0f));
    EXPECT_FALSE(input.GetMouseButton(0));
    // The delta is taken from the position in the frame before: 300 - 400 = -100.
    Frame({MouseMotion(300, 960)});
    EXPECT_EQ(input.GetTouch(0).phase, input::TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(-100.0f, 0.0f));
    // The right button gives neither a second touch nor a mouse button, and does not disturb the
    // touch that the left one is ending.
    Frame(
        {MouseButton(SDL_BUTTON_RIGHT, true, 0, 0), MouseButton(SDL_BUTTON_LEFT, false, 300, 960)});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, input::TouchPhase::Ended);
    EXPECT_FALSE(input.GetMouseButton(1));
    // An ended touch can be read for the one frame it ended in, then it is dropped.
    Frame({});
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(EventTranslatorTest, PadDpadSteersAndAIsAConfirmNotAKey) {
    Frame({PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)});
    EXPECT_TRUE(input.GetKeyDown("pad right"));
    EXPECT_FALSE(input.GetKey("right"));  // the arrow key's name is the keyboard's
    Frame({PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false),
           PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)});
    EXPECT_TRUE(input.GetKeyUp("pad right"));
    EXPECT_TRUE(input.GetKeyDown("pad left"));
    Frame({PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false),
           PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_UP, true),
           PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true),
           PadButton(3, SDL_CONTROLLER_BUTTON_B, true)});
    EXPECT_TRUE(input.GetKeyDown("pad up"));
    EXPECT_TRUE(input.GetKeyDown("pad down"));
    EXPECT_TRUE(input.GetKeyDown("escape"));  // B is the way back
    EXPECT_TRUE(translator.TakeConfirms().empty());
    // Press, release and press within one frame are kept in order, true for down and false for up,
    // so a quick tap is not lost. Taking the confirms empties the list, and the next call returns
    // nothing.
    Frame({PadButton(3, SDL_CONTROLLER_BUTTON_A, true),
           PadButton(3, SDL_CONTROLLER_BUTTON_A, false),
           PadButton(3, SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_EQ(translator.TakeConfirms(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(translator.TakeConfirms().empty());
    EXPECT_FALSE(input.GetKey("a"));
}

// One run of the stick: the positions it passes through and the full list of lines expected from
// it, in order.
struct StickCase {
    std::vector<int> values;  // left stick x, one frame each
    std::vector<std::string> fed;
};
void PrintTo(const StickCase& c, std::ostream* out) {
    for (int v : c.values)
        *out << v << ' ';
}

class EventTranslatorStick : public EventTranslatorTest,
                             public ::testing::WithParamInterface<StickCase> {};

// The stick needs two thresholds. With a single one, a stick trembling around it would press and
// release over and over.
TEST_P(EventTranslatorStick, PressesPastThePressPointAndLetsGoInsideTheDeadZone) {
    for (int value : GetParam().values)
        Frame({PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, value)});
    // Comparing the whole list catches wrong order and repeated presses as well as missing ones.
    EXPECT_EQ(fed, GetParam().fed);
}

constexpr int kDead = sdl::EventTranslator::stickDeadZone;
constexpr int kPress = sdl::EventTranslator::stickPress;

// The thresholds are tried on both sides: kPress itself presses and kPress - 1 does not; kDead
// itself still holds and kDead - 1 lets go. The table also uses -32768, whose positive counterpart
// does not fit a Sint16.
INSTANTIATE_TEST_SUITE_P(
    Table, EventTranslatorStick,
    ::testing::Values(
        // Resting inside the dead zone and drifting between it and the press point: nothing.
        StickCase{{kDead - 1, -(kDead - 1), kPress - 1, -(kPress - 1), 0}, {}},
        StickCase{{kPress, kDead}, {"key+ pad right"}},
        StickCase{{kPress, kDead, kDead - 1}, {"key+ pad right", "key- pad right"}},
        StickCase{{-kPress, 0, -32768}, {"key+ pad left", "key- pad left", "key+ pad left"}},
        // Across the centre in one move: the old side goes, then the new one comes.
        StickCase{{32767, -32768}, {"key+ pad right", "key- pad right", "key+ pad left"}}));

// Full deflection of the other stick axis, the right stick or a trigger must press nothing;
// steering comes from the left stick's x alone.
TEST_F(EventTranslatorTest, OtherAxesDoNotSteer) {
    Frame({PadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 32767),
           PadAxis(0, SDL_CONTROLLER_AXIS_RIGHTX, 32767),
           PadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)});
    EXPECT_TRUE(fed.empty());
}

TEST_F(EventTranslatorTest, ARemovedPadLetsGoOfWhatItHeldOnly) {
    // Sets up shared names: "pad right" is held by pad 1's stick and pad 2's d-pad, "pad left" by
    // pad 1's d-pad alone, and "left" by the keyboard.
    Frame({PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767), KeyEvent(SDLK_LEFT, true),
           PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),
           PadButton(2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)});
    Frame({PadRemoved(1)});
    EXPECT_FALSE(input.GetKeyUp("pad right"));  // pad 2 still holds it
    EXPECT_TRUE(input.GetKeyUp("pad left"));    // pad 1 alone held it
    EXPECT_TRUE(input.GetKey("left"));          // the arrow key is not the pad's
    // Now the last holder is gone, so the name is released at last.
    Frame({PadRemoved(2)});
    EXPECT_TRUE(input.GetKeyUp("pad right"));
    // A pad plugged in again with the same id starts from the centre.
    Frame({PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, kPress)});
    EXPECT_TRUE(input.GetKeyDown("pad right"));
}

TEST_F(EventTranslatorTest, ReleaseAllLetsGoOfKeysButtonsAndFingers) {
    translator.viewport = {540, 960, 540, 960};
    Frame({KeyEvent(SDLK_d, true), MouseButton(SDL_BUTTON_LEFT, true, 10, 10),
           FingerEvent(SDL_FINGERDOWN, 4, 0.5f, 0.5f),
           PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, -kPress)});
    // An empty frame puts the presses in the past, so what is seen next comes from ReleaseAll
    // alone.
    Frame({});
    // Called within the frame already begun, so its releases can be read at once, with no further
    // BeginFrame.
    translator.ReleaseAll(input);
    EXPECT_TRUE(input.GetKeyUp("d"));
    EXPECT_TRUE(input.GetKeyUp("pad left"));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    ASSERT_EQ(input.touchCount(), 1);
    // The finger did not lift, so its touch is Cancelled and not Ended.
    EXPECT_EQ(input.GetTouch(0).phase, input::TouchPhase::Cancelled);
    // The ups that come later find nothing held.
    fed.clear();
    Frame({KeyEvent(SDLK_d, false), FingerEvent(SDL_FINGERUP, 4, 0.5f, 0.5f),
           PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0)});
    EXPECT_TRUE(fed.empty());
}

// The return value tells the host whether the event was one of the translator's kinds, not whether
// it fed anything: F1 has no name and feeds nothing, yet it returns true.
TEST_F(EventTranslatorTest, WindowAndQuitEventsAreLeftToTheHost) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.BeginFrame();
    EXPECT_FALSE(translator.Translate(quit, input));
    EXPECT_FALSE(translator.Translate(window, input));
    EXPECT_TRUE(translator.Translate(KeyEvent(SDLK_F1, true), input));
    EXPECT_TRUE(fed.empty());
}

}  // namespace
