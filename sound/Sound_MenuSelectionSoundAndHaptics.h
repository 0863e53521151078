#pragma once
// The sound and haptic companion of an object slot, on the slot's object.
// Pulses go to channel 0 of the hand that acted; a locked slot answers more
// softly and a press on it with the warning.
//   Select     ObjectSelection (volume 0.3 for a locked slot), click 0.3 / 0.6 for 0.005 s
//   Interact   locked: WarningSound and the warning pulse; otherwise WhooshBig
//              on the slot's source and MenuInteraction on an extra source,
//              click 0.8 for 0.01 s
//   ObjectCompletionFeedback  a cheer, spatial, on an extra source
// Extra sources are added to the slot's object for that one sound.
#include "engine/scene/Component.h"
#include "engine/xr/XrBackend.h"
#include "menu/SlotState.h"

namespace eng {
class AudioSource;
}
namespace Vorn::Core {
class Core_InputGetter;
}
namespace Vorn::Menu {
class SO_SceneObject;
}

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_MenuSelectionSoundAndHaptics final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<Vorn::Core::Core_InputGetter> _inputGetter; // looked up in the loaded scenes when not set
    Vorn::Menu::SlotState LocalSlotState = Vorn::Menu::SlotState::none;
    eng::Ref<eng::AudioSource> _source; // of this object, taken when created

    void Select(eng::XrNode node, const Vorn::Menu::SO_SceneObject* sceneObject);
    void Interact(eng::XrNode node);
    void ObjectCompletionFeedback();

    void OnCreate() override;

private:
    eng::AudioSource& ExtraSource();
    void Click(eng::XrNode node, float amplitude, float duration);
};

} // namespace Vorn::Sound
