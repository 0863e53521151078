// The puzzle scene's part: the sky and the model's colour as the puzzle progresses.
#include "scenes/MainSceneParts.h"

#include "blackboard/CallOn.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkyMaterial.h"
#include "engine/scene/Scene.h"
#include "mesh_scene/Mesh_MeshMaterialHandler.h"
#include "mesh_scene/Mesh_SkyColorHandler.h"

namespace scenes {

using Vorn::MeshScene::Mesh_MeshMaterialHandler;
using Vorn::MeshScene::Mesh_SkyColorHandler;

// The sky half and the model half are independent, and either can be skipped: parts.skyColor or
// parts.materialHandler then stays null, and later parts have to cope with that.
void BuildColours(eng::Scene& scene, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;

    eng::GameObject* skyObject = scene.FindRoot("Sky");
    const eng::SkyMaterial* sky = skyObject ? skyObject->Get<eng::SkyMaterial>() : nullptr;
    if (sky) {
        auto& handler = skyObject->Add<Mesh_SkyColorHandler>([&](Mesh_SkyColorHandler& h) {
            h._sceneStarter = a.starter;
            h._sceneSettings = a.sceneSettings;
            h._tutorialSettings = a.tutorial;
            h._meshState = a.meshState;
            h._skyMaterial = sky->material;
        });
        // Listen adds nothing for a null event, so a missing asset costs only this response.
        Listen(*skyObject, a.updateFace, {CallOn<&Mesh_SkyColorHandler::OnUpdateMesh>(handler)});
        parts.skyColor = &handler;
    }

    // The model's faces take a material of their own, of the "Face" shader:
    // its colour moves with the puzzle and a band of light sweeps it at the end.
    eng::GameObject& model = parts.model.object;
    eng::MeshRenderer* renderer = model.Get<eng::MeshRenderer>();
    // Leaving here also skips the five listeners below, so BuildStageEffects later passes on a
    // null material handler.
    if (!renderer) return;
    renderer->material = std::make_shared<eng::Material>("Model", "Face");
    // Fetched after the assignment above, so the colour and shine position land on the Face
    // material, not on the one the renderer had before.
    eng::Material& faces = renderer->MaterialInstance();
    faces.SetColor("_MainColor", parts.look.model);
    faces.SetFloat("_ShinePosition", Mesh_MeshMaterialHandler::kShineRest);
    auto& handler = model.Add<Mesh_MeshMaterialHandler>([&](Mesh_MeshMaterialHandler& h) {
        h._SceneStarter = a.starter;
        h._tutorialSettings = a.tutorial;
        h._scebeSettings = a.sceneSettings;
    });
    Listen(model, a.firstQuarterCompletion, {CallOn<&Mesh_MeshMaterialHandler::OnFirstQuarter>(handler)});
    Listen(model, a.midPointCompletion, {CallOn<&Mesh_MeshMaterialHandler::OnHalfCompletion>(handler)});
    Listen(model, a.thirdQuarterCompletion, {CallOn<&Mesh_MeshMaterialHandler::OnThirdQuarter>(handler)});
    // Newest first, the listeners that BuildSceneManager and BuildCelebration register later for
    // this event answer before this one: the particles, then the scene manager, then the model's
    // colour.
    Listen(model, a.completePuzzle, {CallOn<&Mesh_MeshMaterialHandler::OnPuzzleCompletion>(handler)});
    Listen(model, a.resetPuzzle, {CallOn<&Mesh_MeshMaterialHandler::OnResetPuzzle>(handler)});
    parts.materialHandler = &handler;
}

} // namespace scenes
