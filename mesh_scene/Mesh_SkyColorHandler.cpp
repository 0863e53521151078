/*
 * Colours the bands of one sky material from two routines that share m_step and _currentSkyColor.
 * OnStart runs ChangeSky, whose last act is to set _isDoneWithInitialSkyLerp; until then
 * OnUpdateMesh returns early, so a new face cannot cut the opening blend short. After that, each
 * face stops the running step and starts GradualSkyChange from the stored colour.
 */
#include "mesh_scene/Mesh_SkyColorHandler.h"

#include "engine/render/SkyMaterial.h"
#include "engine/scene/World.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/SO_MeshState.h"

#include <glm/common.hpp>

#include <algorithm>

namespace Vorn::MeshScene {
namespace {

constexpr glm::vec4 kWhite{1};

// The elapsed share of a duration, held to 0 to 1: 0.75 s of 3 s gives 0.25. A duration of zero or
// less gives 1, so the blend lands in its first frame without a division by zero.
float Share(float t, float duration) { return duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f; }

} // namespace

void Mesh_SkyColorHandler::OnCreate() {
    if (_skyMaterial) return;
    if (eng::SkyMaterial* sky = GetWorld().FindObjectOfType<eng::SkyMaterial>()) _skyMaterial = sky->material;
}

void Mesh_SkyColorHandler::OnStart() {
    if (IsTutorial()) {
        if (_tutorialSettings)
            m_step = StartRoutine(ChangeSky(_tutorialSettings->SkyColor, _tutorialSettings->GroundColor));
        return;
    }
    const Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
    if (object) m_step = StartRoutine(ChangeSky(object->SkyColor, object->GroundColor));
}

void Mesh_SkyColorHandler::OnDestroy() { StopRoutine(m_step); }

void Mesh_SkyColorHandler::OnUpdateMesh() {
    if (IsTutorial() || !_isDoneWithInitialSkyLerp) return;
    StopRoutine(m_step);
    m_step = StartRoutine(GradualSkyChange());
}

bool Mesh_SkyColorHandler::IsTutorial() const { return _sceneStarter && _sceneStarter->IsTutorial; }

float Mesh_SkyColorHandler::MidSkyBrightness() const {
    return _sceneSettings ? _sceneSettings->MidSkyBrightness : 0.3f;
}

eng::Routine Mesh_SkyColorHandler::ChangeSky(glm::vec4 sky, glm::vec4 ground) {
    const glm::vec4 mid = glm::mix(sky, kWhite, MidSkyBrightness());
    const float duration = _sceneSettings ? _sceneSettings->SkyChangeTime : 3.0f;
    float t = 0;
    while (t <= duration && _skyMaterial) {
        t += GetWorld().GetClock().DeltaTime();
        const float u = Share(t, duration);
        eng::Material& m = *_skyMaterial;
        // The shares compound because each mix starts from the present value: shares of 0.1 and
        // then 0.2 leave 0.9 × 0.8 = 0.72 of the first distance.
        m.SetColor("_ColorT", glm::mix(m.GetColor("_ColorT"), sky, u));
        m.SetColor("_ColorM", glm::mix(m.GetColor("_ColorM"), mid, u));
        m.SetColor("_ColorB", glm::mix(m.GetColor("_ColorB"), ground, u));
        if (u >= 1) break; // landed: the next frame would change nothing
        co_await eng::NextFrame();
    }
    // Also reached when there is no material, so the flag is set even though nothing was blended.
    _currentSkyColor = sky;
    _isDoneWithInitialSkyLerp = true;
}

eng::Routine Mesh_SkyColorHandler::GradualSkyChange() {
    const Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
    if (!object || !_skyMaterial) co_return;
    // A missing state or an empty triangle list counts as complete, which also avoids dividing by
    // zero.
    float done = 1;
    if (_meshState && !_meshState->Triangles->empty())
        done = float(_meshState->CompleteTriangles.Count()) / float(_meshState->Triangles->size());
    // Fixed for the whole step: with 3 of 4 triangles complete, the target lies 75% of the way
    // from the colour reached so far to EndSkyColor.
    const glm::vec4 target = glm::mix(_currentSkyColor, object->EndSkyColor, std::clamp(done, 0.0f, 1.0f));
    const float mid = MidSkyBrightness();
    float t = 0;
    while (t <= _skyChangeIncrementTime) {
        t += GetWorld().GetClock().DeltaTime();
        const glm::vec4 previous = _currentSkyColor;
        const float u = Share(t, _skyChangeIncrementTime);
        // Stored every frame, so that a step replacing this one continues from the colour already
        // reached.
        _currentSkyColor = glm::mix(previous, target, u);
        _skyMaterial->SetColor("_ColorT", _currentSkyColor);
        _skyMaterial->SetColor("_ColorM", glm::mix(previous, kWhite, mid));
        if (u >= 1) break;
        co_await eng::NextFrame();
    }
}

} // namespace Vorn::MeshScene
