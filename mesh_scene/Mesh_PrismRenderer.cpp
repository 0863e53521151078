#include "mesh_scene/Mesh_PrismRenderer.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_PrismFacing.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Vorn::MeshScene {

void Mesh_PrismRenderer::OnCreate() {
    // The scene usually sets the camera on the line template; finding it is
    // the fallback (a walk over the scene).
    if (!_camera)
        if (eng::Camera* camera = GetWorld().FindObjectOfType<eng::Camera>()) _camera = camera->Owner();
}

void Mesh_PrismRenderer::SetPoints(glm::vec3 start, glm::vec3 end) {
    MarkMoved();
    const float length = glm::distance(start, end);
    if (eng::GameObject* pivot = _prismObject.get()) {
        pivot->SetPosition(start);
        const glm::vec3 s = pivot->LocalScale();
        pivot->SetLocalScale({s.x, s.y, -length});
        pivot->LookAt(end);
    }
    if (eng::GameObject* cap = _startQuadObject.get()) cap->SetPosition(start);
    if (eng::GameObject* cap = _endQuadObject.get()) cap->SetPosition(end);
}

void Mesh_PrismRenderer::SetWidth(float width) {
    if (_isShrinking) return;
    MarkMoved();
    if (eng::GameObject* pivot = _prismObject.get()) pivot->SetLocalScale({width, width, pivot->LocalScale().z});
    if (eng::GameObject* cap = _startQuadObject.get()) cap->SetLocalScale(glm::vec3(width * 0.8f));
    if (eng::GameObject* cap = _endQuadObject.get()) cap->SetLocalScale(glm::vec3(width * 0.8f));
    _currentWidth = width;
}

void Mesh_PrismRenderer::OnEnable() {
    m_facing = _prismFacing;
    if (Mesh_PrismFacing* facing = m_facing.get()) facing->Add(*this);
}

void Mesh_PrismRenderer::OnDisable() {
    if (Mesh_PrismFacing* facing = m_facing.get()) facing->Remove(*this);
    m_facing.Reset();
}

void Mesh_PrismRenderer::MarkMoved() {
    if (m_moved) return;
    m_moved = true;
    if (Mesh_PrismFacing* facing = m_facing.get()) facing->Moved(*this);
}

void Mesh_PrismRenderer::FaceCamera() {
    eng::GameObject* camera = _camera.get();
    if (!camera) return;
    const glm::vec3 eye = camera->Position();
    if (eng::GameObject* cap = _startQuadObject.get()) cap->LookAt(eye);
    if (eng::GameObject* cap = _endQuadObject.get()) cap->LookAt(eye);
    eng::GameObject* pivot = _prismObject.get();
    eng::GameObject* child = _prismChildObject.get();
    if (!pivot || !child) return;
    const glm::vec3 d = glm::inverse(pivot->Rotation()) * (eye - child->Position());
    const float angle = std::atan2(d.y, d.x) * 57.29578f;
    child->SetLocalRotation(glm::angleAxis(glm::radians(angle), glm::vec3(0, 0, 1)));
}

void Mesh_PrismRenderer::ShrinkLine(float state) {
    MarkMoved();
    if (eng::Collider* collider = _prismCollider.get()) {
        eng::Destroy(*collider);
        _prismCollider.Reset();
    }
    eng::GameObject* startCap = _startQuadObject.get();
    eng::GameObject* endCap = _endQuadObject.get();
    if (startCap && endCap) {
        const glm::vec3 a = startCap->Position();
        const glm::vec3 b = endCap->Position();
        const float t = std::clamp(state, 0.0f, 1.0f);
        SetPoints(a, a + (b - a) * t);
    }
    _isShrinking = true;
    const float w = std::clamp(_currentWidth * state, 0.0f, std::max(_currentWidth, 0.0f));
    if (eng::GameObject* pivot = _prismObject.get()) pivot->SetLocalScale({w, w, pivot->LocalScale().z});
    if (startCap) startCap->SetLocalScale(glm::vec3(w * 0.8f));
    if (endCap) endCap->SetLocalScale(glm::vec3(w * 0.8f));
    _currentWidth = w;
}

eng::Routine Mesh_PrismRenderer::DeleteLineLerp() {
    float elapsed = 0;
    do {
        elapsed += GetWorld().GetClock().DeltaTime();
        ShrinkLine((0.05f - elapsed) / 0.05f);
        co_await eng::NextFrame();
    } while (elapsed <= 0.05f);
    eng::Destroy(Owner());
}

} // namespace Vorn::MeshScene
