/*
 * Compares the trigger and grip with their last seen states every frame and acts only on a change:
 * the trigger swaps the controller's material, the grip rescales its model. OnCreate must run
 * first, as it works out both scales.
 */
#include "mesh_scene/Mesh_ControllerVisualHandler.h"

#include "core/SO_Input.h"
#include "engine/scene/Tween.h"

namespace Vorn::MeshScene {

void Mesh_ControllerVisualHandler::OnCreate() {
    if (eng::GameObject* model = _controllerModel.get()) _startScale = model->LocalScale();
    // Without settings the factor is 1, so a grip leaves the size as it is.
    _grabScale = _startScale * (_highliiterSettings ? _highliiterSettings->GrabScale : 1.0f);
}

void Mesh_ControllerVisualHandler::OnUpdate() {
    TriggerAnimation();
    GrabAnimation();
}

void Mesh_ControllerVisualHandler::TriggerAnimation() {
    const bool trigger = _input && _input->GetTrigger(_hand);
    if (trigger == _trigger) return;
    _trigger = trigger;
    SetControllerHighlighting(trigger);
}

void Mesh_ControllerVisualHandler::SetControllerHighlighting(bool state) {
    eng::ControllerVisual* renderer = _controllerRenderer.get();
    if (!renderer || !_highliiterSettings) return;
    renderer->material = state ? _highliiterSettings->OnMaterial : _highliiterSettings->OffMaterial;
}

void Mesh_ControllerVisualHandler::GrabAnimation() {
    const bool grab = _input && _input->GetHand(_hand);
    if (grab == _grab) return;
    _grab = grab;
    eng::GameObject* model = _controllerModel.get();
    if (!model) return;
    const float time = _highliiterSettings ? _highliiterSettings->GrabAnimationSpeed : 0.05f;
    // A scale tween still running would go on writing the same scale as the new one.
    eng::CancelTweens(*model);
    if (grab)
        eng::TweenLocalScale(*model, _grabScale, time).SetEase(eng::Ease::OutQuad);
    else
        eng::TweenLocalScale(*model, _startScale, time).SetEase(eng::Ease::OutElastic);
}

} // namespace Vorn::MeshScene
