/*
 * Two routines fly the model: a watcher that compares the grab flag with _isMoving every frame,
 * and a flight that waits, aims and leaves the motion to two tweens. _isMoving remembers that a
 * flight was started, so a grab or release acts once. Stopping has to end both the routine, which
 * covers the wait, and the tweens, which cover the motion.
 */
#include "mesh_scene/Mesh_MoveTowardsPortal.h"

#include "engine/base/Log.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Vorn::MeshScene {

void Mesh_MoveTowardsPortal::OnStart() {
    if (_meshIsBeingGrabbed) _meshIsBeingGrabbed->RuntimeValue = false;
    _delayToStartRotating = _delayToStartMoving;
}

void Mesh_MoveTowardsPortal::OnDisable() {
    StopRoutine(m_sequence);
    StopRoutine(_rotationRoutine);
}

void Mesh_MoveTowardsPortal::OnStartPortalSequence() {
    // A repeated start is ignored while the watcher runs; two watchers would share _isMoving.
    if (!m_sequence || !GetWorld().Routines().IsRunning(m_sequence)) m_sequence = StartRoutine(PortalSequenceUpdate());
}

eng::Routine Mesh_MoveTowardsPortal::PortalSequenceUpdate() {
    for (;;) {
        if (_meshIsBeingGrabbed && _meshIsBeingGrabbed->RuntimeValue) {
            if (_isMoving) {
                _isMoving = false;
                StopMoving();
            }
        } else if (!_isMoving) {
            _isMoving = true;
            MoveToPortal();
        }
        co_await eng::NextFrame();
    }
}

void Mesh_MoveTowardsPortal::MoveToPortal() {
    StopRoutine(_rotationRoutine);
    _rotationRoutine = StartRoutine(RotateToPortal());
}

eng::Routine Mesh_MoveTowardsPortal::RotateToPortal() {
    co_await eng::Seconds(_delayToStartRotating);
    eng::GameObject* target = _portalTarget.get();
    if (!target) {
        eng::Log::Error("Mesh_MoveTowardsPortal: no portal target to fly to");
        co_return;
    }
    eng::GameObject& model = Owner();
    // A thrown model is still drifting: the flight alone moves it from here.
    eng::CancelTweens(model);
    const glm::vec3 d = target->Position() - model.Position();
    const glm::vec3 away(-d.x, 0, -d.z);
    // A target straight above or below leaves no level direction, and normalizing a zero vector
    // would give NaN, so the look turn is then the identity.
    const glm::quat look = glm::dot(away, away) > 1e-12f ? glm::quatLookAtLH(glm::normalize(away), glm::vec3(0, 1, 0))
                                                         : glm::quat(1, 0, 0, 0);
    const Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
    const glm::quat goal = (object ? object->ForwardRotation : glm::quat(1, 0, 0, 0)) * look;
    // A quaternion and its negative are the same turn, hence abs; min keeps rounding from passing
    // acos a value above 1. A quarter turn gives cosHalf 0.707, so 90 degrees and 90 / 360 * 3 =
    // 0.75 s.
    const float cosHalf = std::min(std::abs(glm::dot(glm::normalize(model.Rotation()), glm::normalize(goal))), 1.0f);
    const float degrees = glm::degrees(2.0f * std::acos(cosHalf));
    eng::TweenRotationAngles(model, eng::EulerAngles(goal), degrees / 360.0f * _rotationSpeed)
        .SetEase(eng::Ease::InOutSine);
    eng::Ref<Mesh_MoveTowardsPortal> self(this);
    eng::TweenPositionTo(model, *target, _timeToMoveToPortal).SetEase(eng::Ease::InCubic).OnComplete([self] {
        if (self) self->OnReachDestination();
    });
}

void Mesh_MoveTowardsPortal::StopMoving() {
    StopRoutine(_rotationRoutine);
    eng::CancelTweens(Owner());
}

// The turn can outlast the flight (by default a half turn takes 1.5 s, the move 1 s), so its tween
// is cancelled here. The watcher stops too, so that it starts no new flight on a model about to be
// destroyed.
void Mesh_MoveTowardsPortal::OnReachDestination() {
    if (_startClosingPortal) _startClosingPortal->Raise();
    eng::CancelTweens(Owner());
    StopRoutine(_rotationRoutine);
    StopRoutine(m_sequence);
    eng::Destroy(Owner());
}

} // namespace Vorn::MeshScene
