/*
 * Drives one material instance with two routines, one for the colour and one for the band of
 * light. Each has its own handle, so either can be replaced without stopping the other. The colour
 * routine stores every step in `_currentModelColor`, from which the next change sets out, so a
 * change cut short carries on without a jump.
 */
#include "mesh_scene/Mesh_MeshMaterialHandler.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"

#include <glm/common.hpp>

#include <algorithm>
#include <utility>

namespace Vorn::MeshScene {

void Mesh_MeshMaterialHandler::OnCreate() { _meshRend = Owner().Get<eng::MeshRenderer>(); }

void Mesh_MeshMaterialHandler::OnStart() {
    if (IsTutorial()) {
        if (_tutorialSettings) SetMeshColor(_tutorialSettings->TutorialMeshColor);
    } else if (const Menu::SO_SceneObject* object = _SceneStarter ? _SceneStarter->SceneObject : nullptr) {
        SetMeshColor(object->MeshStartColor);
    }
}

void Mesh_MeshMaterialHandler::OnDestroy() { StopAllRoutines(); }

eng::Material* Mesh_MeshMaterialHandler::Model() {
    eng::MeshRenderer* renderer = _meshRend.get();
    return renderer ? &renderer->MaterialInstance() : nullptr;
}

bool Mesh_MeshMaterialHandler::IsTutorial() const { return _SceneStarter && _SceneStarter->IsTutorial; }

bool Mesh_MeshMaterialHandler::IsChangingColor() const { return GetWorld().Routines().IsRunning(m_change); }
bool Mesh_MeshMaterialHandler::IsShining() const { return GetWorld().Routines().IsRunning(m_shine); }

void Mesh_MeshMaterialHandler::SetMeshColor(glm::vec4 meshColor) {
    if (eng::Material* m = Model()) {
        m->SetColor("_MainColor", meshColor);
        m->SetFloat("_ShinePosition", kShineRest);
    }
}

glm::vec4 Mesh_MeshMaterialHandler::LerpedColorValue(float value) const {
    const Menu::SO_SceneObject* object = _SceneStarter ? _SceneStarter->SceneObject : nullptr;
    if (!object) return _currentModelColor;
    // With a channel going from 0.2 to 1.0, a value of 0.25 gives 0.4. The value is not clamped,
    // so one outside 0 to 1 overshoots the two colours.
    return glm::mix(object->MeshStartColor, object->MeshColor, value);
}

void Mesh_MeshMaterialHandler::StartColorChange(glm::vec4 from, float share) {
    if (IsTutorial() || m_complete || !_SceneStarter || !_SceneStarter->SceneObject) return;
    StopRoutine(m_change);
    m_change = StartRoutine(LerpColor(from, LerpedColorValue(share)));
}

// Names its starting colour because `_currentModelColor` cannot supply it: OnStart paints the
// material without storing the colour there, and a reset leaves the field as it was.
void Mesh_MeshMaterialHandler::OnFirstQuarter() {
    if (_SceneStarter && _SceneStarter->SceneObject)
        StartColorChange(_SceneStarter->SceneObject->MeshStartColor, 0.25f);
}
void Mesh_MeshMaterialHandler::OnHalfCompletion() { StartColorChange(_currentModelColor, 0.5f); }
void Mesh_MeshMaterialHandler::OnThirdQuarter() { StartColorChange(_currentModelColor, 0.75f); }

void Mesh_MeshMaterialHandler::OnPuzzleCompletion() {
    StopRoutine(m_shine);
    m_shine = StartRoutine(LerpMeshShine());
    const Menu::SO_SceneObject* object = _SceneStarter ? _SceneStarter->SceneObject : nullptr;
    if (!IsTutorial() && object) {
        StopRoutine(m_change);
        m_change = StartRoutine(LerpColor(_currentModelColor, object->MeshColor));
    }
    m_complete = true;
}

void Mesh_MeshMaterialHandler::OnResetPuzzle() {
    m_complete = false;
    // Stopping the routine leaves the band wherever its last step put it, hence the explicit
    // return to rest.
    StopRoutine(m_shine);
    if (eng::Material* m = Model()) m->SetFloat("_ShinePosition", kShineRest);
}

eng::Routine Mesh_MeshMaterialHandler::LerpColor(glm::vec4 startColor, glm::vec4 endColor) {
    float t = 0;
    while (true) {
        t += GetWorld().GetClock().DeltaTime();
        const glm::vec4 color = glm::mix(startColor, endColor, std::clamp(t, 0.0f, 1.0f));
        SetMeshColor(color);
        _currentModelColor = color;
        // Tested after the write, so the last step lands exactly on the end colour: with frames of
        // 0.4 seconds `t` runs 0.4, 0.8, 1.2, and the 1.2 is clamped to 1 before mixing.
        if (!(t <= 1)) co_return;
        co_await eng::NextFrame();
    }
}

eng::Routine Mesh_MeshMaterialHandler::LerpMeshShine() {
    const float sweep = _scebeSettings ? _scebeSettings->EndPuzzleTimer : 7.0f;
    // Two sweeps, the second from a little further back to a little further on.
    for (const auto& [from, to] : {std::pair{-0.3f, 1.0f}, std::pair{-0.4f, 1.3f}}) {
        float t = 0;
        // A sweep time of zero skips the loop and with it the division. The last step may pass
        // `sweep`, and the clamp then ends the band exactly at `to`; halfway through, the first
        // sweep is at 0.35 and the second at 0.45.
        while (t < sweep) {
            t += 3 * GetWorld().GetClock().DeltaTime();
            if (eng::Material* m = Model())
                m->SetFloat("_ShinePosition", glm::mix(from, to, std::clamp(t / sweep, 0.0f, 1.0f)));
            co_await eng::NextFrame();
        }
    }
    // Keeps the routine, and so IsShining, running for one more frame after the second sweep.
    co_await eng::NextFrame();
}

} // namespace Vorn::MeshScene
