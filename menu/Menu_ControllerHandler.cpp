/*
 * Turns one hand's pose and input into Select, Deselect and Interact calls on the button its ray
 * meets. OnUpdate settles the target first and reads the input after it, so a press goes to the
 * target found in that same frame. The target is kept between frames as a component reference and
 * cast back to the interface at each use.
 */
#include "menu/Menu_ControllerHandler.h"

#include "core/SO_Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRaycast.h"
#include "engine/scene/World.h"
#include "menu/IButtonInteraction.h"

namespace Vorn::Menu {
namespace {
constexpr glm::vec3 kRayStart{0, 0, 0.06f};
} // namespace

void Menu_ControllerHandler::OnCreate() {
    if (!_lineRend) _lineRend = Owner().Get<eng::LineRenderer>();
    if (eng::LineRenderer* line = _lineRend.get()) {
        // With local points the line follows the hand by itself, and only the far end has to be
        // updated.
        line->useWorldSpace = false;
        line->positions = {kRayStart, {0, 0, kIdleRayLength}};
    }
}

void Menu_ControllerHandler::OnStart() {
    // A trigger held as the menu opens (the press that left the last scene)
    // must be let go before it presses anything here.
    _interact_ = InputDown();
}

IButtonInteraction* Menu_ControllerHandler::SlotInPointer() const {
    eng::Component* c = _slotInPointer.get();
    return c ? dynamic_cast<IButtonInteraction*>(c) : nullptr;
}

bool Menu_ControllerHandler::InputDown() const {
    return _input && _input->InputEnabled && _input->GetSceneStartInput(_handNode);
}

void Menu_ControllerHandler::Forget() {
    // Deselect comes before the reset because the target is looked up through the reference.
    if (IButtonInteraction* old = SlotInPointer()) old->Deselect(_handNode);
    _slotInPointer.Reset();
}

void Menu_ControllerHandler::OnUpdate() {
    eng::LineRenderer* line = _lineRend.get();
    if (_input && _input->IsMenuOpen) {
        if (_pointerEnd) _pointerEnd->SetActive(false);
        if (line) line->visible = false;
        _interact_ = InputDown(); // the latch follows the input: a held trigger is no press once it closes
        return;
    }
    if (line) line->visible = true;

    eng::GameObject& self = Owner();
    const auto hit =
        eng::RaycastFor<IButtonInteraction>(GetWorld(), self.Position(), self.Forward(), kRayLength, _rayMask);
    if (hit) {
        // The end point is local and lies along the forward axis, so the distance serves as its z:
        // a hit at 1.8 m ends the line at (0, 0, 1.8).
        if (line) line->SetPosition(1, {0, 0, hit->hit.distance});
        if (_pointerEnd) {
            _pointerEnd->SetActive(true);
            _pointerEnd->SetPosition(hit->hit.point);
        }
        if (hit->target) {
            if (hit->target != SlotInPointer()) Forget();
            _slotInPointer = dynamic_cast<eng::Component*>(hit->target);
            // Repeated every frame, so targets must ignore a Select they already had.
            // Menu_NavigationButtons drops its selection when pressed and relies on this repeat to
            // get it back.
            hit->target->Select(_handNode);
        } else {
            Forget();
        }
    } else {
        Forget();
        if (line) line->SetPosition(1, {0, 0, kIdleRayLength});
        if (_pointerEnd) _pointerEnd->SetActive(false);
    }

    if (InputDown()) {
        if (!_interact_)
            if (IButtonInteraction* target = SlotInPointer()) target->Interact(_handNode);
        _interact_ = true;
    } else {
        _interact_ = false;
    }
}

} // namespace Vorn::Menu
