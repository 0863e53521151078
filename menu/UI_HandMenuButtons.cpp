/*
 * Reacts to pointing at and pressing the hand panel's buttons. Select and Deselect keep the swell
 * paired through `_inflated`, while each Interact does its button's own work through the scene
 * starters, the save data, the mixer or the world. Delayed work runs as a coroutine, and the
 * object that owns the coroutine decides whether closing the panel cancels it. The sub-panel and
 * the solution model each pair a visibility flag with a scale tween, and a press cancels the
 * running tween before it starts another.
 */
#include "menu/UI_HandMenuButtons.h"

#include "core/Core_SaveData.h"
#include "engine/base/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/Menu_HandPannelHandler.h"
#include "menu/Menu_ObjectSceneStarter.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/UI_MenuLegendHandler.h"
#include "sound/MusicOptions.h"

namespace Vorn::UI {
namespace {
constexpr float kSwell = 0.05f;
// The layer the solution model is drawn on, apart from the puzzle's.
constexpr int kSolutionLayer = 11;
} // namespace

void UI_HandMenuButton::Invoke(const Responses& responses) {
    for (const auto& r : responses)
        if (r) r();
}

// The step is added to the current scale, so 1 becomes 1.05 and then 1 again. Callers must test
// `_inflated` first: a second inflate in a row would add another 0.05 that no single Deselect
// takes back.
void UI_HandMenuButton::Swell(bool inflate) {
    _inflated = inflate;
    Owner().SetLocalScale(Owner().LocalScale() + glm::vec3(inflate ? kSwell : -kSwell));
}

void UI_HandMenuButton::ShowName() {
    if (auto* legend = _menuLegendHandler.get()) legend->ChangeText(_buttonName);
}

void UI_HandMenuButton::HideName() {
    if (auto* legend = _menuLegendHandler.get()) legend->DeselectText();
}

// The node is ignored, so a Select from the other hand while the button is already swollen changes
// nothing.
void UI_HandMenuButton::Select(eng::XrNode) {
    if (_inflated) return;
    Swell(true);
    ShowName();
}

void UI_HandMenuButton::Deselect(eng::XrNode) {
    if (!_inflated) return;
    Swell(false);
    HideName();
}

// Exit ----------------------------------------------------------------------

namespace {
// Waits out the exit's delay on an object of its own, so that closing the
// panel (which deactivates the button and would end a routine of its own)
// does not take the quit back.
class DelayedQuit final : public eng::Component {
public:
    void OnEnable() override { StartRoutine(Quit()); }

private:
    eng::Routine Quit() {
        co_await eng::Seconds(0.2);
        GetWorld().RequestQuit();
    }
};
} // namespace

void UI_Button_Exit::Interact(eng::XrNode) { StartRoutine(InteractionDelay()); }

eng::Routine UI_Button_Exit::InteractionDelay() {
    // The wait belongs to the new object's own coroutine, started by its OnEnable; this one ends
    // at once.
    Owner().GetScene().CreateObject("Quitting").Add<DelayedQuit>();
    co_return;
}

// Return to the menu ---------------------------------------------------------

void UI_Button_ReturnToMenu::Interact(eng::XrNode) {
    // A new press restarts the wait: presses at 0 s and 0.6 s load the menu at 1.6 s.
    StopAllRoutines(); // one pending return at a time
    StartRoutine(InteractionDelay());
}

void UI_Button_ReturnToMenu::OnDisable() { StopAllRoutines(); }

eng::Routine UI_Button_ReturnToMenu::InteractionDelay() {
    co_await eng::Seconds(1.0);
    // What the return records happens as the load starts, so a return
    // cancelled by closing the panel records nothing.
    Invoke(_onInteract);
    // IsTutorial is read after the wait, not at the press. Without `_sceneSettings` nothing is
    // stored and the menu still loads.
    if (_sceneSettings && _sceneSettings->IsTutorial) Vorn::Core::Core_SaveData::SetCompletedTutorial(true);
    GetWorld().LoadScene("MainMenu");
}

// Tutorial and credits --------------------------------------------------------

namespace {
void HideHands(const eng::Ref<eng::GameObject>& left, const eng::Ref<eng::GameObject>& right) {
    for (const auto* hand : {&left, &right})
        if (eng::GameObject* o = hand->get()) o->SetActive(false);
}
} // namespace

void UI_Button_StartTutorial::Interact(eng::XrNode) {
    if (auto* starter = _objectSceneStarter.get()) starter->StartTutorial();
    if (_startMenuScene) _startMenuScene->Raise();
    if (auto* menu = _menu.get()) menu->ClosePanel();
    HideHands(_leftHand, _rightHand);
    // Runs last, after the panel has been told to close and the hands are hidden.
    Invoke(_interacted);
}

void UI_Button_Credits::Interact(eng::XrNode) {
    if (_startMenuScene) _startMenuScene->Raise();
    if (auto* starter = _sceneStarter.get()) starter->StartCredits();
    if (auto* menu = _menu.get()) menu->ClosePanel();
    HideHands(_leftHand, _rightHand);
}

// Music ----------------------------------------------------------------------

void UI_Button_Music::OnEnable() { UpdateSprites(); }

void UI_Button_Music::Interact(eng::XrNode) {
    Invoke(_onInteract);
    using Vorn::Sound::MusicOptions;
    if (_mixerGroup && _mixerGroup->mixer) {
        MusicOptions::ToggleMute(*_mixerGroup->mixer);
    } else {
        // No mixer to silence: the choice is still the player's and is kept.
        MusicOptions::IsMuted = !MusicOptions::IsMuted;
        Vorn::Core::Core_SaveData::SetIsMuted(MusicOptions::IsMuted);
    }
    // Must follow the toggle, because it reads the new value of IsMuted.
    UpdateSprites();
}

// The button keeps no mute state of its own: the pictures follow the shared flag, and OnEnable
// reads it again in case it changed while the button was inactive.
void UI_Button_Music::UpdateSprites() {
    const bool muted = Vorn::Sound::MusicOptions::IsMuted;
    if (auto* o = _muteSprite.get()) o->SetActive(muted);
    if (auto* o = _unMuteSprite.get()) o->SetActive(!muted);
}

// More -----------------------------------------------------------------------

void UI_Button_More::OnEnable() {
    // Flag and sub-panel are reset together. If the flag stayed true after the hand panel closed,
    // the first press on reopening would count as a close.
    _isMorePanelOpen = false;
    if (auto* panel = _morePanel.get()) panel->SetActive(false);
}

void UI_Button_More::Interact(eng::XrNode) {
    eng::GameObject* panel = _morePanel.get();
    if (!panel) return;
    // A press during the opening bounce drops that tween, so that it and the closing one do not
    // both drive the scale.
    eng::CancelTweens(*panel);
    // The flag turns false only when the closing tween completes, so a press during the closing
    // starts the closing again instead of reopening.
    if (_isMorePanelOpen) {
        // The callback runs later, when the button or the panel may be gone; a Ref then gives null
        // where a raw pointer would dangle.
        eng::Ref<UI_Button_More> self(this);
        eng::Ref<eng::GameObject> target(panel);
        eng::TweenLocalScale(*panel, glm::vec3(0), _scaleTime * 0.5f)
            .SetEase(eng::Ease::InSine)
            .OnComplete([self, target] {
                if (auto* p = target.get()) p->SetActive(false);
                if (auto* s = self.get()) s->_isMorePanelOpen = false;
            });
        return;
    }
    _isMorePanelOpen = true;
    panel->SetActive(true);
    panel->SetLocalScale(glm::vec3(0));
    eng::TweenLocalScale(*panel, glm::vec3(1), _scaleTime).SetEase(eng::Ease::OutBounce);
}

// Clear data and its confirmation ---------------------------------------------

void UI_Button_ClearData::Interact(eng::XrNode) {
    // Hidden before the responses run, so a response that shows the button again has the last
    // word.
    Owner().SetActive(false);
    Invoke(_onInteract);
}

void UI_Button_ConfirmFormat::OnEnable() {
    Owner().SetLocalScale(glm::vec3(0.5f));
    eng::TweenLocalScale(Owner(), glm::vec3(1), 0.5f).SetEase(eng::Ease::OutBounce);
}

// Sets the flag without swelling, since the tween from OnEnable drives the scale and would
// overwrite the added 0.05. The flag also keeps a Deselect that had no Select before it from
// hiding the button.
void UI_Button_ConfirmFormat::Select(eng::XrNode) {
    if (_inflated) return;
    _inflated = true;
    HideName();
}

void UI_Button_ConfirmFormat::Deselect(eng::XrNode) {
    if (!_inflated) return;
    _inflated = false;
    HideName();
    Owner().SetActive(false);
    Invoke(_onDeselect);
}

void UI_Button_ConfirmFormat::Interact(eng::XrNode) {
    // The wipe comes before the load, so the menu is built from the cleared progress.
    Vorn::Core::Core_SaveData::FactoryReset();
    // The menu is loaded at the start of the next frame rather than inside
    // this press: building it now would tear down the scene (this button and
    // the panel calling it) in the middle of the call.
    GetWorld().LoadScene("MainMenu");
}

// Help -----------------------------------------------------------------------

bool UI_Button_Help::IsTutorialRun() const { return _sceneStarter && _sceneStarter->IsTutorial; }

void UI_Button_Help::OnStart() {
    if (auto* icon = _icon.get()) icon->color = InactiveColor;
    if (auto* border = _border.get()) border->color = glm::vec4(1);
    // A tutorial run leaves before a model is built, so the button keeps its inactive colour and
    // an empty border.
    if (IsTutorialRun()) {
        if (auto* border = _border.get()) border->fillAmount = 0;
        return;
    }
    const Vorn::Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
    eng::GameObject* target = _solutionObjectTarget.get();
    // With no model built, `_solutionObject` stays empty and Interact answers with the warning
    // pulse even once help is enabled.
    if (!object || !target) return;
    if (!object->HelpMesh) {
        eng::Log::Warning("Help: " + object->Name() + " names no solution model (HelpMesh); the button shows no hint");
        return;
    }
    // The solution model, solid in the object's final colour.
    eng::GameObject& clone = target->AddChild("Solution model");
    clone.SetPosition(target->Position());
    clone.SetLocalRotation(object->ForwardRotation);
    clone.SetLayer(kSolutionLayer);
    clone.Add<eng::MeshFilter>(object->HelpMesh);
    auto& renderer = clone.Add<eng::MeshRenderer>();
    renderer.MaterialInstance().SetColor(object->MeshColor);
    renderer.twoSided = true;
    // Built once and kept hidden, so later presses only show, scale and hide it.
    clone.SetActive(false);
    _solutionObject = &clone;
}

void UI_Button_Help::OnUpdate() {
    // Enabling is one-way: from then on the updates stop here, the border stays at 1, and
    // `_isHelpEnabled` going false again has no effect. Before that the border shows the hint's
    // progress, 0.4 giving a fill of 0.4.
    if (_isEnabled || IsTutorialRun()) return;
    if (auto* border = _border.get()) border->fillAmount = _hintLerpedTime ? _hintLerpedTime->RuntimeValue : 0;
    if (_isHelpEnabled && _isHelpEnabled->RuntimeValue) EnableButton();
}

void UI_Button_Help::EnableButton() {
    if (IsTutorialRun()) return;
    _isEnabled = true;
    if (auto* icon = _icon.get()) icon->color = glm::vec4(1);
    if (auto* border = _border.get()) border->fillAmount = 1;
}

void UI_Button_Help::OnDisable() {
    // The model hangs under the target rather than under this button, so it has to be hidden here.
    // Clearing the flag makes the next press show it again.
    if (auto* clone = _solutionObject.get()) clone->SetActive(false);
    _isSolutionObjectVisible = false;
}

void UI_Button_Help::Select(eng::XrNode) {
    // A button not yet enabled is named but does not swell. Deselect tests `_inflated` rather than
    // `_isEnabled`, so a button enabled while pointed at is not shrunk below its normal size.
    if (_isEnabled && !_inflated) Swell(true);
    ShowName();
}

void UI_Button_Help::Deselect(eng::XrNode) {
    if (_inflated) Swell(false);
    HideName();
}

void UI_Button_Help::Interact(eng::XrNode) {
    eng::GameObject* clone = _solutionObject.get();
    if (IsTutorialRun() || !_isEnabled || !clone) {
        if (auto* haptics = _InputGetter.get()) haptics->HapticWarning(eng::XrNode::RightHand);
        return;
    }
    // Without this, a press during the 0.1 s hiding would leave the old tween running, and its
    // completion would deactivate the model just shown again.
    eng::CancelTweens(*clone);
    if (!_isSolutionObjectVisible) {
        _isSolutionObjectVisible = true;
        clone->SetActive(true);
        clone->SetLocalScale(glm::vec3(0));
        // The model is shown at half the object's scale: a GrabableModelScale of 3 gives 1.5, and
        // no chosen object gives 0.5.
        const float size =
            _sceneStarter && _sceneStarter->SceneObject ? _sceneStarter->SceneObject->GrabableModelScale : 1;
        eng::TweenLocalScale(*clone, glm::vec3(size * 0.5f), 0.3f).SetEase(eng::Ease::OutBounce);
        return;
    }
    _isSolutionObjectVisible = false;
    eng::Ref<eng::GameObject> target(clone);
    eng::TweenLocalScale(*clone, glm::vec3(0), 0.1f).SetEase(eng::Ease::InSine).OnComplete([target] {
        if (auto* o = target.get()) o->SetActive(false);
    });
    // Reached only when hiding, since the showing branch has returned; it runs as the shrinking
    // starts, not at its end.
    Invoke(_onInteract);
}

} // namespace Vorn::UI
