// Characters: the roster, the character menu and the main-menu character, made by code.
#include "content/Characters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/Bursts.h"
#include "content/GameScene.h"
#include "content/Meshes.h"
#include "effects/ColorLerper.h"
#include "effects/ColorLerper2.h"
#include "effects/Rotate.h"
#include "flow/Character.h"
#include "flow/CharacterCardView.h"
#include "flow/CharacterManager.h"
#include "flow/CharacterPickerBox.h"
#include "flow/CharacterStoreManager.h"
#include "flow/EventManager.h"
#include "flow/MainMenuCharacterAnim.h"
#include "platform/Engine.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/StateMachine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"
#include "tunnel/TunnelManager.h"

namespace content {
namespace {

// Builds the playable riders, their menu and the main-menu character while the scene is being
// made. A fixed roster drives it: BuildCharacters turns each entry into a switched-off model under
// the player, then makes a menu box for each id, with id 0 standing for the default ball. Each box
// shows a texture drawn by a camera on a stage of its own, far from the tunnel, where a second
// copy of the rider turns. The managers and the event flow are handed plain pointers to these
// objects, so the player and the event manager have to exist first.
struct Part {
    bool sphere;
    glm::vec3 position, scale;
};

// One roster row. The id ties together the model, its animation set, its menu box and its card
// stage, so it has to stay unique.
struct Rider {
    int id;
    const char* name;
    float extraTurn;    // AdditionalRotationSpeed
    int requiredLevel;  // the level index that unlocks it: 0, or one of the character levels
    glm::vec4 colour;
    std::vector<Part> parts;
};

// The list is built on first use and lives until the program ends, so pointers to its rows stay
// valid. Ids must run from 1 upwards without gaps, because the menu finds a rider at index id - 1.
const std::vector<Rider>& Roster() {
    static const std::vector<Rider> riders = {
        {1, "PEBBLE", 0.0f, 0, {0.9f, 0.8f, 0.3f, 1}, {{true, {0, 0.3f, 0}, {0.6f, 0.6f, 0.6f}}}},
        {2,
         "SPARK",
         0.5f,
         TunnelManager::CharacterLevels[0],
         {1.0f, 0.4f, 0.1f, 1},
         {{false, {0, 0.25f, 0}, {0.4f, 0.4f, 0.4f}}, {true, {0, 0.6f, 0}, {0.3f, 0.3f, 0.3f}}}},
        {3,
         "CRATE",
         1.0f,
         TunnelManager::CharacterLevels[1],
         {0.5f, 0.35f, 0.2f, 1},
         {{false, {0, 0.3f, 0}, {0.6f, 0.5f, 0.6f}}, {false, {0, 0.6f, 0}, {0.3f, 0.1f, 0.3f}}}},
        {4,
         "DART",
         1.5f,
         TunnelManager::CharacterLevels[2],
         {0.2f, 0.8f, 0.9f, 1},
         {{false, {0, 0.2f, 0}, {0.2f, 0.2f, 0.9f}},
          {false, {0, 0.2f, -0.3f}, {0.7f, 0.05f, 0.2f}}}},
        {5,
         "BUBBLE",
         2.5f,
         TunnelManager::CharacterLevels[3],
         {0.7f, 0.3f, 0.9f, 1},
         {{true, {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}}, {true, {0, 0.65f, 0}, {0.35f, 0.35f, 0.35f}}}},
        {6,
         "TITAN",
         3.0f,
         TunnelManager::CharacterLevels[4],
         {0.8f, 0.1f, 0.2f, 1},
         {{false, {0, 0.35f, 0}, {0.7f, 0.7f, 0.5f}},
          {true, {0, 0.85f, 0}, {0.35f, 0.35f, 0.35f}},
          {false, {0.45f, 0.35f, 0}, {0.15f, 0.5f, 0.15f}}}},
    };
    return riders;
}

// Each call makes a new material, so recolouring one object leaves the others alone unless they
// were given the same reference, as the parts of one rider are.
render::MaterialRef Paint(const std::string& name, const glm::vec4& colour) {
    auto m = std::make_shared<render::Material>();
    m->name = name;
    m->color = colour;
    return m;
}

// A clip that bobs or tips the body part, enough to tell the moments apart.
anim::ClipRef Bob(const std::string& name, float height, bool loop,
                  const std::string& part = "Body", glm::vec3 base = glm::vec3(0.0f)) {
    auto clip = std::make_shared<anim::Clip>(name, loop);
    const glm::vec3 up = base + glm::vec3(0.0f, height, 0.0f);
    // The first and last keys are equal, so a looping clip has no jump. The keys are positions and
    // not offsets, hence the base: a part resting at 0.9 with height 0.1 goes 0.9, 1.0, 0.9 in
    // half a second. A negative height makes the part sink.
    clip->AddPosition(part, {{0.0f, base}, {0.25f, up}, {0.5f, base}});
    return clip;
}

// A transition from any state, taken when all its conditions hold.
anim::StateMachine::Transition Any(std::string to,
                                   std::vector<anim::StateMachine::Condition> conditions) {
    anim::StateMachine::Transition t;
    t.from = anim::StateMachine::anyState;
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}

// Makes the states only. The result is const, so callers copy it and put the transitions into
// their copy.
std::shared_ptr<const anim::StateMachine::Graph> Graph(const std::vector<std::string>& states) {
    auto g = std::make_shared<anim::StateMachine::Graph>();
    for (const std::string& s : states)
        g->states.push_back({s, s, nullptr});
    return g;
}

// Gives each rider its own set of clips and, for ids 3, 5 and 6, a state machine as well. Ids 1
// and 4 have clips alone and id 2 has neither. Clip and parameter names differ from rider to
// rider, so code that plays them has to know which id it is driving.
void AddAnimation(scene::SceneObject& model, int id) {
    using Cond = anim::StateMachine::Condition;
    using Kind = Cond::Kind;
    // A name containing "eath" gets a clip that sinks by 0.3 and plays once; the others rise by
    // 0.15 and loop. Leaving off the first letter lets the test match whatever its case, and it
    // also finds "Anim_Death".
    auto clips = [&](std::vector<std::string> names) -> anim::ClipPlayer& {
        auto& p = model.AddBehaviour<anim::ClipPlayer>();
        for (const std::string& n : names)
            p.Add(Bob(n, n.find("eath") != std::string::npos ? -0.3f : 0.15f,
                      n.find("eath") == std::string::npos));
        return p;
    };
    if (id == 1) {
        clips({"Anim_Idle", "Anim_Run", "Anim_Death"});
    } else if (id == 4) {
        clips({"Run", "Death"});
    } else if (id == 3) {
        clips({"Idle", "Move", "Death"});
        auto g = std::make_shared<anim::StateMachine::Graph>(*Graph({"Idle", "Move", "Death"}));
        // Idle asks for both flags to be false, so it can't hold at the same time as Move or
        // Death.
        g->transitions = {
            Any("Death", {{Kind::BoolEquals, "Death", true, 0}}),
            Any("Move", {{Kind::BoolEquals, "Move", true, 0}}),
            Any("Idle",
                {{Kind::BoolEquals, "Move", false, 0}, {Kind::BoolEquals, "Death", false, 0}}),
        };
        model.AddBehaviour<anim::StateMachine>(g);
    } else if (id == 5) {
        clips({"Idle", "Death"});
        auto g = std::make_shared<anim::StateMachine::Graph>(*Graph({"Idle", "Death"}));
        g->transitions = {
            Any("Idle", {{Kind::Trigger, "Idle", true, 0}}),
            Any("Death", {{Kind::Trigger, "Death", true, 0}}),
        };
        model.AddBehaviour<anim::StateMachine>(g);
    } else if (id == 6) {
        clips({"Idle", "Walk", "Run", "Attack"});
        auto g =
            std::make_shared<anim::StateMachine::Graph>(*Graph({"Idle", "Walk", "Run", "Attack"}));
        // The walk flag separates standing from moving, and walk_speed then picks the gait: with
        // walk on, a speed of 1 meets the Walk conditions and 2 meets those of Run. With walk off
        // only Idle's condition holds, whatever the speed.
        g->transitions = {
            Any("Attack", {{Kind::Trigger, "attack01", true, 0}}),
            Any("Run", {{Kind::BoolEquals, "walk", true, 0},
                        {Kind::FloatGreater, "walk_speed", true, 1.5f}}),
            Any("Walk",
                {{Kind::BoolEquals, "walk", true, 0}, {Kind::FloatLess, "walk_speed", true, 1.5f}}),
            Any("Idle", {{Kind::BoolEquals, "walk", false, 0}}),
        };
        model.AddBehaviour<anim::StateMachine>(g);
    }
}

// The body of a model: its parts under one "Body" object the clips move.
void Shape(scene::Scene& scene, scene::SceneObject& root, const Rider& r,
           const render::MeshRef& box, const render::MeshRef& sphere, int layer = 0) {
    // The name has to match the default part name in Bob, and the object rests at the origin
    // because that is Bob's default base.
    scene::SceneObject& body = scene.Create("Body", &root);
    body.SetLayer(layer);
    const render::MaterialRef paint = Paint(std::string(r.name) + " Paint", r.colour);
    int n = 0;
    for (const Part& p : r.parts) {
        scene::SceneObject& o = scene.Create("Part" + std::to_string(n++), &body);
        o.transform().localPosition = p.position;
        o.transform().localScale = p.scale;
        // The layer is set on every part as well as on the body, since a card camera selects what
        // it draws by layer.
        o.SetLayer(layer);
        o.AddBehaviour<render::MeshRenderer>(p.sphere ? sphere : box, paint);
    }
}

// The default player: a ball with a band round it, so its roll shows.
scene::SceneObject& Roller(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                           const render::MeshRef& sphere, int layer = 0) {
    scene::SceneObject& roller = scene.Create(name, &parent);
    roller.transform().localScale = glm::vec3(0.5f);
    roller.SetLayer(layer);
    roller.AddBehaviour<render::MeshRenderer>(sphere, Paint("Roller", {0.92f, 0.94f, 1.0f, 1}));
    scene::SceneObject& band = scene.Create("Roller Band", &roller);
    // This scale is multiplied by the roller's 0.5, so the band is 0.53 across and 0.09 high. The
    // extra 6 percent lifts it clear of the ball's surface.
    band.transform().localScale = {1.06f, 0.18f, 1.06f};
    band.SetLayer(layer);
    band.AddBehaviour<render::MeshRenderer>(sphere, Paint("Roller Band", {0.1f, 0.7f, 1.0f, 1}));
    return roller;
}

// The parts of a rider as boxes round its model's origin (the roller's ball for id 0): the
// lowest and highest points, and the farthest any point gets from the upright axis it turns on.
struct Reach {
    float bottom = 0.0f, top = 0.0f, radius = 0.0f;
};
Reach ReachOf(const Rider* r) {
    // These numbers follow from the scales in Roller: half of 0.5 up and down, and 1.06 * 0.5 / 2
    // = 0.265 for the band, which sticks out farthest. Change them together.
    if (!r) return {-0.25f, 0.25f, 0.265f};
    // The limits start reversed so that the first part sets both. TITAN comes out with bottom 0,
    // top 0.85 + 0.175 = 1.025, and a radius of about 0.53 from the outer corner of its arm.
    // Spheres are measured as boxes too, which can only make the reach larger.
    Reach out{1e9f, -1e9f, 0.0f};
    for (const Part& p : r->parts) {
        const glm::vec3 half = p.scale * 0.5f;
        out.bottom = std::min(out.bottom, p.position.y - half.y);
        out.top = std::max(out.top, p.position.y + half.y);
        out.radius = std::max(out.radius, glm::length(glm::vec2(std::abs(p.position.x) + half.x,
                                                                std::abs(p.position.z) + half.z)));
    }
    return out;
}

// Where the card stages stand: far below and behind the tunnel, where the world's bend never
// reaches and no camera of the run looks, each well apart from the next.
constexpr glm::vec3 kCardStages{0.0f, -1000.0f, -1000.0f};
constexpr float kCardStageSpacing = 25.0f;
// The picture on a card, and the part of the card it covers (reference units).
constexpr int kCardPictureWidth = 300, kCardPictureHeight = 208;
// The view has the picture's proportions, two pixels to a unit both ways, so nothing is stretched.
// It spans heights -48 to 56 in the box, just between the title, which ends at 58, and the mark,
// which begins at -50.
constexpr glm::vec2 kCardViewAt{0.0f, 4.0f}, kCardViewSize{150.0f, 104.0f};
constexpr float kCardFieldOfView = 30.0f;
constexpr float kCardTurn = 40.0f;  // degrees per second

// The rider's model on its stage, turning, and the camera that draws it into view's picture.
scene::SceneObject& BuildCardStage(scene::Scene& scene, int id, const Rider* r,
                                   CharacterPickerBox& box, ui::RawImage& view,
                                   const render::MeshRef& boxMesh, const render::MeshRef& sphere) {
    const std::string n = std::to_string(id);
    scene::SceneObject& stage = scene.Create("CharacterCardStage" + n);
    // Stages stand in a row along x by id, so id 6 is 150 units from id 0.
    stage.transform().localPosition =
        kCardStages + glm::vec3(kCardStageSpacing * static_cast<float>(id), 0.0f, 0.0f);
    scene::SceneObject& model = scene.Create("CharacterCardModel" + n, &stage);
    model.SetLayer(kRiderCardLayer);
    if (r)
        Shape(scene, model, *r, boxMesh, sphere, kRiderCardLayer);
    else
        Roller(scene, "Roller", model, sphere, kRiderCardLayer);
    // The model turns and not the stage: the camera is also a child of the stage and would be
    // carried round with it, leaving the picture still.
    model.AddBehaviour<Rotate>().y = kCardTurn;

    auto picture = std::make_shared<render::RenderTexture>();
    picture->name = "Character Card " + n;
    picture->width = kCardPictureWidth;
    picture->height = kCardPictureHeight;
    // The card's view and the camera below hold the same texture: the camera draws into it and the
    // view shows it.
    view.renderTexture = picture;

    // A little from above, far enough that the ball round the turning model fits the picture's
    // height (its width is the larger): the model stays whole from every side.
    const Reach reach = ReachOf(r);
    const float halfHeight = (reach.top - reach.bottom) * 0.5f;
    const glm::vec3 centre{0.0f, (reach.top + reach.bottom) * 0.5f, 0.0f};
    // Radius of a ball round the centre that holds the model at any turn about its upright axis.
    const float ball = std::hypot(halfHeight, reach.radius);
    // The sine is used because the edge of the view touches the ball sideways, nearer the camera
    // than its centre; a tangent would cut the ball off. For TITAN the ball is about 0.74, so the
    // distance is 1.05 * 0.74 / sin 15, roughly 3 units, with 5 percent to spare.
    const float distance = 1.05f * ball / std::sin(glm::radians(kCardFieldOfView * 0.5f));
    scene::SceneObject& eye = scene.Create("CharacterCardCamera" + n, &stage);
    // The eye stands on the negative z side and about 19 degrees above the centre.
    eye.transform().localPosition = centre + distance * glm::normalize(glm::vec3(0, 0.35f, -1));
    // The target is a world position while the eye was placed in local terms. Adding the centre to
    // the stage's position works because the stage is neither turned nor scaled. Both objects must
    // be in place before this call.
    eye.transform().LookAt(stage.transform().position() + centre);
    auto& camera = eye.AddBehaviour<render::Camera>();
    camera.fieldOfView = kCardFieldOfView;
    camera.nearClipPlane = 0.05f;
    camera.farClipPlane = distance * 3.0f;
    camera.aspect = picture->aspect();
    camera.clearColor = {0.0f, 0.0f, 0.0f, 0.0f};  // the card shows through
    // All stages share this one layer, so the mask keeps the rest of the world out but not the
    // neighbouring riders; the spacing between stages does that.
    camera.cullingMask = 1u << kRiderCardLayer;
    camera.targetTexture = picture;

    auto& card = stage.AddBehaviour<CharacterCardView>();
    card.box = &box;
    card.view = &view;
    // The stage is handed over switched off, with its model and camera, so it has to be activated
    // before the card has a live picture.
    stage.SetActive(false);
    return stage;
}

scene::SceneObject& Ui(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                       glm::vec2 position, glm::vec2 size) {
    scene::SceneObject& o = scene.Create(name, &parent);
    auto& rect = o.AddBehaviour<ui::Rect>();
    // Both anchors lie at the parent's middle, so positions are offsets from there and sizeDelta
    // is the full size.
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
}

ui::Text& Label(scene::Scene& scene, const std::string& name, scene::SceneObject& parent,
                glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize) {
    auto& t = Ui(scene, name, parent, position, size).AddBehaviour<ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    // The words must not take presses, or a label lying over its button would block it.
    t.raycastTarget = false;
    return t;
}

// Makes a coloured panel with a label of the same size on top. The caller gets the panel, so
// switching it off hides both.
scene::SceneObject& Mark(scene::Scene& scene, const std::string& name, scene::SceneObject& box,
                         glm::vec2 position, const std::string& text, const glm::vec4& colour,
                         glm::vec2 size = {140, 50}, float fontSize = 22) {
    scene::SceneObject& o = Ui(scene, name, box, position, size);
    auto& back = o.AddBehaviour<ui::Image>();
    back.sprite = "rounded-panel";
    back.color = colour;
    Label(scene, name + "Label", o, {0, 0}, size, text, fontSize);
    return o;
}

}  // namespace

// Call it after the player has its detectors and the scene its EventManager. If a detector is
// absent an error is logged and building goes on with a null for it; without an EventManager the
// objects are still made but not linked to the flow.
void BuildCharacters(platform::Engine& engine, scene::SceneObject& player,
                     scene::SceneObject& characterMenuGroup) {
    scene::Scene& scene = engine.scene;
    const render::MeshRef box = BoxMesh("Rider Box");
    const render::MeshRef sphere = SphereMesh("Rider Sphere");

    scene::Transform* hit = player.transform().Find("Hit Detector");
    scene::Transform* nearMiss = player.transform().Find("Near Detector");
    if (!hit || !nearMiss)
        logging::Error("BuildCharacters: the player '" + player.name +
                       "' has no \"Hit Detector\" or \"Near Detector\" child; the detectors "
                       "will not follow the chosen character");

    std::vector<Character*> models;
    for (const Rider& r : Roster()) {
        scene::SceneObject& model = scene.Create("Character" + std::to_string(r.id), &player);
        // Rider parts are laid out upwards from their model's origin, so this offset puts that
        // origin at the level the rider stands on.
        model.transform().localPosition = {0.0f, -1.75f, 0.0f};
        Shape(scene, model, r, box, sphere);
        AddAnimation(model, r.id);
        Character& c = model.AddBehaviour<Character>();
        c.CharacterId = r.id;
        c.CharacterName = r.name;
        c.AdditionalRotationSpeed = r.extraTurn;
        // SPARK goes up in sparks; they fly on once the model is switched off, so they sit
        // beside it on the player.
        if (r.id == 2)
            c.DieParticle = &Burst(scene, &player, "Character2 Death Particles",
                                   {0.0f, -1.4f, 0.0f}, {r.colour, 3.5f, 0.18f, 0.2f, 90, 0.8f});
        models.push_back(&c);
        // Every model starts switched off; the manager gets the list to work with.
        model.SetActive(false);
    }

    // May be null: it is passed on as it is here and tested before the links at the end.
    EventManager* flow = scene.FindObjectOfType<EventManager>(true);
    auto& manager = scene.Create("CharacterManager").AddBehaviour<CharacterManager>();
    manager.characters = models;
    manager.threadDetection = hit ? &hit->object() : nullptr;
    manager.threadNearDetection = nearMiss ? &nearMiss->object() : nullptr;
    manager.eventManager = flow;
    scene::SceneObject& roller = Roller(scene, "Default Player", player, sphere);
    // The ball is centred on its origin, so it sits 0.25, its radius, higher than the rider
    // models. Its underside is then at -1.75 like their origins.
    roller.transform().localPosition = {0.0f, -1.5f, 0.0f};
    manager.defaultPlayer = &roller;

    // The menu: one box per id, the default player first, each with its rider's picture.
    std::vector<scene::SceneObject*> stages;
    auto& store = scene.Create("CharacterStoreManager").AddBehaviour<CharacterStoreManager>();
    // The range is written out: 0 for the default player and 1 to 6 for the roster. A rider added
    // to the roster gets a box only if this bound grows with it.
    for (int id = 0; id <= 6; ++id) {
        const Rider* r = id > 0 ? &Roster()[id - 1] : nullptr;
        const std::string n = std::to_string(id);
        // Three a row, so the menu fits a portrait screen.
        const glm::vec2 at{-175.0f + 175.0f * static_cast<float>(id % 3),
                           240.0f - 230.0f * static_cast<float>(id / 3)};
        // Id 4 lands in the middle of the second row, at x 0 and y 10. Boxes 160 by 220 on a grid
        // of 175 by 230 leave gaps of 15 and 10 units.
        scene::SceneObject& o = Ui(scene, "CharacterBox" + n, characterMenuGroup, at, {160, 220});
        auto& back = o.AddBehaviour<ui::Image>();
        back.sprite = "rounded-panel";
        // Darkens the rider's own colour to 60 percent so that the picture and the words stand out
        // against it.
        back.color = r ? r->colour * glm::vec4(0.6f, 0.6f, 0.6f, 0.95f)
                       : glm::vec4(0.3f, 0.3f, 0.35f, 0.95f);
        auto& b = o.AddBehaviour<CharacterPickerBox>();
        b.CharacterId = id;
        b.CharacterName = r ? r->name : "ROLLER";
        b.RequiredLevel = r ? r->requiredLevel : 0;
        b.HasBg = "rounded-panel";
        b.NoHasBg = "rounded-panel-dim";
        b.HeadText = &Label(scene, "HeadText" + n, o, {0, 80}, {160, 44}, b.CharacterName, 26);
        // The pick, chosen and locked marks share one spot, and the box holds a pointer to each so
        // that they can be switched separately.
        b.PickButton = &Mark(scene, "PickButton" + n, o, {0, -75}, "PICK", {0.2f, 0.6f, 0.3f, 1});
        // The id is captured by value because the loop variable changes and is gone by the time of
        // a press. The manager is captured as a pointer and so has to outlive the button.
        b.PickButton->AddBehaviour<ui::Button>().AddListener(
            [m = &manager, id] { m->SetSelectedCharacter(id); });
        b.PickedButton =
            &Mark(scene, "PickedButton" + n, o, {0, -75}, "CHOSEN", {0.9f, 0.8f, 0.2f, 1});
        // Levels are stored from zero but shown from one, so a required index of 9 would read
        // LEVEL 10.
        b.LockedButton =
            &Mark(scene, "LockedButton" + n, o, {0, -75},
                  "LEVEL " + std::to_string(b.RequiredLevel + 1), {0.25f, 0.25f, 0.3f, 1});
        b.NewTag =
            &Mark(scene, "NewTag" + n, o, {48, 112}, "NEW", {0.9f, 0.2f, 0.3f, 1}, {64, 28}, 16);
        b.NewTag->SetActive(false);
        store.characterPickerBoxes.push_back(&b);
        // The rider itself between its title and its mark.
        auto& view = Ui(scene, "CharacterView" + n, o, kCardViewAt, kCardViewSize)
                         .AddBehaviour<ui::RawImage>();
        view.raycastTarget = false;
        // Stages are added in id order, so the index in this list is the character id.
        stages.push_back(&BuildCardStage(scene, id, r, b, view, box, sphere));
    }

    // The main menu's character with its props.
    scene::SceneObject& hero = scene.Create("MainMenuCharacter", &player);
    hero.transform().localPosition = {0.0f, -1.75f, 4.0f};
    // Everything below hangs under this object, so the positions and sizes of the body, head and
    // props are all enlarged 1.4 times.
    hero.transform().localScale = glm::vec3(1.4f);
    scene::SceneObject& bip = scene.Create("Bip001", &hero);
    bip.transform().localPosition = {0, 0.35f, 0};
    bip.transform().localScale = {0.6f, 0.7f, 0.45f};
    bip.AddBehaviour<render::MeshRenderer>(box, Paint("Hero Body", {0.3f, 0.5f, 0.9f, 1}));
    {
        // The body breathes between two blues in normal mode.
        auto& breathe = bip.AddBehaviour<ColorLerper2>();
        breathe.startColor = {0.45f, 0.7f, 1.0f, 1.0f};
        breathe.endColor = {0.25f, 0.42f, 0.85f, 1.0f};
        breathe.duration = 1.5f;
        breathe.speed = 1.0f;
        breathe.delay = 0.5f;
    }
    // The hero's clips move this object by its name, and their base of 0.9 repeats its resting
    // height. Change the name or the height here and the clips must follow, or the head stays
    // still or jumps when one starts.
    scene::SceneObject& head = scene.Create("Object001", &hero);
    head.transform().localPosition = {0, 0.9f, 0};
    head.transform().localScale = glm::vec3(0.4f);
    head.AddBehaviour<render::MeshRenderer>(sphere, Paint("Hero Head", {0.95f, 0.8f, 0.6f, 1}));
    scene::SceneObject& bomb = scene.Create("Bomb", &hero);
    bomb.transform().localPosition = {0.45f, 0.3f, 0};
    bomb.transform().localScale = glm::vec3(0.25f);
    bomb.AddBehaviour<render::MeshRenderer>(sphere, Paint("Bomb", {0.1f, 0.1f, 0.1f, 1}));
    // The lit fuse on top of the bomb, glowing from orange to yellow.
    scene::SceneObject& fuse = scene.Create("Fuse", &bomb);
    // Measured in the bomb's scale of 0.25: the fuse is 0.15 above the bomb's centre, a little
    // beyond its radius of 0.125. As a child it moves and hides with the bomb.
    fuse.transform().localPosition = {0.0f, 0.6f, 0.0f};
    fuse.transform().localScale = glm::vec3(0.35f);
    fuse.AddBehaviour<render::MeshRenderer>(sphere, Paint("Fuse", {1.0f, 0.45f, 0.1f, 1}));
    {
        auto& glow = fuse.AddBehaviour<ColorLerper>();
        glow.speed = 1.6f;
        glow.startColor = {1.0f, 0.4f, 0.05f, 1.0f};
        glow.endColor = {1.0f, 0.95f, 0.3f, 1.0f};
    }
    // Smoke hangs under the hero and not under the bomb, so it can be shown while the bomb is
    // switched off.
    scene::SceneObject& smoke = scene.Create("Smoke", &hero);
    smoke.transform().localPosition = {0.45f, 0.55f, 0};
    smoke.transform().localScale = glm::vec3(0.2f);
    smoke.AddBehaviour<render::MeshRenderer>(sphere, Paint("Smoke", {0.7f, 0.7f, 0.7f, 0.6f}));
    {
        auto& p = hero.AddBehaviour<anim::ClipPlayer>();
        for (const char* n : {"Idle", "Walk", "Damage", "Attack"})
            p.Add(Bob(n, 0.1f, true, "Object001", {0.0f, 0.9f, 0.0f}));  // the head nods
        auto g = std::make_shared<anim::StateMachine::Graph>(
            *Graph({"Idle", "Walk", "Damage", "Attack"}));
        using Kind = anim::StateMachine::Condition::Kind;
        // Walk and Idle test the same flag for opposite values, so exactly one of those two
        // conditions holds at a time; Attack and Damage are set off by triggers.
        g->transitions = {
            Any("Attack", {{Kind::Trigger, "attack01", true, 0}}),
            Any("Damage", {{Kind::Trigger, "damage", true, 0}}),
            Any("Walk", {{Kind::BoolEquals, "walk", true, 0}}),
            Any("Idle", {{Kind::BoolEquals, "walk", false, 0}}),
        };
        hero.AddBehaviour<anim::StateMachine>(g);
    }
    auto& show = hero.AddBehaviour<MainMenuCharacterAnim>();
    show.Bomb = &bomb;
    show.Smoke = &smoke;
    show.Bip001 = &bip;
    show.Object001 = &head;

    // The flow gets the store, the hero and the card stages so that it can reach them without
    // searching by name.
    if (flow) {
        flow->characterStoreManager = &store;
        flow->mainMenuCharacter = &hero;
        flow->charactersMenu3dModels = stages;
    }
}

}  // namespace content
