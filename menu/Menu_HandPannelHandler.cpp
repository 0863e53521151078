/*
 * Opens and closes the hand panel and lets the right hand's ray select and press its buttons.
 * OnUpdate handles input before the ray, so a press goes to the button found by an earlier frame's
 * raycast. IsMenuOpen in the shared input is the open state itself: OpenPanel and ClosePanel write
 * it, IsOpen reads it, and without an input object the panel cannot open. The two latches keep a
 * held button from counting twice.
 */
#include "menu/Menu_HandPannelHandler.h"

#include "blackboard/ValueVariables.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneRaycast.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/UI_HandMenuBoarderHandler.h"
#include "sound/Sound_HandMenuSoundPlayer.h"

namespace Vorn::Menu {
namespace {
constexpr eng::XrNode kRight = eng::XrNode::RightHand;
} // namespace

void Menu_HandPannelHandler::OnCreate() {
    _lineRend = Owner().Get<eng::LineRenderer>();
    if (eng::GameObject* left = _leftControllerTransform.get()) {
        // The hand's model: a mesh, or the controller model drawn for it.
        eng::Component* model = left->GetInChildren<eng::MeshRenderer>(true);
        // With neither kind of model found the reference stays null, and hiding the left hand does
        // nothing.
        if (!model) model = left->GetInChildren<eng::ControllerVisual>(true);
        _leftHandRend = model;
    }
}

void Menu_HandPannelHandler::OnStart() {
    // The flag lives in an object this component does not own and may still be set from before.
    // Left set, the first frame would take the panel for open.
    if (_input) _input->IsMenuOpen = false;
    if (auto* ray = _lineRend.get()) {
        ray->visible = false;
        ray->SetPositionCount(2);
    }
    if (auto* panel = _panel.get()) panel->SetActive(false);
    UpdateLineWidth();
}

void Menu_HandPannelHandler::OnUpdate() {
    HandleInput();
    if (IsOpen()) HandleRaycast();
    if (_input && _input->HandL && _input->HandR) UpdateLineWidth();
}

float Menu_HandPannelHandler::PlayerScale() const { return _playerScale ? _playerScale->RuntimeValue : 1.0f; }

IButtonInteraction* Menu_HandPannelHandler::ObjectInRay() const {
    eng::Component* c = _objectInRay.get();
    // A disabled button counts as no button, so it cannot be pressed through a reference kept from
    // an earlier frame.
    return c && c->IsActiveAndEnabled() ? dynamic_cast<IButtonInteraction*>(c) : nullptr;
}

void Menu_HandPannelHandler::HandleInput() {
    if (!_input) return;
    if (!_input->MenuButton) {
        _inputMenu_ = false;
    } else if (!_inputMenu_) {
        _inputMenu_ = true;
        if (IsOpen())
            ClosePanel();
        else
            OpenPanel();
    }
    // Tested after the toggle above, so a frame that closes the panel presses nothing.
    if (!IsOpen()) return;
    if (!_input->TriggerR) {
        _inputTrigger_ = false;
        return;
    }
    IButtonInteraction* button = ObjectInRay();
    if (_inputTrigger_ || !button) return;
    // Set only once a button takes the press; this is what keeps a held trigger armed while the
    // ray rests on nothing.
    _inputTrigger_ = true;
    // Read before Interact, so the place of the sound does not depend on what the press does to
    // the panel.
    const glm::vec3 at = _panel ? _panel->Position() : Owner().Position();
    button->Interact(kRight);
    if (auto* sounds = _sounds.get()) sounds->Interact(at);
    if (auto* haptics = _inputHandler.get()) haptics->HapticClick(kRight, 0, 0.8f, 0.01f);
}

void Menu_HandPannelHandler::HandleRaycast() {
    eng::GameObject* right = _rightControllerTransform.get();
    if (!right) return;
    const glm::vec3 origin = right->Position();
    const glm::vec3 forward = right->Forward();
    const auto hit = eng::RaycastFor<IButtonInteraction>(GetWorld(), origin, forward, kRayLength, _rayMask);
    if (!hit) {
        ForgetObjectInRay();
        // The drawn length follows the player's scale: 2 at scale 0.5 draws 1 m. The search length
        // kRayLength is not scaled.
        SetLineRenderer(origin + forward * _rayDistanceWhenOutsidePanel * PlayerScale());
        return;
    }
    if (IButtonInteraction* target = hit->target) {
        IButtonInteraction* current = ObjectInRay();
        // Select, its sound and its haptic click run only when no button is held, so they come
        // once as the ray enters a button and not each frame.
        if (!current) {
            _objectInRay = dynamic_cast<eng::Component*>(target);
            target->Select(kRight);
            if (auto* sounds = _sounds.get()) sounds->Select(hit->hit.point);
            if (auto* haptics = _inputHandler.get()) haptics->HapticClick(kRight, 0, 0.4f, 0.01f);
        } else if (current != target) {
            ForgetObjectInRay(); // the new one is selected on the next frame
        }
    } else {
        ForgetObjectInRay();
    }
    SetLineRenderer(hit->hit.point);
}

void Menu_HandPannelHandler::ForgetObjectInRay() {
    IButtonInteraction* current = ObjectInRay();
    // Cleared before Deselect, so anything that reads ObjectInRay() during that call already finds
    // none.
    _objectInRay = nullptr;
    if (current) current->Deselect(kRight);
}

void Menu_HandPannelHandler::SetLineRenderer(glm::vec3 outPosition) {
    eng::LineRenderer* ray = _lineRend.get();
    eng::GameObject* right = _rightControllerTransform.get();
    if (!ray || !right) return;
    // Both ends are given as world positions, the controller's offset point and the hit, so the
    // line must not read them as local.
    ray->useWorldSpace = true;
    ray->SetPositionCount(2);
    ray->SetPosition(0, right->TransformPoint(_handRayGab));
    ray->SetPosition(1, outPosition);
}

// Width scales with the player so that the ray keeps its apparent size: at scale 2 it tapers from
// 0.03 to 0.02.
void Menu_HandPannelHandler::UpdateLineWidth() {
    const float scale = PlayerScale();
    if (auto* ray = _lineRend.get()) {
        ray->startWidth = scale * 0.015f;
        ray->endWidth = scale * 0.01f;
    }
    if (auto* border = _uiBorderLine.get()) border->UpdateLine();
}

void Menu_HandPannelHandler::OpenPanel() {
    if (!_input || IsOpen()) return;
    _input->IsMenuOpen = true;
    // A trigger held as the panel opens is not a press.
    _inputTrigger_ = _input->TriggerR;
    if (eng::GameObject* panel = _panel.get()) {
        eng::CancelTweens(*panel);
        if (eng::GameObject* target = _panelTarget.get()) {
            // The target's pose is copied once per opening. This happens before the panel is
            // activated, so a hidden panel does not appear at its old place first.
            panel->SetPosition(target->Position());
            panel->SetRotation(target->Rotation());
        }
        panel->SetLocalScale(glm::vec3(0.8f));
        eng::TweenLocalScale(*panel, glm::vec3(1), 0.3f).SetEase(eng::Ease::OutBounce);
    }
    UpdateLineWidth();
    if (auto* panel = _panel.get()) panel->SetActive(true);
    if (auto* ray = _lineRend.get()) ray->visible = true;
    SetLeftHandVisible(false);
    if (auto* sounds = _sounds.get()) sounds->OpenMenu(_panel ? _panel->Position() : Owner().Position());
    Invoke(_onOpenEvent);
}

void Menu_HandPannelHandler::ClosePanel() {
    if (!_input || !IsOpen()) return;
    ForgetObjectInRay();
    if (eng::GameObject* panel = _panel.get()) {
        // The tween's callback may run after this component is gone; the reference then yields
        // null where a captured this would dangle.
        eng::Ref<Menu_HandPannelHandler> self(this);
        eng::TweenLocalScale(*panel, glm::vec3(0.5f), 0.1f).SetEase(eng::Ease::Linear).OnComplete([self] {
            if (auto* s = self.get()) s->OnCloseAnimationComplete();
        });
    }
    // The state drops at once, while the panel object stays active until the shrink ends. Input
    // and ray handling stop right away, and the panel can be opened again during the shrink.
    _input->IsMenuOpen = false;
    if (auto* ray = _lineRend.get()) ray->visible = false;
    SetLeftHandVisible(true);
    if (auto* sounds = _sounds.get()) sounds->CloseMenu(_panel ? _panel->Position() : Owner().Position());
    Invoke(_onCloseEvent);
}

void Menu_HandPannelHandler::PanelEnabler(bool value) {
    if (value)
        OpenPanel();
    else
        ClosePanel();
}

void Menu_HandPannelHandler::OnCloseAnimationComplete() {
    if (auto* panel = _panel.get()) panel->SetActive(false);
}

void Menu_HandPannelHandler::SetLeftHandVisible(bool visible) {
    if (eng::Component* model = _leftHandRend.get()) model->SetEnabled(visible);
}

void Menu_HandPannelHandler::Invoke(const std::vector<std::function<void()>>& responses) {
    // Empty entries are skipped because calling an empty std::function throws.
    for (const auto& r : responses)
        if (r) r();
}

} // namespace Vorn::Menu
