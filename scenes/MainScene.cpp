#include "scenes/MainScene.h"

#include "analytics/SO_AllData.h"
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "core/Core_InputGetter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Collider.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_CompletionStageHandler.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_FaceUpdator.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/Mesh_VertexPopIn.h"
#include "mesh_scene/Mesh_VertexResizer.h"
#include "mesh_scene/Mesh_VertexSpacing.h"
#include "mesh_scene/SO_MeshState.h"
#include "mesh_scene/SO_VertexAnimationSettings.h"
#include "sound/SO_UiSounds.h"
#include "sound/Sound_PlayControllerSounds.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace scenes {
namespace {

using namespace Vorn;

// Where the model floats in front of a player standing at the origin.
constexpr glm::vec3 kModelPosition{0.0f, 1.25f, 0.55f};
constexpr glm::vec3 kHeadPosition{0.0f, 1.5f, 0.0f};

template <class T>
T* Asset(eng::AssetDatabase& assets, const char* name) {
    return assets.Find<T>(name);
}

// The mesh the puzzle will be built from, as the set-up will pick it.
eng::MeshPtr ChosenMesh(const Menu::SO_SceneStarter* starter, const Menu::SO_TutorialSettings* tutorial) {
    if (!starter) return nullptr;
    if (starter->IsTutorial) {
        if (!tutorial || tutorial->TutorialMeshes.empty()) return nullptr;
        return tutorial->TutorialMeshes.front();
    }
    return starter->SceneObject ? starter->SceneObject->MeshObject : nullptr;
}

glm::vec4 Brighter(glm::vec4 c, float f) { return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1), f), c.a); }

} // namespace

void BuildMainScene(eng::Scene& scene, eng::AssetDatabase& assets) {
    eng::World& world = scene.GetWorld();
    world.Physics().SetLayerCollision(kPuzzleLayer, kPuzzleLayer, false);
    world.Physics().SetLayerCollision(kHandLayer, kHandLayer, false);

    auto* input = Asset<Core::SO_Input>(assets, "Input");
    auto* meshState = Asset<MeshScene::SO_MeshState>(assets, "MeshState");
    auto* vertexTiming = Asset<MeshScene::SO_VertexAnimationSettings>(assets, "VertexAnimationSettings");
    auto* starter = Asset<Menu::SO_SceneStarter>(assets, "SceneStarter");
    auto* tutorial = Asset<Menu::SO_TutorialSettings>(assets, "TutorialSettings");
    auto* playerScale = Asset<FloatVariable>(assets, "playerScale");
    auto* lineWidth = Asset<FloatVariable>(assets, "lineWidth");
    auto* updateFace = Asset<GameEvent>(assets, "updateFace");
    auto* completePuzzle = Asset<GameEvent>(assets, "completePuzzle");
    auto* resetPuzzle = Asset<GameEvent>(assets, "resetPuzzle");
    auto* analytics = Asset<Analytics::SO_AllData>(assets, "AllData");
    auto* sounds = Asset<Sound::SO_UiSounds>(assets, "UiSounds");
    if (!meshState || !input) {
        eng::Log::Error("The puzzle scene needs the assets MeshState and Input");
        return;
    }

    const eng::MeshPtr chosen = ChosenMesh(starter, tutorial);
    const float radius = chosen ? MeshScene::VertexTouchRadius(*chosen) : 0.018f;
    const bool tutorialRun = starter && starter->IsTutorial;
    const Menu::SO_SceneObject* object = starter ? starter->SceneObject : nullptr;
    const glm::vec4 skyColor = tutorialRun && tutorial ? tutorial->SkyColor
                               : object                ? object->SkyColor
                                                       : glm::vec4(0.55f, 0.7f, 0.9f, 1);
    const glm::vec4 groundColor = tutorialRun && tutorial ? tutorial->GroundColor
                                  : object                ? object->GroundColor
                                                          : glm::vec4(0.3f, 0.3f, 0.35f, 1);
    const glm::vec4 modelColor = tutorialRun && tutorial ? tutorial->TutorialMeshColor
                                 : object                ? object->MeshStartColor
                                                         : glm::vec4(0.8f, 0.8f, 0.8f, 1);

    // Input
    auto& inputGetter = scene.CreateObject("Input").Add<Core::Core_InputGetter>();
    inputGetter._input = input;

    // Sky
    auto sky = std::make_shared<eng::Material>("Sky", "Sky");
    sky->SetColor("_ColorT", Brighter(skyColor, 0.0f));
    sky->SetColor("_ColorM", Brighter(skyColor, 0.35f));
    sky->SetColor("_ColorB", groundColor);
    scene.CreateObject("Sky").Add<eng::SkyMaterial>(sky);

    // Player rig: tracking space at the origin.
    eng::GameObject& rig = scene.CreateObject("XR Origin");
    eng::GameObject& head = rig.AddChild("Main Camera");
    head.SetLocalPosition(kHeadPosition);
    head.Add<eng::TrackedPoseDriver>(eng::XrNode::Head);
    head.Add<eng::Camera>();

    // Model
    eng::GameObject& model = scene.CreateObject("Model");
    model.SetTag("Object");
    model.SetLocalPosition(kModelPosition);
    auto faces = std::make_shared<eng::Mesh>();
    faces->name = "faces";
    model.Add<eng::MeshFilter>(faces);
    auto modelMaterial = std::make_shared<eng::Material>("Model", "Lit");
    modelMaterial->SetColor(modelColor);
    model.Add<eng::MeshRenderer>(modelMaterial);
    auto& initializer = model.Add<MeshScene::Mesh_MeshInitializer>();
    auto& faceUpdator = model.Add<MeshScene::Mesh_FaceUpdator>();
    auto& shrink = model.Add<MeshScene::Mesh_ShrinkLines>();
    auto& lineReseter = model.Add<MeshScene::Mesh_LineReseter>();
    auto& resizer = model.Add<MeshScene::Mesh_VertexResizer>();
    auto& stages = model.Add<MeshScene::Mesh_CompletionStageHandler>();
    auto& popIn = model.Add<MeshScene::Mesh_VertexPopIn>();
    initializer._sceneStarter = starter;
    initializer._tutorialSettings = tutorial;
    initializer._meshState = meshState;
    faceUpdator._meshState = meshState;
    shrink._meshState = meshState;
    lineReseter._meshState = meshState;
    resizer._meshState = meshState;
    resizer._playerScale = playerScale;
    resizer._input = input;
    stages._meshState = meshState;
    stages._sceneStarter = starter;
    stages._completePuzzleEvent = completePuzzle;

    // Vertex template
    auto sphereMesh = eng::MakeSphereMesh(0.5f, 1);
    auto vertexMaterial = std::make_shared<eng::Material>("Vertex", "Lit");
    vertexMaterial->SetColor(glm::vec4(0.95f, 0.95f, 0.97f, 1));
    auto blinkMaterial = std::make_shared<eng::Material>("Vertex blink", "Lit");
    blinkMaterial->SetColor(glm::vec4(1.0f, 0.85f, 0.2f, 1));
    eng::GameObject& vertexTemplate = scene.CreateTemplate("vertex");
    vertexTemplate.SetTag("Vertex");
    vertexTemplate.SetLayer(kPuzzleLayer);
    eng::Collider::AddSphere(vertexTemplate, radius);
    eng::GameObject& sphere = vertexTemplate.AddChild("sphere");
    sphere.SetLocalScale(glm::vec3(radius * 2));
    sphere.Add<eng::MeshFilter>(sphereMesh);
    auto& sphereRenderer = sphere.Add<eng::MeshRenderer>(vertexMaterial);
    eng::GameObject& label = vertexTemplate.AddChild("label");
    label.SetLocalPosition({0, 0, -radius * 1.05f});
    auto& text = label.Add<eng::TextMesh>();
    text.characterSize = radius * 1.1f;
    text.color = glm::vec4(0.1f, 0.12f, 0.2f, 1);
    // Hidden until the vertex pops in: their components come to life only
    // then, so a vertex waiting to appear costs nothing per frame.
    sphere.SetActive(false);
    label.SetActive(false);
    auto& vertex = vertexTemplate.Add<MeshScene::Mesh_VertexData>();
    vertex._sphereObject = sphere;
    vertex._textObject = label;
    vertex._vertexMaterial = vertexMaterial;
    vertex._blinkingVertexMaterial = blinkMaterial;
    vertex._vertexRenderer = sphereRenderer;
    vertex._meshState = meshState;
    vertex._animationSettings = vertexTiming;
    vertex._playerScale = playerScale;
    vertex._sounds = sounds;
    vertex._popIn = popIn;
    initializer._vertexTemplate = vertexTemplate;

    // Line template: a pivot at the start looking at the end, scaled
    // (width, width, -length); the prism below it spans local z 0 to -1.
    auto lineMaterial = std::make_shared<eng::Material>("Line", "Lit");
    lineMaterial->SetColor(glm::vec4(0.98f, 0.98f, 1.0f, 1));
    eng::GameObject& lineTemplate = scene.CreateTemplate("line");
    auto& line = lineTemplate.Add<MeshScene::Mesh_Line>();
    auto& prism = lineTemplate.Add<MeshScene::Mesh_PrismRenderer>();
    eng::GameObject& pivot = lineTemplate.AddChild("pivot");
    // Born at the line's width: a new line's touch volume must not span
    // the model before its first resize.
    const float startWidth =
        (lineWidth ? lineWidth->RuntimeValue : 0.006f) * (playerScale ? playerScale->RuntimeValue : 1.0f);
    pivot.SetLocalScale({startWidth, startWidth, 1});
    pivot.SetTag("Line");
    pivot.SetLayer(kPuzzleLayer);
    eng::ShapeDesc box;
    box.type = eng::ShapeType::Box;
    box.halfExtents = glm::vec3(0.5f);
    box.center = glm::vec3(0, 0, -0.5f);
    auto& lineCollider = pivot.Add<eng::Collider>(box, true);
    pivot.Add<MeshScene::Mesh_LineCollider>().Line = line;
    eng::GameObject& prismChild = pivot.AddChild("prism");
    eng::GameObject& prismMesh = prismChild.AddChild("prism mesh");
    prismMesh.SetLocalScale({1, 1, -1});
    prismMesh.Add<eng::MeshFilter>(eng::MakePrismMesh());
    prismMesh.Add<eng::MeshRenderer>(lineMaterial);
    auto quad = eng::MakeQuadMesh();
    auto cap = [&](const char* name) -> eng::GameObject& {
        eng::GameObject& c = lineTemplate.AddChild(name);
        c.Add<eng::MeshFilter>(quad);
        c.Add<eng::MeshRenderer>(lineMaterial);
        return c;
    };
    prism._prismObject = pivot;
    prism._prismChildObject = prismChild;
    prism._startQuadObject = cap("start cap");
    prism._endQuadObject = cap("end cap");
    prism._prismCollider = lineCollider;
    prism._camera = head;
    line._updateFace = updateFace;
    line._lineCollider = lineCollider;
    line._lineWidth = lineWidth;
    line._playerScale = playerScale;
    line._meshState = meshState;
    line._input = input;
    line._prismRenderer = prism;
    meshState->LineTemplate = lineTemplate;

    // Hands
    for (eng::XrNode node : {eng::XrNode::LeftHand, eng::XrNode::RightHand}) {
        eng::GameObject& hand =
            rig.AddChild(node == eng::XrNode::LeftHand ? "LeftHand Controller" : "RightHand Controller");
        hand.SetLayer(kHandLayer);
        hand.SetLocalPosition(kHeadPosition + glm::vec3(node == eng::XrNode::LeftHand ? -0.2f : 0.2f, -0.35f, 0.3f));
        hand.Add<eng::TrackedPoseDriver>(node);
        hand.Add<eng::ControllerVisual>(node);
        eng::Collider::AddSphere(hand, radius * 0.5f);
        auto& preview = hand.Add<eng::LineRenderer>();
        preview.color = glm::vec4(1, 1, 1, 0.8f);
        auto& resize = hand.Add<MeshScene::Mesh_ResizeLineRenderer>();
        resize._input = input;
        resize._playerScale = playerScale;
        resize._lineWidth = lineWidth;
        auto& handSource = hand.Add<eng::AudioSource>();
        handSource.playOnAwake = false;
        handSource.spatialBlend = 1.0f;
        auto& controllerSounds = hand.Add<Sound::Sound_PlayControllerSounds>();
        controllerSounds._sounds = sounds;
        controllerSounds._source = handSource;
        auto& handler = hand.Add<MeshScene::Mesh_ControllerConnectionHandler>();
        handler._hand = node;
        handler._inputHandler = inputGetter;
        handler._meshManager = initializer;
        handler._controllerSounds = controllerSounds;
        handler._input = input;
        handler._meshState = meshState;
        handler._analytics = analytics;
    }

    // Event wiring
    eng::GameObject& events = scene.CreateObject("Events");
    eng::Ref<MeshScene::Mesh_FaceUpdator> faceRef(faceUpdator);
    eng::Ref<MeshScene::Mesh_CompletionStageHandler> stageRef(stages);
    eng::Ref<MeshScene::Mesh_ShrinkLines> shrinkRef(shrink);
    eng::Ref<MeshScene::Mesh_MeshInitializer> initRef(initializer);
    eng::Ref<MeshScene::Mesh_LineReseter> reseterRef(lineReseter);
    eng::Ref<MeshScene::Mesh_VertexResizer> resizerRef(resizer);
    auto listen = [&](GameEvent* event, std::vector<std::function<void()>> response) {
        if (!event) return;
        auto& l = events.Add<GameEventListener>();
        l.Event = event;
        l.Response = std::move(response);
    };
    listen(updateFace, {[faceRef] {
                            if (faceRef) faceRef->OnFaceUpdate();
                        },
                        [stageRef] {
                            if (stageRef) stageRef->OnFaceUpdate();
                        }});
    listen(completePuzzle, {[shrinkRef] {
               if (shrinkRef) shrinkRef->OnPuzzleComplete();
           }});
    listen(resetPuzzle, {[shrinkRef] {
                             if (shrinkRef) shrinkRef->OnPuzzleReset();
                         },
                         [initRef] {
                             if (initRef) initRef->OnResetPuzzle();
                         },
                         [reseterRef] {
                             if (reseterRef) reseterRef->OnPuzzleReset();
                         },
                         [resizerRef] {
                             if (resizerRef) resizerRef->OnResetPuzzle();
                         }});
}

} // namespace scenes
