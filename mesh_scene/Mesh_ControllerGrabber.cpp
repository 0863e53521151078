/*
 * Lets a hand hold the model with the grip. The trigger callbacks, and OnEnable for volumes
 * already overlapping, keep _objectInCollider; OnUpdate grabs when the grip is held there and no
 * hand holds the model, and lets go when the grip opens. The value behind _meshIsBeingGrabbed is
 * how the hands keep out of each other's way. m_held names the held model separately, since the
 * hand's volume may report leaving it during the hold.
 */
#include "mesh_scene/Mesh_ControllerGrabber.h"

#include "engine/scene/Collider.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/xr/XrInput.h"

#include <algorithm>
#include <cmath>

namespace Vorn::MeshScene {
namespace {
constexpr float kGrabPulseAmplitude = 0.8f;
constexpr float kLetGoPulseAmplitude = 0.5f;
constexpr float kPulseSeconds = 0.005f;

void Invoke(const std::vector<std::function<void()>>& responses) {
    for (const auto& response : responses)
        if (response) response();
}

// Whether a world point lies within the box that bounds a volume's shape, in
// the volume's own frame: enough to tell a hand that is in the model.
bool InsideBounds(const eng::Collider& collider, glm::vec3 world) {
    const eng::ShapeDesc& shape = collider.Shape();
    // The shape's numbers are in the owner's frame, so the point is brought there and the owner's
    // rotation and scale need no further handling.
    const glm::vec3 p = collider.Owner().InverseTransformPoint(world);
    glm::vec3 low = shape.center, high = shape.center;
    switch (shape.type) {
    case eng::ShapeType::Sphere: return glm::length(p - shape.center) <= shape.radius;
    case eng::ShapeType::Box:
        low -= shape.halfExtents;
        high += shape.halfExtents;
        break;
    case eng::ShapeType::Capsule:
        // Radius 0.1 and height 0.4 give a box reaching 0.1 along x and z and 0.2 along y from the
        // centre.
        low -= glm::vec3(shape.radius, shape.height * 0.5f, shape.radius);
        high += glm::vec3(shape.radius, shape.height * 0.5f, shape.radius);
        break;
    case eng::ShapeType::ConvexHull:
    case eng::ShapeType::TriangleMesh:
        if (shape.points.empty()) return false;
        // Starts from a real point, not the centre, so that the box spans the points alone.
        low = high = shape.points.front();
        for (const glm::vec3& q : shape.points) {
            low = glm::min(low, q);
            high = glm::max(high, q);
        }
        break;
    }
    return glm::all(glm::greaterThanEqual(p, low)) && glm::all(glm::lessThanEqual(p, high));
}
} // namespace

void Mesh_ControllerGrabber::OnEnable() {
    // Volumes that met or parted while this was disabled were not seen.
    _objectInCollider.Reset();
    eng::GameObject* model = _model.get();
    if (!model || !model->ActiveInHierarchy() || !model->CompareTag("Object")) return;
    for (const auto& c : model->Components()) {
        const auto* collider = dynamic_cast<const eng::Collider*>(c.get());
        if (collider && collider->IsActiveAndEnabled() && InsideBounds(*collider, Owner().Position())) {
            _objectInCollider = model;
            return;
        }
    }
}

void Mesh_ControllerGrabber::OnDisable() {
    _objectInCollider.Reset();
    if (!_isGrabbing) return;
    _isGrabbing = false;
    eng::GameObject* model = m_held.get();
    m_held.Reset();
    if (_meshIsBeingGrabbed) _meshIsBeingGrabbed->RuntimeValue = false;
    eng::GameObject* rig = _xrRig.get();
    // Takes the model off the hand only if it is still the hand's child, and leaves alone a model
    // or rig that is being destroyed.
    if (model && !model->IsDestroyPending() && model->Parent() == &Owner() && (!rig || !rig->IsDestroyPending()))
        model->SetParent(rig, true);
}

void Mesh_ControllerGrabber::OnUpdate() {
    if (!_input) return;
    if (_input->GetHand(_handNode)) {
        const bool someoneHolds = _meshIsBeingGrabbed && _meshIsBeingGrabbed->RuntimeValue;
        // The grip's state is tested, not its press, so a closed hand that moves into the model,
        // or is in it when the other hand lets go, takes it.
        if (_objectInCollider && !someoneHolds && !_isGrabbing) {
            _isGrabbing = true;
            Grab();
        }
    } else if (_isGrabbing) {
        _isGrabbing = false;
        Ungrab();
    }
}

void Mesh_ControllerGrabber::Grab() {
    eng::GameObject* model = _objectInCollider.get();
    if (!model) return;
    m_held = model;
    model->SetParent(&Owner(), true);
    if (_meshIsBeingGrabbed) _meshIsBeingGrabbed->RuntimeValue = true;
    eng::CancelTweens(*model);
    Invoke(_onGrab);
    Pulse(kGrabPulseAmplitude);
}

void Mesh_ControllerGrabber::Ungrab() {
    eng::GameObject* model = m_held.get();
    m_held.Reset();
    if (_meshIsBeingGrabbed) _meshIsBeingGrabbed->RuntimeValue = false;
    if (model) {
        model->SetParent(_xrRig.get(), true);
        glm::vec3 velocity(0);
        GetWorld().Input().TryGetVelocity(_handNode, velocity);
        // One NaN or infinite component makes the sum non-finite, and a throw with it would ruin
        // the model's position; the model then stays where it is. A velocity of 2 along z moves it
        // 1 along z.
        if (!std::isfinite(velocity.x + velocity.y + velocity.z)) velocity = glm::vec3(0);
        eng::TweenPosition(*model, model->Position() + kThrowVelocityFactor * velocity, kThrowSeconds)
            .SetEase(eng::Ease::OutExpo);
    }
    Invoke(_onLetGo);
    Pulse(kLetGoPulseAmplitude);
}

void Mesh_ControllerGrabber::Pulse(float amplitude) {
    if (auto* getter = _inputGetter.get()) getter->HapticClick(_handNode, 0, amplitude, kPulseSeconds);
}

void Mesh_ControllerGrabber::OnTriggerEnter(eng::Collider& other) {
    if (other.Owner().CompareTag("Object")) _objectInCollider = other.Owner();
}

void Mesh_ControllerGrabber::OnTriggerLeave(eng::Collider& other) {
    if (_objectInCollider.get() == &other.Owner()) _objectInCollider.Reset();
}

} // namespace Vorn::MeshScene
