/*
 * Resets the rig and hands the model over to it, then runs the scale tween and a timer side by
 * side. The order of the parent changes decides what travels with the rig.
 */
#include "mesh_scene/Mesh_RescaleAndRepositionMesh.h"

#include "engine/scene/Tween.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"

namespace Vorn::MeshScene {

void Mesh_RescaleAndRepositionMesh::OnStartPortalSequence() {
    eng::GameObject* rig = _xrRig.get();
    eng::GameObject* mesh = _meshTransform.get();
    // Joined before the rig is reset, so the model is carried along; joined later it would stay
    // behind.
    if (mesh && rig) mesh->SetParent(rig, true);
    if (rig) {
        rig->SetLocalScale(glm::vec3(1));
        rig->SetPosition(glm::vec3(0));
        rig->SetRotation(glm::quat(1, 0, 0, 0));
    }
    if (_playerScale) _playerScale->RuntimeValue = 1;
    // Joined after the reset, so the marker keeps its place in the scene.
    if (_meshTarget && rig) _meshTarget->SetParent(rig, true);
    if (mesh) {
        const Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
        const float s = object ? object->GrabableModelScale : 1.0f;
        eng::TweenLocalScale(*mesh, glm::vec3(s), _rescaleTime).SetEase(eng::Ease::OutElastic);
    }
    StartRoutine(MakeGrabeableTimer());
}

eng::Routine Mesh_RescaleAndRepositionMesh::MakeGrabeableTimer() {
    // Half of the tween's time, 0.5 s by default, so the responses come before the spring has
    // settled.
    co_await eng::Seconds(_rescaleTime * 0.5);
    for (const auto& response : _onCompleteRescaling)
        if (response) response();
}

} // namespace Vorn::MeshScene
