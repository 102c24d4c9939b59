// LinksTest: the main menu's link buttons, pressed as a player presses them, open config.toml's
// addresses in order; they sit clear of the menu's other controls in portrait and landscape.
#include "content/Links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ConfigFile.h"
#include "platform/outside/RecordingOpener.h"
#include "platform/paint/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "scenarios/GameSceneTest.h"

namespace {

// Runs the real game scene with an opener that only records. SetUp puts the recorder into the
// engine, builds the scene from config.toml and lets the menu appear. Press then clicks a button
// by name and returns what that click opened.
class LinksTest : public ::testing::Test {
  protected:
    platform::Engine engine{7};
    scenario::Pointer pointer;
    // Owned by the engine after SetUp. This pointer is only for reading the record and stays valid
    // while the engine keeps that opener.
    outside::RecordingOpener* opener = nullptr;
    content::Config config;

    void SetUp() override {
        static const content::LevelFile levels =
            *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        config = *content::LoadConfig(std::string(OCTAROLL_SOURCE_DIR) + "/assets/config.toml");
        auto o = std::make_unique<outside::RecordingOpener>();
        // The plain pointer is taken before the move, since the unique_ptr is null afterwards.
        opener = o.get();
        engine.opener = std::move(o);
        content::SceneOptions options;
        // The scene gets the same settings that the tests compare against, so expected addresses
        // are read from config and never spelled out.
        options.config = config;
        content::BuildGameScene(engine, levels, options);
        engine.inputSource = &pointer;
        for (int i = 0; i < 90; ++i)  // the menu is in
            engine.Frame(scenario::kFrame);
    }
    std::vector<std::string> Press(const char* name) {
        // The recorder keeps everything since SetUp, so the earlier length is remembered and only
        // what this press added is returned.
        const size_t before = opener->addresses().size();
        scenario::QueueClick(engine, pointer, name);
        // The click is only queued until frames run, so the record is read after two of them.
        engine.Frame(scenario::kFrame);
        engine.Frame(scenario::kFrame);
        return {opener->addresses().begin() + static_cast<long>(before), opener->addresses().end()};
    }
};

TEST_F(LinksTest, EachButtonOpensItsAddressesInOrder) {
    const content::Config::Links& l = config.links;
    // The same button can open different lists, depending on whether the application schemes are
    // listed. Where an application address exists, it comes first and the web address follows.
    struct Case {
        const char* button;
        std::vector<std::string> desktop;  // no application scheme listed
        std::vector<std::string> listed;   // every one listed
    };
    const Case cases[] = {
        {"RateButton", {l.androidAppURL}, {l.androidAppURL}},
        {"TwitterRateButton", {l.twUrl}, {l.twUrl}},
        {"FacebookButton", {l.facebookProfile}, {l.facebookAppID, l.facebookProfile}},
        {"TwitterButton", {l.twitterProfile}, {l.twitterAppUserURL, l.twitterProfile}},
    };
    // This pass has to run before the schemes are listed below, as it expects web addresses alone.
    for (const Case& c : cases)
        EXPECT_EQ(Press(c.button), c.desktop) << c.button;
    // These names have to fit the application addresses in config.toml; a changed scheme there
    // needs the same change here.
    opener->applicationSchemes = {"examplesocial", "examplebook", "examplechirp"};
    for (const Case& c : cases)
        EXPECT_EQ(Press(c.button), c.listed) << c.button << ", schemes listed";
    // Every press opens them again.
    EXPECT_EQ(Press("FacebookButton"), cases[2].listed);
}

TEST_F(LinksTest, TheDefaultAddressesAreTheProjectsOwnPlaceholders) {
    const content::Config::Links& l = config.links;
    for (const std::string* web :
         {&l.androidAppURL, &l.twUrl, &l.facebookProfile, &l.twitterProfile})
        EXPECT_TRUE(web->find(".example.com/") != std::string::npos ||
                    web->find(".example.org/") != std::string::npos)
            << *web;
    EXPECT_TRUE(l.openSchemes.empty());
}

TEST_F(LinksTest, TheButtonsShowTheirIconsAndCoverNoOtherControl) {
    // Portrait, landscape and a small screen. ScreenRect takes the size as an argument, so the
    // layouts are compared without resizing anything or running more frames.
    for (const glm::vec2 screen : {glm::vec2{540, 960}, {1280, 720}, {320, 480}}) {
        const ui::Canvas& canvas = *engine.scene.FindBehaviour<ui::Canvas>("Canvas");
        std::vector<std::pair<std::string, ui::Box>> others, links;
        for (const auto& o : engine.scene.objects()) {
            if (!o->GetBehaviour<ui::Button>() || !o->activeInHierarchy()) continue;
            const scene::SceneObject* p = o.get();
            // Climbs through the ancestors to the main menu's object. Reaching the top leaves p
            // null, which means the button belongs to another screen.
            while (p && p->name != "Main Menu UI")
                p = p->parent();
            if (!p) continue;  // not in the main menu
            const bool link = o->name == "RateButton" || o->name == "TwitterRateButton" ||
                              o->name == "FacebookButton" || o->name == "TwitterButton";
            (link ? links : others).emplace_back(o->name, canvas.ScreenRect(*o, screen));
        }
        // Both lists must be filled, or the loops below would compare nothing and pass.
        ASSERT_EQ(links.size(), 4u);
        ASSERT_FALSE(others.empty());
        const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        for (const auto& [name, box] : links) {
            EXPECT_GE(box.min.x, 0.0f) << name << " " << at;
            EXPECT_LE(box.max.y, screen.y) << name << " " << at;
            EXPECT_GT(box.size().x, 20.0f) << name << " " << at;  // small, but a finger's width
            // Two boxes are apart if one ends before the other begins on either axis. Touching
            // edges are allowed: x from 10 to 50 beside x from 50 to 90 passes.
            for (const auto& [other, o] : others)
                EXPECT_TRUE(box.max.x <= o.min.x || o.max.x <= box.min.x || box.max.y <= o.min.y ||
                            o.max.y <= box.min.y)
                    << name << " covers " << other << " at " << at;
            // Stricter than the check against other controls: link buttons may not share any
            // width, so stacking them above each other fails too.
            for (const auto& [other, o] : links) {
                if (other == name) continue;
                EXPECT_TRUE(box.max.x <= o.min.x || o.max.x <= box.min.x) << name << "/" << other;
            }
        }
    }
    for (const char* icon :
         {"RateButtonIcon", "TwitterRateButtonIcon", "FacebookButtonIcon", "TwitterButtonIcon"}) {
        const auto* image = engine.scene.FindBehaviour<ui::Image>(icon);
        ASSERT_NE(image, nullptr) << icon;
        // Draws the sprite that the image names, so an icon whose name the painter cannot turn
        // into a picture is caught here.
        paint::Sprite sprite;
        EXPECT_TRUE(paint::MakeSprite(image->sprite, 64, sprite)) << image->sprite;
    }
}

}  // namespace
