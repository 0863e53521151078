#pragma once
// On the finished model: its flight into the portal. From the start of the
// portal sequence it watches, every frame, whether the player holds the
// model (_meshIsBeingGrabbed):
// - held while a flight is under way or waiting: the flight stops where the
//   model is (StopMoving: the turn-and-fly routine ends, the model's tweens
//   are cancelled);
// - not held and no flight: a flight starts (RotateToPortal). It waits
//   _delayToStartMoving seconds, ends every tween still running on the model
//   (the drift of a throw among them, so only the flight moves it), then at
//   once turns the model, as angles, to face away from the portal in its
//   presentation rotation (ease-in-out sine, _rotationSpeed seconds for a
//   whole turn, in proportion to the angle) and moves it to _portalTarget
//   (ease-in cubic over _timeToMoveToPortal), following the target if it
//   moves.
// On arrival (OnReachDestination) it raises _startClosingPortal and removes
// the model's object. The watch ends when this component is disabled or the
// model goes.
#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Menu {
class SO_SceneStarter;
}

namespace Vorn::MeshScene {

class Mesh_MoveTowardsPortal final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _portalTarget;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr; // SceneObject.ForwardRotation
    BoolVariable* _meshIsBeingGrabbed = nullptr;
    float _timeToMoveToPortal = 1;
    float _rotationSpeed = 3; // seconds for a whole turn
    float _delayToStartMoving = 2;
    GameEvent* _startClosingPortal = nullptr;
    eng::RoutineHandle _rotationRoutine;
    float _delayToStartRotating = 0; // _delayToStartMoving, taken when it first becomes active
    bool _isMoving = false;

    void OnStartPortalSequence();
    void MoveToPortal();
    void StopMoving();
    void OnReachDestination();
    eng::Routine PortalSequenceUpdate();
    eng::Routine RotateToPortal();

    void OnStart() override;
    void OnDisable() override;

private:
    eng::RoutineHandle m_sequence;
};

} // namespace Vorn::MeshScene
