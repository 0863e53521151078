#pragma once
// The menu pointer of one hand, on the hand's pointer object: each frame a
// ray from the object along its forward axis, at most 4 m, against _rayMask,
// drawn by the line renderer on the same object (local points, the first at
// (0, 0, 0.06)). The IButtonInteraction on the object hit is selected every
// frame the ray rests on it and deselected when the ray leaves it; a press of
// the hand's scene-start input (trigger, primary or secondary) interacts with
// it once, on the press's first frame, while input is enabled.
//
// A press is an input that went down while the pointer could see it: the
// latch (_interact_) follows the input every frame, also while the hand menu
// is open (ray hidden, nothing selected or pressed) and from the pointer's
// first frame, so a trigger held across the hand menu closing, across a
// sweep onto a target or into the menu scene never lands as a press.
#include "engine/scene/Component.h"
#include "engine/xr/XrBackend.h"

#include <cstdint>

class IButtonInteraction;
namespace eng {
class GameObject;
class LineRenderer;
} // namespace eng
namespace Vorn::Core {
class SO_Input;
}

namespace Vorn::Menu {

class Menu_ControllerHandler final : public eng::Component {
public:
    static constexpr float kRayLength = 4;
    static constexpr float kIdleRayLength = 2.5f;

    eng::XrNode _handNode = eng::XrNode::RightHand;
    Vorn::Core::SO_Input* _input = nullptr;
    eng::Ref<eng::GameObject> _pointerEnd; // marker where the ray hits
    std::uint32_t _rayMask = ~0u;
    eng::Ref<eng::LineRenderer> _lineRend; // taken from this object when created
    bool _interact_ = false;

    bool HasObjectInSelection() const { return SlotInPointer() != nullptr; }
    // The target under the ray; null once it (or its object) is gone.
    IButtonInteraction* SlotInPointer() const;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void Forget();
    bool InputDown() const;
    eng::Ref<eng::Component> _slotInPointer; // the component implementing the target
};

} // namespace Vorn::Menu
