/*
 * Drives the portal's vertical scale and the emitter's height by tweens and the material's wiggle
 * by a routine, side by side over one shared duration. The scene objects are checked separately,
 * so a missing one drops its own part. The end of closing hangs on the portal's scale tween, whose
 * completion calls OnClosedPortal.
 */
#include "mesh_scene/Mesh_OpenPortal.h"

#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::MeshScene {

float Mesh_OpenPortal::OpeningTime() const { return _sceneSettings ? _sceneSettings->PortalOpeningTime : 3.0f; }

void Mesh_OpenPortal::OnCreate() {
    if (_portalAudioSource) _source = _portalAudioSource->Get<eng::AudioSource>();
}

void Mesh_OpenPortal::OnStart() {
    if (_portal) _portal->SetActive(false);
    // Read before the opening takes the emitter to height 0, since closing returns it to this
    // height.
    if (_portalAudioSource) _startportalHeight = _portalAudioSource->Position().y;
}

void Mesh_OpenPortal::OnStartPortalSequence() {
    const float time = OpeningTime();
    if (eng::GameObject* portal = _portal.get()) {
        portal->SetActive(true);
        portal->SetLocalScale({1, 0, 1});
        eng::TweenLocalScaleY(*portal, 1, time).SetEase(eng::Ease::InOutExpo);
    }
    if (_sounds && _source) _sounds->PlaySound(Sound::SoundList::OpenPortal, *_source);
    if (_portalAudioSource) eng::TweenHeight(*_portalAudioSource, 0, time).SetEase(eng::Ease::InOutExpo);
    if (_portalRenderer) {
        StopRoutine(m_wiggle);
        m_wiggle = StartRoutine(LerpPortalWiggleEffect(0, 1));
    }
}

void Mesh_OpenPortal::OnStartClosingPortal() {
    const float time = OpeningTime();
    if (eng::GameObject* portal = _portal.get()) {
        // Without this, a growth tween still running would pull the scale towards 1 while the new
        // one pulls it to 0.
        eng::CancelTweens(*portal);
        eng::Ref<Mesh_OpenPortal> self(this);
        eng::TweenLocalScaleY(*portal, 0, time).SetEase(eng::Ease::InSine).OnComplete([self] {
            if (self) self->OnClosedPortal();
        });
    }
    if (_portalAudioSource) {
        eng::CancelTweens(*_portalAudioSource);
        eng::TweenHeight(*_portalAudioSource, _startportalHeight, time).SetEase(eng::Ease::InSine);
    }
    if (_sounds && _source) _sounds->PlaySound(Sound::SoundList::ClosePortal, *_source);
    if (_portalRenderer) {
        StopRoutine(m_wiggle);
        m_wiggle = StartRoutine(LerpPortalWiggleEffect(1, 0));
    }
}

void Mesh_OpenPortal::OnClosedPortal() {
    if (_returnToMainMenu) _returnToMainMenu->Raise();
    if (_portal) _portal->SetActive(false);
}

eng::Routine Mesh_OpenPortal::LerpPortalWiggleEffect(float start, float end) {
    eng::MeshRenderer* renderer = _portalRenderer.get();
    if (!renderer || !renderer->material) co_return;
    const eng::MaterialPtr material = renderer->material;
    const float time = OpeningTime();
    material->SetFloat("_TotalWiggle", start);
    float t = 0;
    while (t < time) {
        t += GetWorld().GetClock().DeltaTime();
        // The last step writes the end value exactly instead of overshooting. With an opening time
        // of 3 s and a wiggle from 0 to 1, t = 1.5 gives 0.5.
        material->SetFloat("_TotalWiggle", t >= time ? end : start + (end - start) * (t / time));
        co_await eng::NextFrame();
    }
    // For a zero or negative time the loop body never runs, so the end value is set here.
    if (!(time > 0)) material->SetFloat("_TotalWiggle", end);
}

} // namespace Vorn::MeshScene
