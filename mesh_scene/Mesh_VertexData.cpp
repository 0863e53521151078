/*
 * Runs one puzzle vertex: its sphere and label pop in, the label counts the connections, and both
 * are removed once the vertex is closed off. BeginPopIn stores the full scales before zeroing
 * them, and ShowPopIn, Inflate and PopDeflate all return to those stored values. AddConnection and
 * RemoveConnection change only the list, so UpdateCounter has to run afterwards for the label to
 * follow and for Retire to start.
 */
#include "mesh_scene/Mesh_VertexData.h"

#include "engine/render/MeshFilter.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_VertexPopIn.h"
#include "mesh_scene/SO_MeshState.h"
#include "mesh_scene/SO_VertexAnimationSettings.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>

namespace Vorn::MeshScene {

// Connections still to draw, less the false ones: 5 in the model with 2 true and 1 false give 2.
// The sizes become int before subtracting because the result can be negative: 3 - 2 - 2 is -1,
// where an unsigned size would wrap.
int Mesh_VertexData::NumberIndicator() const {
    return static_cast<int>(VertexConnections.size()) - static_cast<int>(TrueConnections.size()) -
           static_cast<int>(FalseConnections.size());
}

bool Mesh_VertexData::IsVertexInIncompleteTriangle() const {
    return _meshState && _meshState->IncompleteTrianglesAt(VertexID) > 0;
}

// A count of 0 is not enough: 3 connections with 2 true and 1 false also show 0. Hence the true
// ones must match in number, no false one may remain, and no triangle here may be incomplete.
bool Mesh_VertexData::IsVertexClosedOff() const {
    return VertexConnections.size() == TrueConnections.size() && FalseConnections.empty() &&
           !IsVertexInIncompleteTriangle();
}

void Mesh_VertexData::UpdateCounter() {
    if (IsVertexClosedOff()) {
        if (eng::TextMesh* text = _textMesh.get()) {
            eng::Destroy(text->Owner());
            // With the reference cleared, a later call finds no label to destroy or write to.
            _textMesh.Reset();
        }
        // Retiring again would only shrink a sphere that is already gone.
        if (!m_retired) {
            m_retired = true;
            StartRoutine(Retire());
        }
        return;
    }
    if (eng::TextMesh* text = _textMesh.get()) text->text = std::to_string(NumberIndicator());
}

eng::Routine Mesh_VertexData::Retire() {
    float elapsed = 0;
    do {
        elapsed += GetWorld().GetClock().DeltaTime();
        if (eng::GameObject* sphere = _sphereObject.get()) {
            const float current = sphere->LocalScale().x;
            // Closes a share of the remaining scale, elapsed × 10 held to 0 to 1: a first frame of
            // 0.05 s halves the sphere, and from 0.1 s on the result is 0. The loop keeps setting
            // 0 until 0.3 s has passed.
            const float s = current + (0.0f - current) * std::clamp(elapsed * 10, 0.0f, 1.0f);
            sphere->SetLocalScale(glm::vec3(s));
        }
        co_await eng::NextFrame();
    } while (elapsed <= 0.3f);
    // A retired vertex never shows its sphere again: the sphere goes with
    // its renderer and mesh, as the label did (a solved model of many
    // thousand vertices keeps none of them).
    if (eng::GameObject* sphere = _sphereObject.get()) {
        sphere->SetActive(false);
        eng::Destroy(*sphere);
    }
    co_await eng::NextFrame();
}

// An id already present is ignored: the counter and the closed-off test compare list sizes, so a
// duplicate would count one connection twice.
void Mesh_VertexData::AddConnection(int id) {
    if (std::find(TrueConnections.begin(), TrueConnections.end(), id) == TrueConnections.end())
        TrueConnections.push_back(id);
}

void Mesh_VertexData::RemoveConnection(int id) {
    auto it = std::find(TrueConnections.begin(), TrueConnections.end(), id);
    if (it != TrueConnections.end()) TrueConnections.erase(it);
}

void Mesh_VertexData::OnCreate() {
    eng::GameObject* label = _textObject.get();
    if (!label) return;
    _textMesh = label->Get<eng::TextMesh>();
    eng::TextMesh* text = _textMesh.get();
    // A label that is already a billboard is left as it is, since its position may have been
    // zeroed and would give a wrong distance.
    if (!text || text->billboard) return;
    // The number is read from any side: it turns to the eye from the middle
    // of the sphere, out to where it was set in front of it, never smaller
    // than kLabelCapPixels on screen, white on a dark disc so that it stands
    // out on the white sphere and on every sky.
    const float scale = label->LocalScale().x;
    text->billboard = true;
    // Dividing by the scale expresses the distance in the label's own units: 0.02 at scale 0.1
    // gives 0.2. It has to be read before the position is zeroed below.
    text->towardsCamera = scale > 0 ? glm::length(label->LocalPosition()) / scale : 0.0f;
    text->minCapPixels = kLabelCapPixels;
    text->color = kLabelColor;
    text->backing = kLabelBacking;
    label->SetLocalPosition(glm::vec3(0));
}

void Mesh_VertexData::OnStart() {
    const float scale = _playerScale ? _playerScale->RuntimeValue : 1.0f;
    Owner().SetLocalScale(glm::vec3(scale));
    if (eng::GameObject* sphere = _sphereObject.get()) sphere->SetActive(false);
    if (eng::GameObject* label = _textObject.get()) label->SetActive(false);
    const float lo = _animationSettings ? _animationSettings->_minVertexStartTime : 0.1f;
    const float hi = _animationSettings ? _animationSettings->_maxVertexStartTime : 3.0f;
    // Each vertex draws its own delay, so the model's vertices appear spread over the range, 0.1
    // to 3 s without settings.
    const float delay = GetWorld().GetRandom().Range(lo, hi);
    if (Mesh_VertexPopIn* queue = _popIn.get()) {
        BeginPopIn();
        // The queue is given a clock time, whereas PopIn takes the delay itself: at time 12 with a
        // delay of 1.5 the queue gets 13.5. BeginPopIn comes first so that the scales are stored
        // before the vertex can be shown.
        queue->Schedule(*this, GetWorld().GetClock().Time() + delay);
    } else {
        StartRoutine(PopIn(delay));
    }
}

// Must run once, while the objects still have their full scales: a second call would store zero,
// and the pop-in would then grow to nothing.
void Mesh_VertexData::BeginPopIn() {
    if (eng::GameObject* sphere = _sphereObject.get()) {
        _sphereStartScale = sphere->LocalScale();
        sphere->SetLocalScale(glm::vec3(0));
    }
    if (eng::GameObject* label = _textObject.get()) {
        _textStartScale = label->LocalScale();
        label->SetLocalScale(glm::vec3(0));
    }
}

eng::Routine Mesh_VertexData::PopIn(float delay) {
    BeginPopIn();
    co_await eng::Seconds(delay);
    ShowPopIn();
}

void Mesh_VertexData::ShowPopIn() {
    if (eng::GameObject* sphere = _sphereObject.get()) {
        sphere->SetActive(true);
        eng::TweenLocalScale(*sphere, _sphereStartScale, 0.4f).SetEase(eng::Ease::OutElastic);
    }
    if (eng::GameObject* label = _textObject.get()) {
        label->SetActive(true);
        eng::TweenLocalScale(*label, _textStartScale, 0.4f).SetEase(eng::Ease::OutElastic);
    }
    PlayBubbleSound();
}

void Mesh_VertexData::Inflate(bool state) {
    eng::GameObject* sphere = _sphereObject.get();
    if (!sphere) return;
    // A tween still running would go on writing the scale over the one set here. Both branches
    // work from the stored scale, not the current one, so repeated calls do not add up.
    eng::CancelTweens(*sphere);
    if (state) {
        sphere->SetLocalScale(_sphereStartScale + glm::vec3(0.007f));
    } else {
        eng::TweenLocalScale(*sphere, _sphereStartScale, 0.3f).SetEase(eng::Ease::OutElastic);
    }
}

void Mesh_VertexData::PopDeflate() {
    eng::GameObject* sphere = _sphereObject.get();
    if (!sphere) return;
    eng::CancelTweens(*sphere);
    // The callback runs later, when the sphere may be gone, so it captures a reference to resolve
    // again and a copy of the scale instead of this vertex.
    eng::Ref<eng::GameObject> ref(sphere);
    const glm::vec3 start = _sphereStartScale;
    eng::TweenLocalScale(*sphere, start + glm::vec3(0.01f), 0.05f).SetEase(eng::Ease::Linear).OnComplete([ref, start] {
        if (eng::GameObject* s = ref.get()) eng::TweenLocalScale(*s, start, 0.2f).SetEase(eng::Ease::OutElastic);
    });
}

void Mesh_VertexData::SetMaterial(const eng::MaterialPtr& material) {
    if (eng::MeshRenderer* renderer = _vertexRenderer.get()) renderer->material = material;
}

eng::Routine Mesh_VertexData::Blink() {
    if (IsVertexClosedOff()) co_return;
    const float maxWait = _animationSettings ? _animationSettings->_maxVertexBlinkingTime : 0.5f;
    const float duration = _animationSettings ? _animationSettings->_blinkingDuration : 0.1f;
    // The random wait keeps vertices that are told to blink together from flashing in step.
    co_await eng::Seconds(GetWorld().GetRandom().Range(0.0f, maxWait));
    SetMaterial(_blinkingVertexMaterial);
    co_await eng::Seconds(duration);
    SetMaterial(_vertexMaterial);
}

// Flashes twice with no random wait, so vertices warned together flash together. Without settings
// that is 0.1 s on, 0.5 × 0.25 = 0.125 s off, then 0.1 s on.
eng::Routine Mesh_VertexData::WarningBlink() {
    if (IsVertexClosedOff()) co_return;
    const float maxWait = _animationSettings ? _animationSettings->_maxVertexBlinkingTime : 0.5f;
    const float duration = _animationSettings ? _animationSettings->_blinkingDuration : 0.1f;
    SetMaterial(_blinkingVertexMaterial);
    co_await eng::Seconds(duration);
    SetMaterial(_vertexMaterial);
    co_await eng::Seconds(maxWait * 0.25f);
    SetMaterial(_blinkingVertexMaterial);
    co_await eng::Seconds(duration);
    SetMaterial(_vertexMaterial);
}

} // namespace Vorn::MeshScene
