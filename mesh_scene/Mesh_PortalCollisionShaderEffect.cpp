/*
 * Every rim change ends in ChangeFresnel, which records the value it writes, so the next change
 * can start where the last one stopped. ChangeRim keeps one fade at a time, while ShineEffect is a
 * separate routine that times a chain of such fades.
 */
#include "mesh_scene/Mesh_PortalCollisionShaderEffect.h"

#include "engine/scene/World.h"
#include "menu/SO_ObjectSceneSettings.h"

namespace Vorn::MeshScene {

float Mesh_PortalCollisionShaderEffect::OpeningTime() const {
    return _sceneSettings ? _sceneSettings->PortalOpeningTime : 3.0f;
}

void Mesh_PortalCollisionShaderEffect::OnCreate() {
    if (_portalRenderer) _portalMaterial = _portalRenderer->material;
    if (_portalMaterial) _currentFresnelState = _portalMaterial->GetFloat("_Fresnel");
    _waitHalfShineDuration = _shimmerDuration * 0.5f;
}

void Mesh_PortalCollisionShaderEffect::ChangeFresnel(float value) {
    _currentFresnelState = value;
    if (_portalMaterial) _portalMaterial->SetFloat("_Fresnel", value);
}

void Mesh_PortalCollisionShaderEffect::ChangeRim(float start, float end, float duration) {
    StopRoutine(_changeFresnelRoutine);
    _changeFresnelRoutine = StartRoutine(ChangePortalFresnel(start, end, duration));
}

void Mesh_PortalCollisionShaderEffect::OnPortalOpening() {
    // The fade's first write is already one frame's step past its start, so the closed value is
    // set here.
    ChangeFresnel(kClosedFresnel);
    ChangeRim(kClosedFresnel, _idlFresnelAmount, OpeningTime() * 0.5f);
}

void Mesh_PortalCollisionShaderEffect::OnPortalMeshCollision() {
    StopRoutine(m_shine);
    m_shine = StartRoutine(ShineEffect());
}

void Mesh_PortalCollisionShaderEffect::OnPortalClosing() {
    ChangeRim(_currentFresnelState, kClosedFresnel, OpeningTime());
}

eng::Routine Mesh_PortalCollisionShaderEffect::ChangePortalFresnel(float start, float end, float duration) {
    float t = 0;
    while (t < duration) {
        t += GetWorld().GetClock().DeltaTime();
        // With an opening time of 3 s the opening fade lasts 1.5 s; at 0.75 s the rim is 10 + (0.7
        // - 10) * 0.5 = 5.35.
        ChangeFresnel(t >= duration ? end : start + (end - start) * (t / duration));
        co_await eng::NextFrame();
    }
    // Needed for a duration of 0 or less, where the loop is skipped.
    ChangeFresnel(end);
}

eng::Routine Mesh_PortalCollisionShaderEffect::ShineEffect() {
    ChangeRim(_currentFresnelState, _shineFresnelAmount, _waitHalfShineDuration);
    co_await eng::Seconds(_waitHalfShineDuration);
    ChangeRim(_currentFresnelState, _idlFresnelAmount, _waitHalfShineDuration);
    co_await eng::Seconds(_waitHalfShineDuration);
    OnPortalClosing();
}

} // namespace Vorn::MeshScene
