// Links: the main menu's link buttons and the behaviours behind them.
//
// BuildLinks puts, in the main menu's top-left corner (clear of the speaker in the other corner
// and of the title below), a row of four small round buttons with drawn icons:
//   "RateButton"         Rate::OpenAppPage        (a star in a ring)
//   "TwitterRateButton"  Rate::OpenTwAppPage      (a bubble with a star)
//   "FacebookButton"     SocialMedia::OpenFacebookPage  (two people)
//   "TwitterButton"      SocialMedia::OpenTwitterPage   (a bubble with dots)
// and the "Rate" and "SocialMedia" objects whose behaviours hold config.toml's addresses.
// Called while the scene is built, before the buttons get their click sounds.
#pragma once

#include "content/ConfigFile.h"

namespace scene {
class Scene;
class SceneObject;
}  // namespace scene

namespace content {

void BuildLinks(scene::Scene& scene, scene::SceneObject& menu, const Config::Links& links);

}  // namespace content
