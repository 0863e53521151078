#pragma once
// What every pointable interface target does (menu slots, paging arrows,
// hand-panel buttons). A menu pointer calls them with the hand that points:
// Select every frame its ray rests on the target (targets ignore repeats),
// Deselect when the ray leaves it (for another target, a blocker or nothing),
// Interact on the first frame of a press while the ray is on it. Found on the
// hit object with eng::FindInterface<IButtonInteraction> (engine/scene/SceneRaycast.h).
#include "engine/xr/XrBackend.h"

class IButtonInteraction {
public:
    virtual ~IButtonInteraction() = default;
    virtual void Select(eng::XrNode) = 0;
    virtual void Deselect(eng::XrNode) = 0;
    virtual void Interact(eng::XrNode) = 0;
};
