/*
 * Places a panel around the player's head once, after a short delay, with Reposition() also open
 * to outside callers. PlaceSoon() keeps the panel hidden until both the move and the callbacks are
 * done, so the jump is not seen.
 */
#include "menu/UI_PlayerFacingPositioner.h"

#include "engine/scene/World.h"
#include "menu/UI_Placement.h"

namespace Vorn::UI {

void UI_PlayerFacingPositioner::OnStart() { StartRoutine(PlaceSoon()); }

eng::Routine UI_PlayerFacingPositioner::PlaceSoon() {
    if (auto* panel = _pannel.get()) panel->SetActive(false);
    co_await eng::Seconds(0.5);
    Reposition();
    for (const auto& r : _onRepositioned)
        if (r) r();
    if (auto* panel = _pannel.get()) panel->SetActive(true);
}

void UI_PlayerFacingPositioner::Reposition() {
    eng::GameObject* head = _camera.get();
    eng::GameObject* panel = _pannel.get();
    if (!head || !panel) return;
    if (eng::GameObject* offset = _targetOffset.get()) {
        offset->SetPosition(head->Position());
        offset->SetRotation(YawOf(head->Rotation()));
    }
    const glm::vec3 target = _targetPosition ? _targetPosition->Position() : panel->Position();
    // With the head at (0, 1.6, 0) and a target at (1, 0.4, 2) the panel goes to (1, 1.6, 2) and
    // faces along (1, 0, 2). Straight above or below the head that direction has no length, and
    // the panel keeps its rotation.
    panel->SetPosition({target.x, head->Position().y, target.z});
    glm::vec3 away = panel->Position() - head->Position();
    away.y = 0;
    FaceAlong(*panel, away);
}

} // namespace Vorn::UI
