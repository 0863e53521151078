/*
 * Waits, counts the time the model is left alone, then shrinks it and moves on. One routine drives
 * the count by calling LocalUpdate once a frame until BeginShrink clears _localUpdate; a second
 * routine times the return to the menu.
 */
#include "mesh_scene/Mesh_EndSequence.h"

#include "core/SO_Input.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_SceneManager.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::MeshScene {

namespace {
// Frame times summed in floats fall short of a whole second by a little.
constexpr float kTimeEpsilon = 1e-4f;
} // namespace

void Mesh_EndSequence::OnStartEndSequence() {
    if (m_started) return;
    m_started = true;
    StartRoutine(EndSequence());
}

eng::Routine Mesh_EndSequence::EndSequence() {
    co_await eng::Seconds(_grabbingTime);
    _localUpdate = true;
    while (_localUpdate) {
        LocalUpdate();
        if (!_localUpdate) break;
        co_await eng::NextFrame();
    }
}

void Mesh_EndSequence::LocalUpdate() {
    if (m_shrinking) return;
    if (_meshBeingGrabbed && _meshBeingGrabbed->RuntimeValue) {
        timer = 0;
        return;
    }
    timer += GetWorld().GetClock().DeltaTime();
    // With 1 s to wait, a sum of 0.99995 already counts as reached, instead of costing another
    // frame.
    if (timer + kTimeEpsilon >= _timeToShrink) BeginShrink();
}

void Mesh_EndSequence::BeginShrink() {
    // Set first, so that a further LocalUpdate call cannot begin a second shrink.
    m_shrinking = true;
    _localUpdate = false;
    if (_input) _input->InputEnabled = false;
    for (const eng::Ref<eng::Component>& grabber : _grabbers)
        if (grabber) grabber->SetEnabled(false);
    if (eng::GameObject* model = _meshObject.get()) {
        eng::TweenLocalScale(*model, glm::vec3(0), _shrinkingTime).SetEase(eng::Ease::InCubic);
        if (_sounds) {
            // playOnAwake is turned off while the source is being added, so that only PlaySound
            // starts it.
            auto& source = model->Add<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; });
            _sounds->PlaySound(Sound::SoundList::WhooshBig, 1.0f, false, source);
        }
    }
    StartRoutine(MoveOnAfterShrink());
}

eng::Routine Mesh_EndSequence::MoveOnAfterShrink() {
    co_await eng::Seconds(_shrinkingTime);
    if (Mesh_SceneManager* manager = _sceneManager.get()) manager->OnReturnToMainMenu();
}

} // namespace Vorn::MeshScene
