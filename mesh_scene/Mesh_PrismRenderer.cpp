/*
 * Places, sizes and shrinks the pivot and the two caps that make up a line. SetPoints and SetWidth
 * share the pivot's scale, x and y for width and z for length, so each keeps the other's part. A
 * line goes either through the ShrinkLine steps of DeleteLineLerp or by joining a shrink group;
 * both remove its collider and set _isShrinking, after which SetWidth has no effect.
 */
#include "mesh_scene/Mesh_PrismRenderer.h"

#include "engine/scene/World.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>

namespace Vorn::MeshScene {
namespace {

void SetFacing(eng::GameObject* object, eng::MeshFacing facing) {
    if (object)
        for (eng::MeshRenderer* r : object->GetAllInChildren<eng::MeshRenderer>(true)) r->facing = facing;
}

} // namespace

void Mesh_PrismRenderer::OnCreate() {
    SetFacing(_prismChildObject.get(), eng::MeshFacing::AboutZ);
    SetFacing(_startQuadObject.get(), eng::MeshFacing::ToCamera);
    SetFacing(_endQuadObject.get(), eng::MeshFacing::ToCamera);
}

void Mesh_PrismRenderer::SetPoints(glm::vec3 start, glm::vec3 end) {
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
    if (eng::GameObject* pivot = _prismObject.get()) pivot->SetLocalScale({width, width, pivot->LocalScale().z});
    if (eng::GameObject* cap = _startQuadObject.get()) cap->SetLocalScale(glm::vec3(width * 0.8f));
    if (eng::GameObject* cap = _endQuadObject.get()) cap->SetLocalScale(glm::vec3(width * 0.8f));
    _currentWidth = width;
}

// Works from the line's current ends and width, so calls compound: 0.5 twice leaves a quarter of
// both. A state below 0 acts as 0, one above 1 as 1.
void Mesh_PrismRenderer::ShrinkLine(float state) {
    if (eng::Collider* collider = _prismCollider.get()) {
        eng::Destroy(*collider);
        // With the reference reset, the later steps of the same shrink find no collider and skip
        // this.
        _prismCollider.Reset();
    }
    eng::GameObject* startCap = _startQuadObject.get();
    eng::GameObject* endCap = _endQuadObject.get();
    if (startCap && endCap) {
        // The caps' positions are the record of where the line ends; if either cap is missing,
        // only the width shrinks.
        const glm::vec3 a = startCap->Position();
        const glm::vec3 b = endCap->Position();
        const float t = std::clamp(state, 0.0f, 1.0f);
        SetPoints(a, a + (b - a) * t);
    }
    _isShrinking = true;
    // std::clamp needs an upper bound no lower than its lower one; the max keeps that true even
    // for a negative width.
    const float w = std::clamp(_currentWidth * state, 0.0f, std::max(_currentWidth, 0.0f));
    if (eng::GameObject* pivot = _prismObject.get()) pivot->SetLocalScale({w, w, pivot->LocalScale().z});
    if (startCap) startCap->SetLocalScale(glm::vec3(w * 0.8f));
    if (endCap) endCap->SetLocalScale(glm::vec3(w * 0.8f));
    _currentWidth = w;
}

void Mesh_PrismRenderer::JoinShrinkGroup(const std::shared_ptr<const eng::ShrinkGroup>& group) {
    if (eng::Collider* collider = _prismCollider.get()) {
        eng::Destroy(*collider);
        _prismCollider.Reset();
    }
    _isShrinking = true;
    // Every part shrinks towards the line's start: the pivot and the start
    // cap sit there; the end cap's anchor is the start in its own space.
    glm::vec3 start{0};
    if (eng::GameObject* cap = _startQuadObject.get())
        start = cap->Position();
    else if (eng::GameObject* pivot = _prismObject.get())
        start = pivot->Position();
    for (eng::GameObject* part : {_prismObject.get(), _startQuadObject.get(), _endQuadObject.get()}) {
        if (!part) continue;
        for (eng::MeshRenderer* r : part->GetAllInChildren<eng::MeshRenderer>(true)) {
            r->shrink = group;
            // The limit lies far below the determinant of a thin part: scales of 0.01, 0.01 and 1
            // give 0.0001, so such a part still gets a true anchor.
            const glm::mat4& m = r->Owner().LocalToWorld();
            // A part squashed flat has no inverse: it shrinks about itself.
            r->shrinkAnchor = std::abs(glm::determinant(glm::mat3(m))) > 1e-30f
                                  ? glm::vec3(glm::affineInverse(m) * glm::vec4(start, 1))
                                  : glm::vec3(0);
        }
    }
}

// Takes at least one step, however long the frame: a first frame of 0.1 s gives state -1, which
// ShrinkLine treats as 0, and the object is destroyed on the next frame.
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
