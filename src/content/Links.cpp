// Links: four icon buttons in a row, each bound to one operation.
#include "content/Links.h"

#include <functional>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "services/Rate.h"
#include "services/SocialMedia.h"

namespace content {

namespace {

// Creates two service objects, copies the configured addresses into them, and adds a row of menu
// buttons whose presses call them. LinkButton builds one button from an index, a sprite and an
// action, and BuildLinks supplies these for each.
constexpr float kSize = 64.0f;  // reference units
constexpr float kGap = 12.0f;

void LinkButton(scene::Scene& scene, scene::SceneObject& menu, const char* name, int index,
                const char* sprite, std::function<void()> press) {
    scene::SceneObject& o = scene.Create(name, &menu);
    auto& rect = o.AddBehaviour<ui::Rect>();
    rect.anchorMin = rect.anchorMax = {0.0f, 1.0f};
    // Buttons are kSize + kGap = 76 units apart: x is 28 + 32 = 60 for index 0, then 136, 212 and
    // 288.
    rect.anchoredPosition = {28.0f + kSize / 2 + index * (kSize + kGap), -60.0f};
    rect.sizeDelta = {kSize, kSize};
    auto& back = o.AddBehaviour<ui::Image>();
    back.sprite = "circle";
    back.color = {0.12f, 0.14f, 0.22f, 0.92f};
    auto& button = o.AddBehaviour<ui::Button>();
    button.targetGraphic = &back;
    button.AddListener(std::move(press));

    scene::SceneObject& icon = scene.Create(std::string(name) + "Icon", &o);
    auto& iconRect = icon.AddBehaviour<ui::Rect>();
    iconRect.sizeDelta = {kSize * 0.62f, kSize * 0.62f};
    auto& image = icon.AddBehaviour<ui::Image>();
    image.sprite = sprite;
    // The icon lies over the circle, so it is kept out of hit testing and presses land on the
    // button's own image.
    image.raycastTarget = false;
}

}  // namespace

void BuildLinks(scene::Scene& scene, scene::SceneObject& menu, const Config::Links& links) {
    // Both service objects are created without menu as parent, unlike the buttons.
    auto& rate = scene.Create("Rate").AddBehaviour<Rate>();
    rate.iosAppURL = links.iosAppURL;
    rate.androidAppURL = links.androidAppURL;
    rate.twUrl = links.twUrl;
    auto& social = scene.Create("SocialMedia").AddBehaviour<SocialMedia>();
    social.facebookAppID = links.facebookAppID;
    social.facebookProfile = links.facebookProfile;
    social.twitterAppUserURL = links.twitterAppUserURL;
    social.twitterProfile = links.twitterProfile;

    // The lambdas copy these pointers and run long after this call, so both behaviours must live
    // as long as the buttons can be pressed.
    Rate* r = &rate;
    SocialMedia* s = &social;
    LinkButton(scene, menu, "RateButton", 0, "link-rate", [r] { r->OpenAppPage(); });
    LinkButton(scene, menu, "TwitterRateButton", 1, "link-review", [r] { r->OpenTwAppPage(); });
    LinkButton(scene, menu, "FacebookButton", 2, "link-people", [s] { s->OpenFacebookPage(); });
    LinkButton(scene, menu, "TwitterButton", 3, "link-chat", [s] { s->OpenTwitterPage(); });
}

}  // namespace content
