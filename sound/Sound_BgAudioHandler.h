#pragma once
// The ambient sound of the object's world, heard as the portal opens onto
// it. Normal runs only: a tutorial run plays none.
//
// OnStartPortalSequence (response to _startPortalSequence): plays the
// object's AmbientSound from the ambient catalogue on _source (looping),
// then fades it in from 0 to the entry's volume over PortalOpeningTime.
// OnPortalClised (response to _startClosingPortal): fades it to 0 over
// PortalOpeningTime - 0.5 s.
//
// FadeBGSound(endVolume, fadeTime): from the source's volume now to
// endVolume, linearly, one step a frame; a fade time of 0 or less sets
// endVolume at once. A new fade does not stop one that is running.
// Missing references are skipped; the fades end with this component.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace Vorn::Menu {
class SO_ObjectSceneSettings;
class SO_SceneStarter;
} // namespace Vorn::Menu

namespace Vorn::Sound {

class SO_SceneObjectSounds;

class Sound_BgAudioHandler final : public eng::Component {
public:
    eng::Ref<eng::AudioSource> _source;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr; // IsTutorial, SceneObject.AmbientSound
    SO_SceneObjectSounds* _bgSounds = nullptr;
    Vorn::Menu::SO_ObjectSceneSettings* _sceneSettings = nullptr; // PortalOpeningTime

    void OnStartPortalSequence();
    void OnPortalClised();
    eng::Routine FadeBGSound(float endVolume, float fadeTime);

    void OnCreate() override;

private:
    float OpeningTime() const;
};

} // namespace Vorn::Sound
