/*
 * Builds the whole menu scene in one pass from BuildMenuScene, which looks up the shared assets,
 * gives up with a logged error if a required one is absent, and then creates objects in dependency
 * order. The input reader, scene starters and rig come first, then the shared materials and
 * templates, then the pack layouts, the arrows and the component that ties them together.
 * MenuContext carries the shared pieces into the builders, so its look has to be filled before the
 * first pack layout is built. Components are connected here by references set at creation, so an
 * object must exist before the one that refers to it.
 */
#include "scenes/MenuScene.h"

#include "blackboard/CallOn.h"
#include "blackboard/GameEventListener.h"
#include "core/Core_InputGetter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRaycast.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/scene/World.h"
#include "engine/xr/DesktopXrBackend.h"
#include "menu/MenuSky.h"
#include "menu/Menu_ArrowAnimator.h"
#include "menu/Menu_ControllerHandler.h"
#include "menu/Menu_LockedObjectRandomRotation.h"
#include "menu/Menu_MakeObjectFloatRandomely.h"
#include "menu/Menu_NavigationAnimator.h"
#include "menu/Menu_NavigationButtons.h"
#include "menu/Menu_ObjectPack.h"
#include "menu/Menu_ObjectPacksHandler.h"
#include "menu/Menu_ObjectSceneStarter.h"
#include "menu/Menu_ObjectSlot.h"
#include "menu/Menu_SceneInitializer.h"
#include "menu/Menu_StartSceneAnimation.h"
#include "menu/Menu_TutorialStarter.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "scenes/HandPanel.h"
#include "scenes/MenuScene_Sounds.h"
#include "scenes/SceneAssets.h"
#include "sound/Sound_ArrowsSoundAndHaptics.h"
#include "sound/Sound_MenuSelectionSoundAndHaptics.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace scenes {
namespace {

using namespace Vorn::Menu;
// The eye point that slots, title, arrows and hands are placed from, so a change of eye height
// moves them together.
constexpr glm::vec3 kEyes{0, eng::kDesktopEyeHeight, 0};
// Compared with a pack's PackSKU, not its PackName, to pick the layout that is built straight into
// the scene.
constexpr const char* kBuiltInPack = "Starter Pack";

// What every pack layout shares, made once per menu.
struct MenuLook {
    // Radius 0.5 makes the sphere one unit wide, so an object's scale is its diameter. The sphere
    // colliders use the same 0.5 and so match what is drawn.
    eng::MeshPtr sphere = eng::MakeSphereMesh(0.5f, 2);
    eng::MaterialPtr bubble;    // a Complete slot's sphere
    eng::MaterialPtr incognito; // the NextModel slot's sphere
    eng::MaterialPtr locked;    // a Locked slot's sphere
    eng::MaterialPtr mystery;   // the mystery shape
    eng::Ref<eng::GameObject> celebration;
};

// Opacity goes into _Alpha, apart from the colour's own fourth component, which the callers here
// leave at 1. Each call makes a new material, so changing one result does not touch another.
eng::MaterialPtr Tinted(const char* name, glm::vec4 color, float alpha) {
    auto m = std::make_shared<eng::Material>(name, "Tinted");
    m->SetColor(color);
    m->SetFloat("_Alpha", alpha);
    return m;
}

// The mystery shape: a gem-like double pyramid with a ring, unit sized.
eng::GameObject& BuildMysteryTemplate(eng::Scene& scene, const MenuLook& look) {
    // Gem and ring are given the same material, which BuildMenuScene also stores in the slot
    // settings as IncognitoTemplateMaterial. look.mystery must therefore be set before this runs.
    eng::GameObject& t = scene.CreateTemplate("Incognito slot");
    eng::GameObject& gem = t.AddChild("Gem");
    gem.Add<eng::MeshFilter>(eng::MakeSphereMesh(0.5f, 0));
    gem.Add<eng::MeshRenderer>(look.mystery);
    gem.SetLocalScale({0.7f, 1.0f, 0.7f});
    eng::GameObject& ring = t.AddChild("Ring");
    // With radius 0.5 the ring is 1 unit across while the gem is 0.7 wide, so it stands out around
    // the gem's waist. The 0.03 lift below is half of the 0.06 given here.
    ring.Add<eng::MeshFilter>(eng::MakeCylinderMesh(0.5f, 0.06f, 16));
    ring.Add<eng::MeshRenderer>(look.mystery);
    ring.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    ring.SetLocalPosition({0, 0.03f, 0});
    return t;
}

// A single burst of 60 particles, kept as a template that every slot's Menu_StartSceneAnimation is
// given. The end colour has alpha 0, so the particles fade out over their lifetime instead of
// vanishing at once.
eng::GameObject& BuildCelebrationTemplate(eng::Scene& scene) {
    eng::GameObject& t = scene.CreateTemplate("Celebration");
    t.Add<eng::ParticleSystem>([](eng::ParticleSystem& p) {
        p.burstCount = 60;
        p.startSpeed = 1.2f;
        p.startLifetime = 1.4f;
        p.startSize = 0.05f;
        p.gravity = 0.5f;
        p.startColor = {1, 0.85f, 0.3f, 1};
        p.endColor = {1, 0.4f, 0.8f, 0};
    });
    return t;
}

// The object's model, centred in the slot and a little smaller than the
// unlocked sphere; the spinner turns the "Model" object about its middle.
eng::GameObject& BuildModel(eng::GameObject& slotRoot, const SO_SceneObject& object) {
    // The "Model" object is made before the mesh is checked, so the caller gets something to
    // attach the floating motion and the slot to even when there is nothing to draw.
    eng::GameObject& model = slotRoot.AddChild("Model");
    const eng::MeshPtr& mesh = object.MeshObject;
    if (!mesh || mesh->positions.empty()) return model;
    // The bounds start inverted, so the first vertex replaces both of them. An empty mesh would
    // leave them inverted, which is why it returned above.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : mesh->positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The 1e-4 floor keeps the division below from dividing by zero when all the points coincide.
    const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-4f});
    const float scale = 0.3f / size;
    eng::GameObject& shape = model.AddChild("Mesh");
    shape.SetLocalScale(glm::vec3(scale));
    // The offset is scaled because it applies after the shape's own scale. For x from -1 to 3 the
    // size is 4 and the scale 0.075, so the shape moves by -0.075 and spans -0.15 to 0.15.
    shape.SetLocalPosition(-0.5f * (lo + hi) * scale);
    shape.Add<eng::MeshFilter>(mesh);
    shape.Add<eng::MeshRenderer>([](eng::MeshRenderer& r) { r.twoSided = true; });
    return model;
}

// Places slot j of count on the arc, counting left to right and then top to bottom. With 10 slots
// there are (10 + 6) / 7 = 2 rows, and slot 8 falls in row 1, column 1.
glm::vec3 SlotPosition(int j, int count) {
    const int rows = (count + kSlotsPerRow - 1) / kSlotsPerRow;
    const int row = j / kSlotsPerRow;
    // The last row may be short, and using its real length centres it. With 10 slots the second
    // row holds 3, so its columns sit at -9.5, 0 and 9.5 degrees, while a full row reaches 28.5
    // degrees to each side.
    const int inRow = std::min(kSlotsPerRow, count - row * kSlotsPerRow);
    const int column = j % kSlotsPerRow;
    constexpr float kStepDegrees = 9.5f;
    const float angle = glm::radians((float(column) - 0.5f * float(inRow - 1)) * kStepDegrees);
    // Rows are 0.62 apart and centred 0.3 above the eyes. Two rows therefore lie 0.61 above and
    // 0.01 below eye height.
    const float y = kEyes.y + 0.3f - 0.62f * (float(row) - 0.5f * float(rows - 1));
    return {kSlotDistance * std::sin(angle), y, kSlotDistance * std::cos(angle)};
}

// Borrowed pointers and references for the duration of one BuildMenuScene call. Only look is held
// by value, and it is completed after the context is made.
struct MenuContext {
    eng::AssetDatabase& db;
    SO_SceneStarter* starter;
    SO_SlotSettings* slotSettings;
    Vorn::Sound::SO_UiSounds* sounds;
    Vorn::Core::Core_InputGetter& inputReader;
    MenuLook look;
};

// One pack's layout under `root`: a title and one slot per object.
void BuildPackLayout(eng::GameObject& root, SO_ObjectPack& pack, MenuContext& m) {
    auto& layout = root.Add<Menu_ObjectPack>([&](Menu_ObjectPack& p) {
        p.Pack = &pack;
        p.PackName = pack.PackName;
        p.PackSKU = pack.PackSKU;
        p.PackNumber = pack.PackNumber;
    });
    eng::GameObject& title = root.AddChild("Title");
    title.SetPosition({0, kEyes.y + 1.15f, kSlotDistance + 0.3f});
    title.Add<eng::TextMesh>([&](eng::TextMesh& t) {
        t.text = pack.PackName;
        t.characterSize = 0.12f;
        t.color = {1, 1, 1, 0.95f};
    });
    const int count = static_cast<int>(pack.SceneObjects.size());
    for (int j = 0; j < count; ++j) {
        // An empty entry in the pack still gets a slot with a bare "Model", so the later objects
        // keep their index and place on the arc.
        SO_SceneObject* object = pack.SceneObjects[static_cast<std::size_t>(j)];
        eng::GameObject& slotRoot = root.AddChild("Slot " + std::to_string(j));
        slotRoot.SetPosition(SlotPosition(j, count));
        eng::GameObject& model = object ? BuildModel(slotRoot, *object) : slotRoot.AddChild("Model");
        model.Add<Menu_MakeObjectFloatRandomely>();
        eng::GameObject& sphere = slotRoot.AddChild("Sphere");
        // The layer goes on the sphere, not the slot's root, because the sphere carries the
        // collider the pointers must hit.
        sphere.SetLayer(kMenuLayer);
        // BuildMenuScene has already refused missing slot settings, so the literal is a fallback
        // for a context made without them.
        sphere.SetLocalScale(glm::vec3(m.slotSettings ? m.slotSettings->UnlockedSphereScale : 0.43704f));
        sphere.Add<eng::MeshFilter>(m.look.sphere);
        sphere.Add<eng::MeshRenderer>(m.look.bubble);
        eng::Collider::AddSphere(sphere, 0.5f, false);
        // Created before the selection sound, which takes a reference to it. Full spatial blend
        // makes the sound come from the slot itself.
        auto& source = sphere.Add<eng::AudioSource>([](eng::AudioSource& s) {
            s.playOnAwake = false;
            s.spatialBlend = 1.0f;
        });
        sphere.Add<Vorn::Sound::Sound_MenuSelectionSoundAndHaptics>([&](auto& s) {
            s._sounds = m.sounds;
            s._inputGetter = m.inputReader;
            s._source = source;
        });
        sphere.Add<Menu_StartSceneAnimation>([&](Menu_StartSceneAnimation& a) {
            a._sceneStarter = m.starter;
            // Taken from the look as it stands now, so the celebration template has to be assigned
            // before any layout is built.
            a._completionParticleTemplate = m.look.celebration;
        });
        auto& slot = sphere.Add<Menu_ObjectSlot>([&](Menu_ObjectSlot& s) {
            s._slotSettings = m.slotSettings;
            s._menuObjectModel = model;
            s.SceneObject = object;
        });
        // The three lists grow together, so the same index means the same slot in each of them.
        // Keep them in step when adding or skipping a slot.
        layout.SceneObjects.emplace_back(slotRoot);
        layout.SceneObjectsTransforms.emplace_back(slotRoot);
        layout.SceneObjectsSlots.emplace_back(slot);
    }
}

// A flat arrow head pointing along +X, 1 unit long, 0.2 thick.
eng::MeshPtr ArrowMesh() {
    auto mesh = std::make_shared<eng::Mesh>();
    const glm::vec3 tip{0.5f, 0, 0}, up{-0.4f, 0.45f, 0}, down{-0.4f, -0.45f, 0};
    // Vertices 0 to 2 are tip, up and down at z = -0.1, and 3 to 5 are the same corners at z =
    // 0.1. The index list below relies on this order.
    for (float z : {-0.1f, 0.1f})
        for (glm::vec3 p : {tip, up, down}) mesh->positions.push_back(p + glm::vec3(0, 0, z));
    // The first two triangles are the flat faces, and the other six form three side quads, one per
    // edge. Each triangle is wound so that the cross product of its edges points outwards;
    // swapping two indices would turn that face inside out.
    mesh->indices = {0, 2, 1, 3, 4, 5, 0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 2, 0, 3, 2, 3, 5};
    mesh->RecalculateNormals();
    return mesh;
}

// Builds one paging arrow from the inside out: bubble, arrow shape, animator and sound, and last
// the button component that refers to them. The animator passed in must already exist, and the
// returned button is handed to the packs handler.
Menu_NavigationButtons& BuildArrow(eng::Scene& scene, ArrowType type, MenuContext& m, Menu_NavigationAnimator& animator,
                                   SO_AllPacksAvailable* all, IntVariable* currentPack, const eng::MeshPtr& arrowMesh) {
    const bool next = type == ArrowType::Next;
    // At 1.5 to the side and 1.8 ahead, an arrow sits about 40 degrees off centre, clear of a full
    // row's end slot at 28.5 degrees.
    eng::GameObject& arrow = scene.CreateObject(next ? "Arrow next" : "Arrow previous");
    // Next pages to the player's right (+X, where the later slots of a row are).
    arrow.SetPosition({next ? 1.5f : -1.5f, kEyes.y + 0.05f, 1.8f});
    arrow.SetLayer(kMenuLayer);
    arrow.SetLocalScale(glm::vec3(0.35f));
    arrow.Add<eng::MeshFilter>(m.look.sphere);
    // Both arrow materials are made per call, so the two arrows can change their look
    // independently.
    auto& bubble = arrow.Add<eng::MeshRenderer>(Tinted("Arrow bubble", {0.75f, 0.85f, 1, 1}, 0.6f));
    eng::Collider::AddSphere(arrow, 0.5f, false);
    eng::GameObject& shape = arrow.AddChild("Arrow model");
    shape.SetLocalScale(glm::vec3(0.55f));
    // The mesh points along +X, the next arrow's way; the previous one is turned round.
    if (!next) shape.SetLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    shape.Add<eng::MeshFilter>(arrowMesh);
    auto& shapeRenderer = shape.Add<eng::MeshRenderer>(Tinted("Arrow", {1, 1, 1, 1}, 1));
    auto& animatorLook = arrow.Add<Menu_ArrowAnimator>([&](Menu_ArrowAnimator& a) {
        a._arrowModel = shape;
        a._bubbleRenderer = bubble;
        a._arrowRenderer = shapeRenderer;
        // Pointed at, the bubble swells a little; pressed, it jumps small and bounces back.
        a._bubbleSelectionScaleModulation = 1.2f;
        a._bubbleInteractionScaleModulation = 0.25f;
    });
    auto& source = arrow.Add<eng::AudioSource>([](eng::AudioSource& s) {
        s.playOnAwake = false;
        s.spatialBlend = 1.0f;
    });
    auto& sound = arrow.Add<Vorn::Sound::Sound_ArrowsSoundAndHaptics>([&](auto& s) {
        s._sounds = m.sounds;
        s._inputGetter = m.inputReader;
        s._source = source;
    });
    return arrow.Add<Menu_NavigationButtons>([&](Menu_NavigationButtons& b) {
        b._arrowAnimator = animatorLook;
        b._sound = sound;
        b._slotsAnimator = animator;
        b._arrow = type;
        b._allPacks = all;
        b._currentPack = currentPack;
    });
}

void BuildRig(eng::Scene& scene, const PlayerView& view, Vorn::Core::SO_Input* input) {
    // BuildMenuScene finds the origin, head and hands again by these exact names. Renaming one
    // here without changing the lookup leaves the hand panel out, with no error.
    eng::GameObject& origin = scene.CreateObject("XR Origin");
    eng::GameObject& head = origin.AddChild("Main Camera");
    head.SetLocalPosition(kEyes);
    head.Add<eng::TrackedPoseDriver>(eng::XrNode::Head);
    head.Add<eng::Camera>().fieldOfView = view.verticalFov;
    head.Add<eng::AudioListener>();
    auto pointerMesh = eng::MakeSphereMesh(0.5f, 1);
    auto pointerMaterial = std::make_shared<eng::Material>("Pointer end", "Unlit");
    for (eng::XrNode node : {eng::XrNode::LeftHand, eng::XrNode::RightHand}) {
        const bool left = node == eng::XrNode::LeftHand;
        eng::GameObject& hand = origin.AddChild(left ? "LeftHand Controller" : "RightHand Controller");
        hand.SetLocalPosition(kEyes + glm::vec3(left ? -0.2f : 0.2f, -0.35f, 0.3f));
        hand.Add<eng::TrackedPoseDriver>(node);
        hand.Add<eng::ControllerVisual>(node);
        // The pointer's end dot is a root object of the scene, not a child of the hand, so it does
        // not inherit the hand's movement. It starts hidden and is handed to the hand's
        // Menu_ControllerHandler.
        eng::GameObject& end = scene.CreateObject(left ? "Pointer end L" : "Pointer end R");
        end.SetLocalScale(glm::vec3(0.025f));
        end.Add<eng::MeshFilter>(pointerMesh);
        end.Add<eng::MeshRenderer>(pointerMaterial);
        end.SetActive(false);
        hand.Add<eng::LineRenderer>([](eng::LineRenderer& l) {
            l.startWidth = 0.004f;
            l.endWidth = 0.002f;
            l.color = {1, 1, 1, 0.7f};
        });
        hand.Add<Menu_ControllerHandler>([&](Menu_ControllerHandler& h) {
            h._handNode = node;
            h._input = input;
            h._pointerEnd = end;
            // Slots and arrows set this same layer on the object that holds their collider.
            // Something new that should be pointed at needs it too.
            h._rayMask = eng::LayerMask({kMenuLayer});
        });
    }
}

} // namespace

void BuildMenuScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view) {
    Vorn::Core::SO_Input* input = Find(assets, asset::Input);
    SO_SceneStarter* starter = Find(assets, asset::SceneStarter);
    SO_AllPacksAvailable* all = Find(assets, asset::AllPacksAvailable);
    SO_SlotSettings* slotSettings = Find(assets, asset::SlotSettings);
    IntVariable* currentPack = Find(assets, asset::CurrentPack);
    // Checked before anything is created, so a failure leaves no half-built menu. Sounds, sky
    // colours, scene settings, player scale and the StartMenuScene event are not required here.
    if (!input || !starter || !all || !slotSettings || !currentPack) {
        eng::Log::Error(
            "The menu needs the assets Input, SceneStarter, AllPacksAvailable, SlotSettings and currentPack");
        return;
    }
    // Made early because the hand panel, the slots and the arrows are all given this one reader.
    auto& inputReader = AddInputReader(scene, input);

    // The sky carries on from the last scene and fades to the menu's.
    const SO_MenuSkyColor* menuSky = Find(assets, asset::MenuSkyColor);
    SO_ObjectSceneSettings* sceneSettings = Find(assets, asset::ObjectSceneSettings);
    auto sky = eng::MakeSkyMaterial({0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, "Menu sky");
    eng::AddCarriedOnSky(scene, sky).Owner().Add<Menu_SkyResetter>([&](Menu_SkyResetter& r) {
        // The cast only drops the const of the local pointer to suit the field's type. The pointer
        // may be null, as this asset is not among the required ones.
        r._menuSkySettings = const_cast<SO_MenuSkyColor*>(menuSky);
        r._sceneSettings = sceneSettings;
        r._skyMaterial = sky;
    });

    eng::GameObject& starters = scene.CreateObject("Scene starters");
    // Despite its name, this field takes the scene starter, while the field of the same name on
    // Menu_SkyResetter takes the ObjectSceneSettings asset.
    starters.Add<Menu_TutorialStarter>([&](Menu_TutorialStarter& t) { t._sceneSettings = starter; });
    starters.Add<Menu_SceneInitializer>([&](Menu_SceneInitializer& i) {
        i._sceneStarter = starter;
        i._playerScale = Find(assets, asset::PlayerScale);
    });
    // Kept by reference because the hand panel is given its address below, so this has to come
    // before BuildHandPanel.
    auto& objectSceneStarter =
        starters.Add<Menu_ObjectSceneStarter>([&](Menu_ObjectSceneStarter& s) { s._sceneStarter = starter; });

    BuildRig(scene, view, input);
    if (eng::GameObject* origin = scene.FindRoot("XR Origin")) {
        eng::GameObject* head = origin->FindChild("Main Camera");
        eng::GameObject* left = origin->FindChild("LeftHand Controller");
        eng::GameObject* right = origin->FindChild("RightHand Controller");
        if (head && left && right)
            BuildHandPanel(scene, assets, {*head, *left, *right, inputReader, &objectSceneStarter, true});
    }

    MenuContext m{assets, starter, slotSettings, Find(assets, asset::UiSounds), inputReader, {}};
    m.look.bubble = Tinted("Slot bubble", {0.8f, 0.9f, 1, 1}, 0.22f);
    m.look.incognito = Tinted("Incognito sphere", {1, 0.95f, 0.7f, 1}, 0.3f);
    m.look.locked = Tinted("Locked sphere", {0.45f, 0.48f, 0.55f, 1}, 0.75f);
    m.look.mystery = std::make_shared<eng::Material>("Incognito model", "Tinted");
    // These four lines write into the shared SlotSettings asset, not into the scene. Each build of
    // the menu replaces the values with its own template and materials.
    slotSettings->IncognitoSlotTemplate = BuildMysteryTemplate(scene, m.look);
    slotSettings->IncognitoTemplateMaterial = m.look.mystery;
    slotSettings->IncognitoSphereMaterial = m.look.incognito;
    slotSettings->LockedSphereMaterial = m.look.locked;
    m.look.celebration = BuildCelebrationTemplate(scene);

    eng::GameObject& menu = scene.CreateObject("Menu");
    eng::GameObject& offset = scene.CreateObject("Objects offset");
    // Made before the arrows, which refer to it. The packs handler in turn refers to both, so the
    // order is animator, arrows, handler.
    auto& animator = menu.Add<Menu_NavigationAnimator>([&](Menu_NavigationAnimator& a) {
        a._allPacks = all;
        a._sceneStarter = starter;
        a._currentPack = currentPack;
    });
    std::vector<PackLayoutEntry> layouts;
    for (SO_ObjectPack* pack : PacksInMenuOrder(assets)) {
        // The built-in pack becomes a live child of the offset object and gets no entry in
        // layouts. Every other pack becomes a template, listed under its SKU.
        if (pack->PackSKU == kBuiltInPack) {
            BuildPackLayout(offset.AddChild(pack->PackName), *pack, m);
            continue;
        }
        eng::GameObject& layout = scene.CreateTemplate(pack->PackName);
        BuildPackLayout(layout, *pack, m);
        layouts.push_back({pack->PackSKU, layout});
    }
    const eng::MeshPtr arrowMesh = ArrowMesh();
    // The arrow mesh has no state of its own, so one copy serves both directions, and BuildArrow
    // turns the previous arrow's shape round.
    auto& previous = BuildArrow(scene, ArrowType::Previuos, m, animator, all, currentPack, arrowMesh);
    auto& next = BuildArrow(scene, ArrowType::Next, m, animator, all, currentPack, arrowMesh);
    auto& handler = menu.Add<Menu_ObjectPacksHandler>([&](Menu_ObjectPacksHandler& h) {
        h._packLayouts = layouts;
        h._animator = animator;
        h._allPacks = all;
        h._navigationArrowL = previous;
        h._navigationArrowR = next;
        h._objectsOffset = offset;
        h._currentPack = currentPack;
    });
    (void)handler;

    // Choosing a slot (or the hand panel's tutorial and credits) shrinks the shown pack away.
    if (GameEvent* startMenuScene = Find(assets, asset::StartMenuScene))
        menu.Add<GameEventListener>([&](GameEventListener& l) {
            // Without the StartMenuScene asset no listener is added, and the rest of the menu is
            // still built.
            l.Event = startMenuScene;
            l.Response = {CallOn<&Menu_NavigationAnimator::OnStartMainScene>(animator)};
        });

    BuildMenuSounds(scene, assets);
}

} // namespace scenes
