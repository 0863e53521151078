#pragma once
// One per hand anchor: holding the finished model with the grip. When the
// hand's trigger volume is inside the volume of an object tagged "Object" (the
// model) and the grip is held, the hand takes the model, unless a hand holds
// it already (_meshIsBeingGrabbed): it becomes the hand's child, keeping its
// place in the world, its running tweens are cancelled (a thrown model is
// caught), _onGrab answers and the hand gets a pulse (0.8 for 5 ms). Letting
// go of the grip hands the model to the player rig and throws it softly: its
// world position drifts to where it is plus half the hand's velocity (as the
// device reports it) over 3 s, easing out; _onLetGo answers and the hand gets
// a pulse (0.5 for 5 ms).
//
// The scene enables the grabbers once the model may be held. A disabled
// grabber sees no volumes come and go, so when it is enabled it looks again
// whether its hand is inside _model. Disabling a grabber that holds the
// model lets go of it where it is (no throw, no pulse, no _onLetGo), so a
// model is never left stuck on a hand nobody listens to.
#include "blackboard/ValueVariables.h"
#include "core/Core_InputGetter.h"
#include "core/SO_Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <vector>

namespace Vorn::MeshScene {

class Mesh_ControllerGrabber final : public eng::Component {
public:
    static constexpr float kThrowSeconds = 3.0f;
    static constexpr float kThrowVelocityFactor = 0.5f;

    Vorn::Core::SO_Input* _input = nullptr;
    eng::Ref<Vorn::Core::Core_InputGetter> _inputGetter;
    eng::Ref<eng::GameObject> _xrRig; // a released model becomes its child
    BoolVariable* _meshIsBeingGrabbed = nullptr;
    eng::XrNode _handNode = eng::XrNode::RightHand;
    std::vector<std::function<void()>> _onGrab;
    std::vector<std::function<void()>> _onLetGo;
    // The model whose volume this hand's volume is inside, if any.
    eng::Ref<eng::GameObject> _objectInCollider;
    bool _isGrabbing = false;
    // The model, looked for around the hand when the grabber is enabled.
    eng::Ref<eng::GameObject> _model;

    void Grab();
    void Ungrab();

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerLeave(eng::Collider& other) override;

private:
    void Pulse(float amplitude);
    eng::Ref<eng::GameObject> m_held;
};

} // namespace Vorn::MeshScene
