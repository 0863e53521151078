/*
 * Keeps one looping clip running and makes it audible through volume alone. Creation builds the
 * emitter, start configures and plays it silently, and each update either mutes it or places it
 * between the hands and sets its level from the change in player scale.
 */
#include "sound/Sound_ResizeSoundManager.h"

#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "sound/SO_UiSounds.h"

#include <algorithm>
#include <cmath>

namespace Vorn::Sound {

void Sound_ResizeSoundManager::OnCreate() {
    eng::GameObject* rig = _xrRig.get();
    if (!rig) return;
    eng::GameObject& emitter = rig->AddChild("Scalign Sound");
    _sourceTransform = emitter;
    _source = emitter.Add<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; });
}

void Sound_ResizeSoundManager::OnStart() {
    // Without a catalogue, _scaleClip keeps the value it already holds.
    if (_uiSounds) _scaleClip = _uiSounds->ScalingSound;
    eng::AudioSource* source = _source.get();
    if (!source) return;
    source->volume = 0.0f;
    source->rolloffCurve = _rolloff;
    source->loop = true;
    source->clip = _scaleClip.Clip;
    source->spatialBlend = _scaleClip.SpatialBlend();
    source->bypassReverbZones = false;
    if (_scaleClip.Clip) source->Play();
}

void Sound_ResizeSoundManager::OnUpdate() {
    eng::AudioSource* source = _source.get();
    if (!source) return;
    if (!_input || !_input->IsBoth()) {
        source->volume = 0.0f;
        return;
    }
    RepositionSource();
    SetVoumeWithSensitivity(GetDeltaScale());
}

void Sound_ResizeSoundManager::RepositionSource() {
    eng::GameObject* emitter = _sourceTransform.get();
    const eng::GameObject* left = _leftController.get();
    const eng::GameObject* right = _rightController.get();
    if (emitter && left && right) emitter->SetPosition(0.5f * (left->Position() + right->Position()));
}

float Sound_ResizeSoundManager::GetDeltaScale() {
    const float s = _playerScale ? _playerScale->RuntimeValue : 1.0f;
    // Guards the division; the negated test also catches NaN, and _previousScale stays untouched.
    if (!(s > 0.0f)) return 0.0f;
    const float deltaScale = std::abs(s - _previousScale) / s;
    _previousScale = s;
    return deltaScale;
}

// The root lifts small changes: Volume 0.5 with deltaScale 0.2 gives sqrt(0.1), about 0.32.
void Sound_ResizeSoundManager::SetVoumeWithSensitivity(float deltaScale) {
    if (eng::AudioSource* source = _source.get())
        source->volume = ClampedVolume(std::sqrt(std::max(0.0f, _scaleClip.Volume * deltaScale)));
}

} // namespace Vorn::Sound
