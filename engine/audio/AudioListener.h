#pragma once
// Where the player hears from: the pose of this component's object, sent to
// the audio output after every frame's updates. With several listeners
// enabled, the one enabled last is heard; when it is disabled, the one
// enabled before it takes over.
#include "engine/scene/Component.h"

namespace eng {

class AudioListener final : public Component {
public:
    // The listener that is heard now; null when none is enabled.
    static AudioListener* Active();

    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void SendPose() const;
};

} // namespace eng
