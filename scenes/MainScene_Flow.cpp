// The puzzle scene's flow: what follows a completion, and the stage effects.
#include "scenes/MainSceneParts.h"

#include "blackboard/CallOn.h"
#include "core/Core_InputGetter.h"
#include "engine/scene/Scene.h"
#include "mesh_scene/Mesh_CompletionStageHandler.h"
#include "mesh_scene/Mesh_CompletionStageVertexShineEffect.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_FaceUpdator.h"
#include "mesh_scene/Mesh_HelpEnabler.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_SceneManager.h"
#include "mesh_scene/Mesh_StageCompletionHaptics.h"
#include "mesh_scene/Mesh_StopMeshManipulation.h"
#include "mesh_scene/Mesh_VertexResizer.h"
#if __has_include("locomotion/Locomotion_GrabGlider.h")
#include "locomotion/Locomotion_GrabGlider.h"
#include "locomotion/Locomotion_GrabZoomAndRotateGlider.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
// Finding the glider header stands for all three includes, so the other two must exist wherever it
// does. The macro gates the glider and grabber assignments in BuildStageEffects.
#define PELMORA_HAVE_LOCOMOTION 1
#endif
#if __has_include("mesh_scene/Mesh_MeshMaterialHandler.h")
#include "mesh_scene/Mesh_MeshMaterialHandler.h"
#define PELMORA_HAVE_MATERIAL_HANDLER 1
#endif

namespace scenes {

using namespace Vorn::MeshScene;

// Registered before the save handler, so it answers the completion after it.
void BuildSceneManager(eng::Scene& scene, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;
    auto& manager = scene.CreateObject("Scene manager").Add<Mesh_SceneManager>([&](Mesh_SceneManager& m) {
        m._sceneSettings = a.sceneSettings;
        m._sceneStarter = a.starter;
        m._tutorialSettings = a.tutorial;
        m._allPacks = a.allPacks;
        m._portalSequenceStartDelay = a.portalSequenceStartDelay;
        m._hasCompletedNewMesh = a.hasCompletedNewMesh;
        // These are the same event assets other parts listen to: startPortalSequence drives the
        // components of BuildPortal, while endSequence starts Mesh_EndSequence and enables the
        // grabbers.
        m._resetPuzzle = a.resetPuzzle;
        m._startPortalSequence = a.startPortalSequence;
        m._endSequence = a.endSequence;
    });
    Listen(manager.Owner(), a.completePuzzle, {CallOn<&Mesh_SceneManager::OnPuzzleCompletion>(manager)});
    Listen(manager.Owner(), a.returnToMainMenu, {CallOn<&Mesh_SceneManager::OnReturnToMainMenu>(manager)});
    // BuildCelebration copies this pointer into the end sequence, so it must be set before that
    // part is built.
    parts.sceneManager = &manager;
}

// Runs after the locomotion, colour and portal parts, because it reads the pointers the first two
// leave in parts and relies on registering after the third.
void BuildStageEffects(eng::Scene& scene, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;
    Mesh_CompletionStageHandler& stages = parts.model.stages;
    // The stage handler came with the model, so it is only completed here. It gets the same three
    // events that the colour handler and the haptics below listen for.
    stages._firstQuarterCompletion = a.firstQuarterCompletion;
    stages._midPointCompletion = a.midPointCompletion;
    stages._thirdQuarterCompletion = a.thirdQuarterCompletion;

    eng::GameObject& effects = scene.CreateObject("Stage effects");
    auto& shine = effects.Add<Mesh_CompletionStageVertexShineEffect>(
        [&](Mesh_CompletionStageVertexShineEffect& s) { s._meshState = a.meshState; });
    Listen(effects, a.midPointCompletion,
           {CallOn<&Mesh_CompletionStageVertexShineEffect::OnHalfPointCompletion>(shine)});

    auto& haptics = effects.Add<Mesh_StageCompletionHaptics>(
        [&](Mesh_StageCompletionHaptics& h) { h._inputGetter = parts.inputReader; });
    // Three listeners share one method, and a response takes no arguments, so the haptics are not
    // told which quarter was reached.
    for (GameEvent* stage : {a.firstQuarterCompletion, a.midPointCompletion, a.thirdQuarterCompletion})
        Listen(effects, stage, {CallOn<&Mesh_StageCompletionHaptics::OnStageCompletionHaptics>(haptics)});

    auto& help = effects.Add<Mesh_HelpEnabler>([&](Mesh_HelpEnabler& h) {
        h._canSeeHelp = a.canSeeHelp;
        h._timeToShowHelp = a.timeToShowHelp;
        h._hintLerpedTimer = a.hintLerpedTimer;
    });
    // The sky handler listens to this event too but was registered earlier, so the help answers a
    // face update before the sky does.
    Listen(effects, a.updateFace, {CallOn<&Mesh_HelpEnabler::OnFaceUpdate>(help)});

    auto& stop = effects.Add<Mesh_StopMeshManipulation>([&](Mesh_StopMeshManipulation& s) {
        s._meshInitializer = parts.model.initializer;
        s._faceUpdator = parts.model.faces;
        // The pointers are read once, at build time. A connection, glider or grabber set in parts
        // after this point would not reach the component, and one for an absent hand is null.
        s._leftController = parts.leftConnection;
        s._rightController = parts.rightConnection;
        s._vertexResizer = parts.model.resizer;
#ifdef PELMORA_HAVE_MATERIAL_HANDLER
        s._materialHandler = parts.materialHandler;
#endif
#ifdef PELMORA_HAVE_LOCOMOTION
        s._grabGlider = parts.grabGlider;
        s._grabAndZoom = parts.grabAndZoom;
        s._leftGrabber = parts.leftGrabber;
        s._rightGrabber = parts.rightGrabber;
#endif
    });
    // Registered after BuildPortal's six listeners for this event, so it answers before them:
    // manipulation is stopped first, then the model joins the rig and is rescaled. Built earlier
    // than the portal, it would answer only after the model had been reparented and its flight
    // started.
    Listen(effects, a.startPortalSequence, {CallOn<&Mesh_StopMeshManipulation::OnStartPortalSequence>(stop)});
}

} // namespace scenes
