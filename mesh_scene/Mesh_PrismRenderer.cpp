/*
 * Keeps the line's geometry in its owner's transform, so the ends are read back from there instead
 * of being stored. A line can go in two ways: DeleteLineLerp shrinks the transform frame by frame,
 * while JoinShrinkGroup passes the shrinking to a shared style. Both set _isShrinking, which makes
 * SetWidth do nothing.
 */
#include "mesh_scene/Mesh_PrismRenderer.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace Vorn::MeshScene {

void Mesh_PrismRenderer::OnCreate() {
    if (!_prismCollider) _prismCollider = Owner().Get<eng::Collider>();
}

void Mesh_PrismRenderer::SetPoints(glm::vec3 start, glm::vec3 end) {
    eng::GameObject& line = Owner();
    line.SetPosition(start);
    const glm::vec3 s = line.LocalScale();
    // LookAt turns +Z to the end, but the line's body runs to local z -1, so the length is
    // negative: for 2 m, -1 * -2 reaches 2 m ahead.
    line.SetLocalScale({s.x, s.y, -glm::distance(start, end)});
    line.LookAt(end);
}

void Mesh_PrismRenderer::SetWidth(float width) {
    if (_isShrinking) return;
    eng::GameObject& line = Owner();
    line.SetLocalScale({width, width, line.LocalScale().z});
    _currentWidth = width;
}

void Mesh_PrismRenderer::RemoveCollider() {
    if (eng::Collider* collider = _prismCollider.get()) eng::Destroy(*collider);
    _prismCollider.Reset();
}

// Each call works on what the last one left, so states multiply: 0.8 and then 0.6 leave 0.48 of
// the length and width.
void Mesh_PrismRenderer::ShrinkLine(float state) {
    RemoveCollider();
    const float t = std::clamp(state, 0.0f, 1.0f);
    const glm::vec3 start = Start();
    SetPoints(start, start + (End() - start) * t);
    _isShrinking = true;
    const float w = std::clamp(_currentWidth * state, 0.0f, std::max(_currentWidth, 0.0f));
    eng::GameObject& line = Owner();
    line.SetLocalScale({w, w, line.LocalScale().z});
    _currentWidth = w;
}

void Mesh_PrismRenderer::JoinShrinkGroup(const std::shared_ptr<const eng::ShrinkGroup>& group) {
    RemoveCollider();
    _isShrinking = true;
    // Every line of the model joins the same group: they share one style.
    style = eng::ShrinkingStyle(style, group);
}

eng::Routine Mesh_PrismRenderer::DeleteLineLerp() {
    float elapsed = 0;
    do {
        elapsed += GetWorld().GetClock().DeltaTime();
        // On the last pass elapsed is above 0.05, so the state is negative and clamps to 0: the
        // line has no size left when it is destroyed.
        ShrinkLine((0.05f - elapsed) / 0.05f);
        co_await eng::NextFrame();
    } while (elapsed <= 0.05f);
    eng::Destroy(Owner());
}

} // namespace Vorn::MeshScene
