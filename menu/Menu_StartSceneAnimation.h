#pragma once
// The animation companion of an object slot, on the slot's object: spins the
// slot's model (faster while pointed at and once chosen), shrinks it away when
// the slot is chosen, and plays the celebration of a newly completed object.
// A Locked slot has no model and no spinner: Select, Deselect and Interact
// then do nothing.
#include "engine/scene/Component.h"
#include "menu/SlotState.h"

namespace eng {
class GameObject;
}

namespace Vorn::Menu {

class Menu_RotateTransform;
class SO_SceneStarter;

class Menu_StartSceneAnimation final : public eng::Component {
public:
    SO_SceneStarter* _sceneStarter = nullptr; // MenuSceneStartingTime times the shrink
    float _selectionRotationSpeed = 30;       // degrees per second
    eng::Ref<eng::GameObject> _completionParticleTemplate;
    SlotState LocalSlotState = SlotState::none;
    eng::Ref<Menu_RotateTransform> rotator;

    // Puts a new spinner on `model`, its current speed its resting speed.
    void InitializeRotation(eng::GameObject& model);
    void Select();
    void Deselect();
    // Shrinks `model` to nothing over MenuSceneStartingTime x 0.5 s (ease-in-out
    // expo) and spins it at the selection speed. A null model only spins.
    void Interact(eng::GameObject* model);
    // Clones the celebration template under this object, at its world
    // position, active. Nothing without a template.
    void ObjectCompletionFeedback();
};

} // namespace Vorn::Menu
