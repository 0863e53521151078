/*
 * Starts an object's ambience when its portal opens and fades it away when the portal closes. Both
 * handlers hand the work to one fade coroutine, which takes its starting level from the source
 * itself, so the source's volume is the state they share.
 */
#include "sound/Sound_BgAudioHandler.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "sound/SO_SceneObjectSounds.h"

#include <algorithm>

namespace Vorn::Sound {

void Sound_BgAudioHandler::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

float Sound_BgAudioHandler::OpeningTime() const { return _sceneSettings ? _sceneSettings->PortalOpeningTime : 3.0f; }

void Sound_BgAudioHandler::OnStartPortalSequence() {
    if (!_sceneStarter || _sceneStarter->IsTutorial || !_sceneStarter->SceneObject || !_bgSounds) return;
    eng::AudioSource* source = _source.get();
    if (!source) return;
    _bgSounds->PlaySound(_sceneStarter->SceneObject->AmbientSound, *source);
    if (!source->IsPlaying()) return;
    const float entryVolume = source->volume;
    // Must come after the entry's volume is read and before the fade starts, because the fade
    // begins from whatever volume the source has.
    source->volume = 0.0f;
    StartRoutine(FadeBGSound(entryVolume, OpeningTime()));
}

void Sound_BgAudioHandler::OnPortalClised() {
    // With no scene settings the opening time is 3 s, so this fade lasts 2.5 s.
    if (_source && _source->IsPlaying()) StartRoutine(FadeBGSound(0.0f, OpeningTime() - 0.5f));
}

eng::Routine Sound_BgAudioHandler::FadeBGSound(float endVolume, float fadeTime) {
    eng::AudioSource* source = _source.get();
    if (!source) co_return;
    const float start = source->volume;
    if (!(fadeTime > 0.0f)) {
        // A fade of no length (a portal opening in half a second or less) ends where it is going.
        source->volume = ClampedVolume(endVolume);
        co_return;
    }
    for (float t = 0.0f; t < fadeTime;) {
        t += GetWorld().GetClock().DeltaTime();
        // The source is looked up again on each pass, since it may have gone during the wait.
        if (!(source = _source.get())) co_return;
        source->volume = ClampedVolume(start + (endVolume - start) * std::min(t / fadeTime, 1.0f));
        co_await eng::NextFrame();
    }
    co_await eng::NextFrame();
}

} // namespace Vorn::Sound
