#include "scenes/MainScene.h"

#include "core/Core_FocusAwearness.h"
#include "scenes/HandPanel.h"
#include "scenes/MainSceneParts.h"

#include "analytics/SO_AllData.h"
#include "blackboard/CallOn.h"
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "core/Core_InputGetter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/PrismLineRenderer.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Collider.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/scene/World.h"
#include "engine/xr/DesktopXrBackend.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_CompletionStageHandler.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_FaceUpdator.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_LineCollider.h"
#include "mesh_scene/Mesh_LineReseter.h"
#include "mesh_scene/Mesh_LineScaling.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_ModelFraming.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_ResizeLineRenderer.h"
#include "mesh_scene/Mesh_SaveHandler.h"
#include "mesh_scene/Mesh_ShrinkLines.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/Mesh_VertexPopIn.h"
#include "mesh_scene/Mesh_VertexResizer.h"
#include "mesh_scene/Mesh_VertexSpacing.h"
#include "mesh_scene/SO_MeshState.h"
#include "mesh_scene/SO_VertexAnimationSettings.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "sound/SO_UiSounds.h"
#include "sound/Sound_PlayControllerSounds.h"

#include <glm/geometric.hpp>

#include <functional>
#include <vector>

namespace scenes {
namespace {

using namespace Vorn;
using namespace Vorn::MeshScene;

// The mesh the puzzle will be built from, as the set-up will pick it.
eng::MeshPtr ChosenMesh(const Menu::SO_SceneStarter* starter, const Menu::SO_TutorialSettings* tutorial) {
    if (!starter) return nullptr;
    if (starter->IsTutorial) {
        if (!tutorial || tutorial->TutorialMeshes.empty()) return nullptr;
        return tutorial->TutorialMeshes.front();
    }
    return starter->SceneObject ? starter->SceneObject->MeshObject : nullptr;
}

// Every shape the model object will hold from where it starts: a tutorial
// changes shape in place, so it is framed for all of its shapes at once.
eng::Mesh FramedShapes(const Menu::SO_SceneStarter* starter, const Menu::SO_TutorialSettings* tutorial,
                       const eng::Mesh& chosen) {
    if (!starter || !starter->IsTutorial || !tutorial) return chosen;
    eng::Mesh all;
    for (const eng::MeshPtr& shape : tutorial->TutorialMeshes)
        if (shape) all.positions.insert(all.positions.end(), shape->positions.begin(), shape->positions.end());
    return all;
}

Look ChosenLook(const PuzzleAssets& a, const PlayerView& view) {
    Look look;
    if (const eng::MeshPtr chosen = ChosenMesh(a.starter, a.tutorial)) {
        look.vertexRadius = VertexTouchRadius(*chosen);
        look.modelPosition = FramedModelPosition(FramedShapes(a.starter, a.tutorial, *chosen),
                                                 {kHeadPosition, view.verticalFov, view.aspect}, look.vertexRadius);
    }
    if (a.starter && a.starter->IsTutorial && a.tutorial) {
        look.sky = a.tutorial->SkyColor;
        look.ground = a.tutorial->GroundColor;
        look.model = a.tutorial->TutorialMeshColor;
    } else if (const Menu::SO_SceneObject* object = a.starter ? a.starter->SceneObject : nullptr) {
        look.sky = object->SkyColor;
        look.ground = object->GroundColor;
        look.model = object->MeshStartColor;
    }
    return look;
}

glm::vec4 Brighter(glm::vec4 c, float f) { return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1), f), c.a); }

void BuildSky(eng::Scene& scene, const Look& look) {
    auto sky = std::make_shared<eng::Material>("Sky", "Sky");
    sky->SetColor("_ColorT", Brighter(look.sky, 0.0f));
    sky->SetColor("_ColorM", Brighter(look.sky, 0.35f));
    sky->SetColor("_ColorB", look.ground);
    // The sky carries on from the scene before; the sky colour handler
    // (BuildColours) blends it from there to this object's.
    eng::AddCarriedOnSky(scene, sky);
}

PlayerRig BuildPlayerRig(eng::Scene& scene, const PlayerView& view) {
    eng::GameObject& origin = scene.CreateObject("XR Origin");
    eng::GameObject& head = origin.AddChild("Main Camera");
    head.SetLocalPosition(kHeadPosition);
    head.Add<eng::TrackedPoseDriver>(eng::XrNode::Head);
    head.Add<eng::Camera>().fieldOfView = view.verticalFov;
    head.Add<eng::AudioListener>(); // the player hears from the headset
    return {origin, head};
}

Model BuildModel(eng::Scene& scene, const PuzzleAssets& a, const Look& look) {
    eng::GameObject& model = scene.CreateObject("Model");
    model.SetTag("Object");
    model.SetLocalPosition(look.modelPosition);
    auto faceMesh = std::make_shared<eng::Mesh>();
    faceMesh->name = "faces";
    model.Add<eng::MeshFilter>(faceMesh);
    auto material = std::make_shared<eng::Material>("Model", "Lit");
    material->SetColor(look.model);
    // A face shows from behind too: walking round a half-solved model shows
    // its progress. The lit shader turns each face's normal to the eye.
    model.Add<eng::MeshRenderer>(material).twoSided = true;
    return {
        model,
        model.Add<Mesh_MeshInitializer>([&](auto& c) {
            c._sceneStarter = a.starter;
            c._tutorialSettings = a.tutorial;
            c._meshState = a.meshState;
        }),
        model.Add<Mesh_FaceUpdator>([&](auto& c) { c._meshState = a.meshState; }),
        model.Add<Mesh_ShrinkLines>([&](auto& c) { c._meshState = a.meshState; }),
        model.Add<Mesh_LineReseter>([&](auto& c) { c._meshState = a.meshState; }),
        model.Add<Mesh_VertexResizer>([&](auto& c) {
            c._meshState = a.meshState;
            c._playerScale = a.playerScale;
            c._input = a.input;
        }),
        model.Add<Mesh_CompletionStageHandler>([&](auto& c) {
            c._meshState = a.meshState;
            c._sceneStarter = a.starter;
            c._completePuzzleEvent = a.completePuzzle;
        }),
        model.Add<Mesh_VertexPopIn>(),
    };
}

// A sphere with the vertex's number on it; cloned once per mesh vertex.
eng::GameObject& BuildVertexTemplate(eng::Scene& scene, const PuzzleAssets& a, float radius, Mesh_VertexPopIn& popIn) {
    auto vertexMaterial = std::make_shared<eng::Material>("Vertex", "Lit");
    vertexMaterial->SetColor(glm::vec4(0.95f, 0.95f, 0.97f, 1));
    auto blinkMaterial = std::make_shared<eng::Material>("Vertex blink", "Lit");
    blinkMaterial->SetColor(glm::vec4(1.0f, 0.85f, 0.2f, 1));
    eng::GameObject& vertex = scene.CreateTemplate("vertex");
    vertex.SetTag("Vertex");
    vertex.SetLayer(kPuzzleLayer);
    eng::Collider::AddSphere(vertex, radius);
    eng::GameObject& sphere = vertex.AddChild("sphere");
    sphere.SetLocalScale(glm::vec3(radius * 2));
    sphere.Add<eng::MeshFilter>(eng::MakeSphereMesh(0.5f, 1));
    auto& sphereRenderer = sphere.Add<eng::MeshRenderer>(vertexMaterial);
    eng::GameObject& label = vertex.AddChild("label");
    label.SetLocalPosition({0, 0, -radius * 1.05f});
    label.Add<eng::TextMesh>([&](eng::TextMesh& text) {
        text.characterSize = radius * 1.1f;
        text.color = glm::vec4(0.1f, 0.12f, 0.2f, 1);
    });
    // Hidden until the vertex pops in: their components come to life only
    // then, so a vertex waiting to appear costs nothing per frame.
    sphere.SetActive(false);
    label.SetActive(false);
    vertex.Add<Mesh_VertexData>([&](Mesh_VertexData& v) {
        v._sphereObject = sphere;
        v._textObject = label;
        v._vertexMaterial = vertexMaterial;
        v._blinkingVertexMaterial = blinkMaterial;
        v._vertexRenderer = sphereRenderer;
        v._meshState = a.meshState;
        v._animationSettings = a.vertexTiming;
        v._playerScale = a.playerScale;
        v._sounds = a.sounds;
        v._popIn = popIn;
    });
    return vertex;
}

// The scene's one helper of every line: it resizes them all while the
// player scales the world (turning them to the camera is the GPU's).
Mesh_LineScaling& BuildLineScaling(eng::Scene& scene, const PuzzleAssets& a) {
    return scene.CreateObject("Line scaling").Add<Mesh_LineScaling>([&](auto& s) { s._input = a.input; });
}

// One object a line: at the start looking at the end, scaled (width, width,
// -length), with its touch volume along local z 0 to -1 and a renderer that
// draws the prism and both caps from that transform. Cloned for every line
// drawn.
eng::GameObject& BuildLineTemplate(eng::Scene& scene, const PuzzleAssets& a, Mesh_LineScaling& scaling) {
    auto lineMaterial = std::make_shared<eng::Material>("Line", "Lit");
    lineMaterial->SetColor(glm::vec4(0.98f, 0.98f, 1.0f, 1));
    eng::GameObject& line = scene.CreateTemplate("line");
    // Born at the line's width: a new line's touch volume must not span
    // the model before its first resize.
    const float startWidth =
        (a.lineWidth ? a.lineWidth->RuntimeValue : 0.006f) * (a.playerScale ? a.playerScale->RuntimeValue : 1.0f);
    line.SetLocalScale({startWidth, startWidth, 1});
    line.SetTag("Line");
    line.SetLayer(kPuzzleLayer);
    eng::ShapeDesc box;
    box.type = eng::ShapeType::Box;
    box.halfExtents = glm::vec3(0.5f);
    box.center = glm::vec3(0, 0, -0.5f);
    auto& lineCollider = line.Add<eng::Collider>(box, true);
    auto& meshLine = line.Add<Mesh_Line>();
    line.Add<Mesh_LineCollider>([&](auto& c) { c.Line = meshLine; });
    auto style = std::make_shared<eng::PrismLineStyle>();
    style->material = lineMaterial;
    style->prism = eng::MakePrismMesh();
    style->cap = eng::MakeQuadMesh();
    auto& prism = line.Add<Mesh_PrismRenderer>([&](Mesh_PrismRenderer& p) {
        p.style = style;
        p._prismCollider = lineCollider;
    });
    meshLine._updateFace = a.updateFace;
    meshLine._lineCollider = lineCollider;
    meshLine._lineWidth = a.lineWidth;
    meshLine._playerScale = a.playerScale;
    meshLine._meshState = a.meshState;
    meshLine._prismRenderer = prism;
    meshLine._lineScaling = scaling;
    return line;
}

// What a hand needs of the rest of the scene.
struct HandLinks {
    Core::Core_InputGetter& inputReader;
    Mesh_MeshInitializer& model;
    float vertexRadius;
};

Mesh_ControllerConnectionHandler& BuildConnectionHandler(eng::GameObject& hand, eng::XrNode node, const PuzzleAssets& a,
                                                         const HandLinks& links,
                                                         Sound::Sound_PlayControllerSounds& sounds) {
    return hand.Add<Mesh_ControllerConnectionHandler>([&](Mesh_ControllerConnectionHandler& h) {
        h._hand = node;
        h._inputHandler = links.inputReader;
        h._meshManager = links.model;
        h._controllerSounds = sounds;
        h._input = a.input;
        h._meshState = a.meshState;
        h._analytics = a.analytics;
    });
}

// A controller: its touch volume, its preview line and sounds, and the
// connection handler that turns its buttons into the player's actions.
struct Hand {
    eng::GameObject& anchor;
    Mesh_ControllerConnectionHandler& connection;
};

Hand BuildHand(eng::GameObject& origin, eng::XrNode node, const PuzzleAssets& a, const HandLinks& links) {
    const bool left = node == eng::XrNode::LeftHand;
    eng::GameObject& hand = origin.AddChild(left ? "LeftHand Controller" : "RightHand Controller");
    hand.SetLayer(kHandLayer);
    hand.SetLocalPosition(kHeadPosition + glm::vec3(left ? -0.2f : 0.2f, -0.35f, 0.3f));
    hand.Add<eng::TrackedPoseDriver>(node);
    hand.Add<eng::ControllerVisual>(node);
    eng::Collider::AddSphere(hand, links.vertexRadius * 0.5f);
    hand.Add<eng::LineRenderer>([](eng::LineRenderer& preview) { preview.color = glm::vec4(1, 1, 1, 0.8f); });
    hand.Add<Mesh_ResizeLineRenderer>([&](auto& r) {
        r._input = a.input;
        r._playerScale = a.playerScale;
        r._lineWidth = a.lineWidth;
    });
    auto& source = hand.Add<eng::AudioSource>([](eng::AudioSource& s) {
        s.playOnAwake = false;
        s.spatialBlend = 1.0f;
    });
    auto& sounds = hand.Add<Sound::Sound_PlayControllerSounds>([&](auto& s) {
        s._sounds = a.sounds;
        s._source = source;
    });
    return {hand, BuildConnectionHandler(hand, node, a, links, sounds)};
}

void BindEvents(eng::Scene& scene, const PuzzleAssets& a, const Model& m) {
    eng::GameObject& events = scene.CreateObject("Events");
    Listen(events, a.updateFace,
           {CallOn<&Mesh_FaceUpdator::OnFaceUpdate>(m.faces),
            CallOn<&Mesh_CompletionStageHandler::OnFaceUpdate>(m.stages)});
    Listen(events, a.completePuzzle, {CallOn<&Mesh_ShrinkLines::OnPuzzleComplete>(m.shrink)});
    Listen(events, a.resetPuzzle,
           {CallOn<&Mesh_ShrinkLines::OnPuzzleReset>(m.shrink),
            CallOn<&Mesh_MeshInitializer::OnResetPuzzle>(m.initializer),
            CallOn<&Mesh_LineReseter::OnPuzzleReset>(m.lineReseter),
            CallOn<&Mesh_VertexResizer::OnResetPuzzle>(m.resizer)});
}

// Progress is recorded before anything else answers the completion: the
// scene's flow reads the tutorial step and _hasCompletedNewMesh written here.
// Listeners answer newest first, so this one is registered last of all.
void BindSaveHandler(eng::Scene& scene, const PuzzleAssets& a) {
    // The menu builds the catalogue; a run that starts straight in a puzzle
    // builds it here, once, and later scenes keep it.
    if (a.allPacks && a.allPacks->AllSceneObjects.empty()) a.allPacks->Initialize(a.db);
    auto& saver = scene.CreateObject("Save handler").Add<Mesh_SaveHandler>([&](Mesh_SaveHandler& h) {
        h._sceneStartingSettings = a.starter;
        h._tutorialSettings = a.tutorial;
        h._hasCompletedNewMesh = a.hasCompletedNewMesh;
    });
    Listen(saver.Owner(), a.completePuzzle, {CallOn<&Mesh_SaveHandler::OnPuzzleComplete>(saver)});
}

} // namespace

void BuildMainScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view) {
    eng::World& world = scene.GetWorld();
    world.Physics().SetLayerCollision(kPuzzleLayer, kPuzzleLayer, false);
    world.Physics().SetLayerCollision(kHandLayer, kHandLayer, false);

    const PuzzleAssets a(assets);
    if (!a.meshState || !a.input) {
        eng::Log::Error("The puzzle scene needs the assets MeshState and Input");
        return;
    }
    const Look look = ChosenLook(a, view);

    auto& inputReader = AddInputReader(scene, a.input);
    BuildSky(scene, look);
    const PlayerRig rig = BuildPlayerRig(scene, view);
    const Model model = BuildModel(scene, a, look);
    model.initializer._vertexTemplate = BuildVertexTemplate(scene, a, look.vertexRadius, model.popIn);
    auto& lineScaling = BuildLineScaling(scene, a);
    a.meshState->LineTemplate = BuildLineTemplate(scene, a, lineScaling);
    const HandLinks links{inputReader, model.initializer, look.vertexRadius};
    const Hand left = BuildHand(rig.origin, eng::XrNode::LeftHand, a, links);
    const Hand right = BuildHand(rig.origin, eng::XrNode::RightHand, a, links);

    MainSceneParts parts{a, look, view, rig, model, inputReader};
    parts.rig.leftHand = &left.anchor;
    parts.rig.rightHand = &right.anchor;
    parts.leftConnection = &left.connection;
    parts.rightConnection = &right.connection;
    BuildLocomotion(scene, parts);
    BuildColours(scene, parts);
    BuildSceneManager(scene, parts);
    BuildPortal(scene, parts);
    BuildCelebration(scene, parts);
    BuildStageEffects(scene, parts);
    BuildSounds(scene, parts);
    BindEvents(scene, a, model);
    BindSaveHandler(scene, a);
    BuildHandPanel(scene, assets, {rig.head, left.anchor, right.anchor, inputReader});
    // While the headset's system has the input focus the puzzle is hidden
    // (once its vertices have all begun to pop in).
    scene.CreateObject("Focus awareness").Add<Vorn::Core::Core_FocusAwearness>([&](Vorn::Core::Core_FocusAwearness& f) {
        f._objectsToEnable = {&model.object};
        f._vertexTiming = a.vertexTiming;
    });
}

} // namespace scenes
