#pragma once
// On the object that carries the audio listener: each frame it takes the
// world position and rotation of _playerHead, so the listener follows the
// head exactly without being part of the camera's object. It moves in the
// late update, after the head's tracking, and its AudioListener (added after
// it) sends the pose in the same late update.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Sound {

class Sound_ListenerDecoupler final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _playerHead;
    eng::Ref<eng::GameObject> _transform; // this object, taken when created

    void OnCreate() override;
    void OnLateUpdate() override;
};

} // namespace Vorn::Sound
