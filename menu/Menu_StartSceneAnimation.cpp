/*
 * Animates a slot's model on behalf of the slot. InitializeRotation must run first, as it creates
 * the spinner the other methods steer; until then they change no speed. Speeds are written
 * straight to the spinner, which does the turning itself.
 */
#include "menu/Menu_StartSceneAnimation.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/Menu_RotateTransform.h"
#include "menu/SO_SceneStarter.h"

namespace Vorn::Menu {

void Menu_StartSceneAnimation::InitializeRotation(eng::GameObject& model) {
    auto& spinner = model.Add<Menu_RotateTransform>();
    spinner._rotationSpeed = spinner._normalRotationSpeed;
    rotator = spinner;
}

void Menu_StartSceneAnimation::Select() {
    // The spinner reference is tested as well as the state, since a slot may have no model to
    // spin.
    if (LocalSlotState == SlotState::Locked || !rotator) return;
    rotator->_rotationSpeed = _selectionRotationSpeed;
}

void Menu_StartSceneAnimation::Deselect() {
    if (LocalSlotState == SlotState::Locked || !rotator) return;
    rotator->_rotationSpeed = rotator->_normalRotationSpeed;
}

void Menu_StartSceneAnimation::Interact(eng::GameObject* model) {
    if (LocalSlotState == SlotState::Locked) return;
    const float startingTime = _sceneStarter ? _sceneStarter->MenuSceneStartingTime : 3.0f;
    // With a starting time of 3 s the model is gone after 1.5 s, half-way through the wait for the
    // scene.
    if (model) eng::TweenLocalScale(*model, glm::vec3(0), startingTime * 0.5f).SetEase(eng::Ease::InOutExpo);
    if (rotator) rotator->_rotationSpeed = _selectionRotationSpeed;
}

void Menu_StartSceneAnimation::ObjectCompletionFeedback() {
    if (!_completionParticleTemplate) return;
    eng::GameObject& effect = GetWorld().Clone(*_completionParticleTemplate, &Owner());
    effect.SetPosition(Owner().Position());
    effect.SetActive(true);
}

} // namespace Vorn::Menu
