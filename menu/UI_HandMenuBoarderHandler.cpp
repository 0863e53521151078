/*
 * Feeds the border's line renderer, the corner points once at start and the width again on each
 * enable or update call; without a line renderer it does nothing.
 */
#include "menu/UI_HandMenuBoarderHandler.h"

#include "blackboard/ValueVariables.h"

namespace Vorn::UI {

void UI_HandMenuBoarderHandler::OnCreate() { _lineRend = Owner().Get<eng::LineRenderer>(); }

void UI_HandMenuBoarderHandler::OnEnable() { UpdateLineWidth(); }

void UI_HandMenuBoarderHandler::OnStart() {
    eng::LineRenderer* line = _lineRend.get();
    if (!line) return;
    line->useWorldSpace = false;
    // LocalPosition is relative to the corner's parent, so the points fit the line when the
    // corners are direct children of this object.
    for (std::size_t i = 0; i < _cornerSpheres.size(); ++i)
        if (const eng::GameObject* corner = _cornerSpheres[i].get()) line->SetPosition(i, corner->LocalPosition());
}

void UI_HandMenuBoarderHandler::UpdateLine() { UpdateLineWidth(); }

void UI_HandMenuBoarderHandler::UpdateLineWidth() {
    eng::LineRenderer* line = _lineRend.get();
    if (!line) return;
    const float width =
        (_lineWidth ? _lineWidth->RuntimeValue : 0.01f) * (_playerScale ? _playerScale->RuntimeValue : 1);
    line->startWidth = line->endWidth = width;
}

} // namespace Vorn::UI
