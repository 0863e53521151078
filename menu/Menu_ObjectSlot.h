#pragma once
// One object of a pack in the menu: a sphere (this component's object) with a
// small model beside it under the same parent. Its look follows its state,
// given once by the pack catalogue when the menu starts (Initialize):
//   Complete   the object's model in its MeshColor, spinning;
//   NextModel  the mystery shape coloured with MeshColor ("_MatColor"), spinning,
//              in the incognito sphere;
//   Locked     no model, the locked sphere material, a smaller sphere.
// Pointed at (Select) it swells and spins faster with a sound and a click;
// pressed (Interact) a Locked slot bounces with a warning and starts nothing,
// any other stores its object in the scene starter, switches the pointer's
// input off, raises StartMenuSceneEvent and loads "Main" MenuSceneStartingTime
// seconds later through the scene's Menu_ObjectSceneStarter.
// Select and Deselect are idempotent (_isExpanded).
#include "engine/scene/Component.h"
#include "menu/IButtonInteraction.h"
#include "menu/SlotState.h"

namespace eng {
class GameObject;
}
namespace Vorn::Sound {
class Sound_MenuSelectionSoundAndHaptics;
}

namespace Vorn::Menu {

class Menu_ObjectSceneStarter;
class Menu_StartSceneAnimation;
class SO_SceneObject;
class SO_SlotSettings;

class Menu_ObjectSlot final : public eng::Component, public IButtonInteraction {
public:
    SO_SlotSettings* _slotSettings = nullptr;
    eng::Ref<Menu_ObjectSceneStarter> _sceneLoader; // looked up in the loaded scenes when not set
    eng::Ref<eng::GameObject> _menuObjectModel;
    SO_SceneObject* SceneObject = nullptr;
    eng::Ref<Vorn::Sound::Sound_MenuSelectionSoundAndHaptics> _soundAndHaptics; // on this object
    eng::Ref<Menu_StartSceneAnimation> _animation;                              // on this object
    bool _isExpanded = false;
    SlotState _slotState = SlotState::none;

    void Initialize(SlotState slotState);
    void Select(eng::XrNode node) override;
    void Deselect(eng::XrNode node) override;
    void Interact(eng::XrNode node) override;
    void ObjectCompletionFeedback();
    void FireworksSound();
    void CancelTweenIfTweening();

    void OnCreate() override;

private:
    float RestingScale() const;
    void TweenScale(float to, float duration);
};

} // namespace Vorn::Menu
