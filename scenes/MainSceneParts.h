#pragma once
// The pieces of "Main", the puzzle scene, shared by the files that build it.
// MainScene.cpp builds the puzzle itself (rig, model, vertex and line
// templates, hands); each MainScene_*.cpp adds one part of what the scene
// does around it, in the order BuildMainScene calls them. A part finds what
// the parts before it built in MainSceneParts (null until built) and leaves
// there what later parts need.
//
// Game events answer their listeners newest first: a part that must answer
// an event before another part registers its listener after it. The save
// handler is registered last of all, so it answers the completion first.
#include "blackboard/GameEvent.h"
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "engine/scene/GameObject.h"
#include "engine/xr/DesktopXrBackend.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <vector>

namespace eng {
class AssetDatabase;
class Scene;
} // namespace eng

namespace Vorn::Core {
class Core_InputGetter;
}
namespace Vorn::Locomotion {
class Locomotion_GrabGlider;
class Locomotion_GrabZoomAndRotateGlider;
} // namespace Vorn::Locomotion
namespace Vorn::MeshScene {
class Mesh_CompletionStageHandler;
class Mesh_ControllerConnectionHandler;
class Mesh_ControllerGrabber;
class Mesh_FaceUpdator;
class Mesh_LineReseter;
class Mesh_MeshInitializer;
class Mesh_MeshMaterialHandler;
class Mesh_SceneManager;
class Mesh_ShrinkLines;
class Mesh_SkyColorHandler;
class Mesh_VertexPopIn;
class Mesh_VertexResizer;
} // namespace Vorn::MeshScene

namespace scenes {

// The player stands at the origin, eyes at the desk player's height; the
// headset moves the head to the player's own once it is tracked.
inline constexpr glm::vec3 kHeadPosition{0.0f, eng::kDesktopEyeHeight, 0.0f};

// The authored assets the puzzle scene reads, each looked up once.
struct PuzzleAssets {
    explicit PuzzleAssets(const eng::AssetDatabase& assets) : db(assets) {}
    const eng::AssetDatabase& db;
    Vorn::Core::SO_Input* input = Find(db, asset::Input);
    Vorn::MeshScene::SO_MeshState* meshState = Find(db, asset::MeshState);
    Vorn::MeshScene::SO_VertexAnimationSettings* vertexTiming = Find(db, asset::VertexAnimationSettings);
    Vorn::Menu::SO_SceneStarter* starter = Find(db, asset::SceneStarter);
    Vorn::Menu::SO_TutorialSettings* tutorial = Find(db, asset::TutorialSettings);
    Vorn::Menu::SO_ObjectSceneSettings* sceneSettings = Find(db, asset::ObjectSceneSettings);
    FloatVariable* playerScale = Find(db, asset::PlayerScale);
    FloatVariable* lineWidth = Find(db, asset::LineWidth);
    GameEvent* updateFace = Find(db, asset::UpdateFace);
    GameEvent* completePuzzle = Find(db, asset::CompletePuzzle);
    GameEvent* resetPuzzle = Find(db, asset::ResetPuzzle);
    GameEvent* firstQuarterCompletion = Find(db, asset::FirstQuarterCompletion);
    GameEvent* midPointCompletion = Find(db, asset::MidPointCompletion);
    GameEvent* thirdQuarterCompletion = Find(db, asset::ThirdQuarterCompletion);
    GameEvent* startPortalSequence = Find(db, asset::StartPortalSequence);
    GameEvent* endSequence = Find(db, asset::EndSequence);
    GameEvent* startClosingPortal = Find(db, asset::StartClosingPortal);
    GameEvent* returnToMainMenu = Find(db, asset::ReturnToMainMenu);
    Vorn::Analytics::SO_AllData* analytics = Find(db, asset::AllData);
    Vorn::Sound::SO_UiSounds* sounds = Find(db, asset::UiSounds);
    BoolVariable* hasCompletedNewMesh = Find(db, asset::HasCompletedNewMesh);
    BoolVariable* meshIsBeingGrabbed = Find(db, asset::MeshIsBeingGrabbed);
    BoolVariable* canSeeHelp = Find(db, asset::CanSeeHelp);
    FloatVariable* hintLerpedTimer = Find(db, asset::HintLerpedTimer);
    FloatVariable* portalSequenceStartDelay = Find(db, asset::PortalSequenceStartDelay);
    FloatVariable* timeToShowHelp = Find(db, asset::TimeToShowHelp);
    Vorn::Menu::SO_AllPacksAvailable* allPacks = Find(db, asset::AllPacksAvailable);
};

// What the chosen object (or the tutorial) looks like, and the size of the
// vertices' touch volumes on its mesh.
struct Look {
    glm::vec4 sky{0.55f, 0.7f, 0.9f, 1};
    glm::vec4 ground{0.3f, 0.3f, 0.35f, 1};
    glm::vec4 model{0.8f, 0.8f, 0.8f, 1};
    float vertexRadius = 0.018f;
    glm::vec3 modelPosition{0, kHeadPosition.y, 1}; // the model object's, framed for the view
};

// Tracking space at the origin with the head and both hand anchors.
struct PlayerRig {
    eng::GameObject& origin;
    eng::GameObject& head;
    eng::GameObject* leftHand = nullptr;
    eng::GameObject* rightHand = nullptr;
};

// The model object and the puzzle components on it.
struct Model {
    eng::GameObject& object;
    Vorn::MeshScene::Mesh_MeshInitializer& initializer;
    Vorn::MeshScene::Mesh_FaceUpdator& faces;
    Vorn::MeshScene::Mesh_ShrinkLines& shrink;
    Vorn::MeshScene::Mesh_LineReseter& lineReseter;
    Vorn::MeshScene::Mesh_VertexResizer& resizer;
    Vorn::MeshScene::Mesh_CompletionStageHandler& stages;
    Vorn::MeshScene::Mesh_VertexPopIn& popIn;
};

// What the parts built so far, for the parts built after them.
struct MainSceneParts {
    const PuzzleAssets& assets;
    const Look& look;
    const PlayerView& view;
    PlayerRig rig;
    Model model;
    Vorn::Core::Core_InputGetter& inputReader;
    Vorn::MeshScene::Mesh_ControllerConnectionHandler* leftConnection = nullptr;
    Vorn::MeshScene::Mesh_ControllerConnectionHandler* rightConnection = nullptr;
    // Locomotion.
    Vorn::Locomotion::Locomotion_GrabGlider* grabGlider = nullptr;
    Vorn::Locomotion::Locomotion_GrabZoomAndRotateGlider* grabAndZoom = nullptr;
    Vorn::MeshScene::Mesh_ControllerGrabber* leftGrabber = nullptr;
    Vorn::MeshScene::Mesh_ControllerGrabber* rightGrabber = nullptr;
    // Colours.
    Vorn::MeshScene::Mesh_SkyColorHandler* skyColor = nullptr;
    Vorn::MeshScene::Mesh_MeshMaterialHandler* materialHandler = nullptr;
    // Flow.
    Vorn::MeshScene::Mesh_SceneManager* sceneManager = nullptr;
};

// One listener on `owner` for `event`; its responses answer in order.
inline void Listen(eng::GameObject& owner, GameEvent* event, std::vector<std::function<void()>> responses) {
    if (!event) return;
    owner.Add<GameEventListener>([&](GameEventListener& l) {
        l.Event = event;
        l.Response = std::move(responses);
    });
}

// The parts, in the order BuildMainScene calls them.
void BuildLocomotion(eng::Scene& scene, MainSceneParts& parts);   // MainScene_Locomotion.cpp
void BuildColours(eng::Scene& scene, MainSceneParts& parts);      // MainScene_Colours.cpp
void BuildSceneManager(eng::Scene& scene, MainSceneParts& parts); // MainScene_Flow.cpp
void BuildPortal(eng::Scene& scene, MainSceneParts& parts);       // MainScene_Portal.cpp
void BuildCelebration(eng::Scene& scene, MainSceneParts& parts);  // MainScene_Celebration.cpp
void BuildStageEffects(eng::Scene& scene, MainSceneParts& parts); // MainScene_Flow.cpp
void BuildSounds(eng::Scene& scene, MainSceneParts& parts);       // MainScene_Sounds.cpp

} // namespace scenes
