// Characters: builds the roster of character models, the character menu's boxes and the
// main-menu character.
//
// Call once while the scene is built, after the player (with its "Hit Detector" and "Near
// Detector" children) and the "CharacterMenu" UI group exist. The six models (ids 1-6) sit under
// the player beside the detectors, at local (0, -1.75, 0); id 0 is the default player without a
// model. Each menu box gets a "PickButton<id>" bound to CharacterManager::SetSelectedCharacter.
// Each box shows its rider ("CharacterView<id>", a raw image): a copy of the model on a stage of
// its own far below the tunnel ("CharacterCardStage<id>"), on the riders' card layer, turning
// before a camera that draws it into the view's picture, darkened while the rider is locked
// (CharacterCardView). The stages are off until the menu opens.
// When an EventManager is already in the scene, its characterStoreManager, mainMenuCharacter and
// charactersMenu3dModels (the stages) are set here and the CharacterManager closes the menu
// through it.
#pragma once

namespace platform {
class Engine;
}
namespace scene {
class SceneObject;
}

namespace content {

void BuildCharacters(platform::Engine& engine, scene::SceneObject& player,
                     scene::SceneObject& characterMenuGroup);

}  // namespace content
