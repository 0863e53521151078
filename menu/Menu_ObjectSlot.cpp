/*
 * Drives one slot's sphere and model through its states and the pointer's actions. Initialize
 * fixes the state, builds the look and hands the state on to the sound and animation companions;
 * Select, Deselect and Interact then branch on it. The sphere's scale is changed here by tweens,
 * while the model's spin and shrink are left to the animation companion. Pressing a slot that is
 * not Locked, with settings present, publishes its object and asks the scene loader for a delayed
 * start.
 */
#include "menu/Menu_ObjectSlot.h"

#include "blackboard/GameEvent.h"
#include "core/SO_Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/Menu_ObjectSceneStarter.h"
#include "menu/Menu_StartSceneAnimation.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_SlotSettings.h"
#include "sound/Sound_MenuSelectionSoundAndHaptics.h"

namespace Vorn::Menu {
namespace {
constexpr float kIncognitoScale = 0.31f;
} // namespace

void Menu_ObjectSlot::OnCreate() {
    _soundAndHaptics = Owner().Get<Vorn::Sound::Sound_MenuSelectionSoundAndHaptics>();
    _animation = Owner().Get<Menu_StartSceneAnimation>();
    if (!_sceneLoader) _sceneLoader = GetWorld().FindObjectOfType<Menu_ObjectSceneStarter>();
}

// The size the sphere returns to, and the base Select adds its swell to. Without settings it is 1,
// so the tweens still have a target.
float Menu_ObjectSlot::RestingScale() const {
    if (!_slotSettings) return 1;
    return _slotState == SlotState::Locked ? _slotSettings->LockedSphereScale : _slotSettings->UnlockedSphereScale;
}

// Does not end a tween already running, so callers cancel first; otherwise two tweens could write
// the same scale.
void Menu_ObjectSlot::TweenScale(float to, float duration) {
    eng::TweenLocalScale(Owner(), glm::vec3(to), duration).SetEase(eng::Ease::OutBounce);
}

void Menu_ObjectSlot::Initialize(SlotState slotState) {
    _slotState = slotState;
    // The companions get the state before the look is built, as the animation tests its own copy
    // for Locked.
    if (_soundAndHaptics) _soundAndHaptics->LocalSlotState = slotState;
    if (_animation) _animation->LocalSlotState = slotState;
    auto* sphere = Owner().Get<eng::MeshRenderer>();
    eng::World& world = GetWorld();
    switch (slotState) {
    case SlotState::Locked:
        if (_menuObjectModel) eng::Destroy(*_menuObjectModel);
        _menuObjectModel.Reset();
        if (sphere && _slotSettings && _slotSettings->LockedSphereMaterial)
            sphere->material = _slotSettings->LockedSphereMaterial;
        if (_slotSettings) Owner().SetLocalScale(glm::vec3(_slotSettings->LockedSphereScale));
        return;
    case SlotState::NextModel:
        if (_menuObjectModel) eng::Destroy(*_menuObjectModel);
        // Emptied at once, so that when no mystery template is set the check at the end finds no
        // model and adds no spinner to the one being destroyed.
        _menuObjectModel.Reset();
        if (_slotSettings && _slotSettings->IncognitoSlotTemplate) {
            // The clone goes under the sphere's parent, not the sphere, so the sphere's swelling
            // and bouncing do not scale the model.
            eng::GameObject& mystery = world.Clone(*_slotSettings->IncognitoSlotTemplate, Owner().Parent());
            mystery.SetPosition(Owner().Position());
            mystery.SetLocalScale(glm::vec3(kIncognitoScale));
            mystery.SetActive(true);
            for (eng::MeshRenderer* r : mystery.GetAllInChildren<eng::MeshRenderer>(true)) {
                // The shared material is assigned before the colour, so the tint lands on this
                // renderer's instance of the new material.
                if (_slotSettings->IncognitoTemplateMaterial) r->material = _slotSettings->IncognitoTemplateMaterial;
                if (SceneObject) r->MaterialInstance().SetColor("_MatColor", SceneObject->MeshColor);
            }
            _menuObjectModel = mystery;
        }
        if (sphere && _slotSettings && _slotSettings->IncognitoSphereMaterial)
            sphere->material = _slotSettings->IncognitoSphereMaterial;
        break;
    case SlotState::Complete:
        // A finished object keeps the model it already has; only the first renderer found takes
        // the colour, and the sphere's material is left as it is.
        if (_menuObjectModel && SceneObject)
            if (auto* r = _menuObjectModel->GetInChildren<eng::MeshRenderer>(true))
                r->MaterialInstance().SetColor(SceneObject->MeshColor);
        break;
    case SlotState::none: return;
    }
    // Runs after the switch so the spinner goes on the final model; Locked and none have returned
    // by now.
    if (_animation && _menuObjectModel) _animation->InitializeRotation(*_menuObjectModel);
}

void Menu_ObjectSlot::CancelTweenIfTweening() {
    if (eng::IsTweening(Owner())) eng::CancelTweens(Owner());
}

void Menu_ObjectSlot::Select(eng::XrNode node) {
    if (_isExpanded) return;
    CancelTweenIfTweening();
    _isExpanded = true;
    if (_soundAndHaptics) _soundAndHaptics->Select(node, SceneObject);
    if (_slotState != SlotState::Locked && _animation) _animation->Select();
    // With an unlocked size of 0.5 the sphere swells to 0.55, with a locked size of 0.3 to 0.31,
    // in 0.1 s.
    TweenScale(RestingScale() + (_slotState == SlotState::Locked ? 0.01f : 0.05f), 0.1f);
}

void Menu_ObjectSlot::Deselect(eng::XrNode) {
    if (!_isExpanded) return;
    if (_slotState != SlotState::Locked && _animation) _animation->Deselect();
    _isExpanded = false;
    CancelTweenIfTweening();
    TweenScale(RestingScale(), 0.1f);
}

void Menu_ObjectSlot::Interact(eng::XrNode node) {
    if (_soundAndHaptics) _soundAndHaptics->Interact(node);
    if (_animation) _animation->Interact(_menuObjectModel.get());
    // Without settings a press gives only its sound and animation, and no scene is started.
    if (!_slotSettings) return;
    const SO_SlotSettings& s = *_slotSettings;
    if (_slotState == SlotState::Locked) {
        // The warning pulse: a bounce from just under to just over the resting size.
        CancelTweenIfTweening();
        Owner().SetLocalScale(glm::vec3(s.LockedSphereScale - 0.01f));
        TweenScale(s.LockedSphereScale + 0.01f, 0.4f);
        return;
    }
    CancelTweenIfTweening();
    Owner().SetLocalScale(glm::vec3(s.UnlockedSphereScale - 0.1f));
    // The bounce ends 0.05 above the resting size, the same size Select swells to, so a slot still
    // pointed at does not jump.
    TweenScale(s.UnlockedSphereScale + 0.05f, 0.4f);
    if (s.Input) s.Input->InputEnabled = false;
    // The object is stored before the event is raised and the start requested, so whatever those
    // set off can already read the choice.
    if (s.SceneStarter) s.SceneStarter->SceneObject = SceneObject;
    if (s.StartMenuSceneEvent) s.StartMenuSceneEvent->Raise();
    if (_sceneLoader) _sceneLoader->DelaySceneStarting();
}

void Menu_ObjectSlot::ObjectCompletionFeedback() {
    if (_animation) _animation->ObjectCompletionFeedback();
}

// Separate from the visual effect, so several objects can each show an effect while a single cheer
// is played.
void Menu_ObjectSlot::FireworksSound() {
    if (_soundAndHaptics) _soundAndHaptics->ObjectCompletionFeedback();
}

} // namespace Vorn::Menu
