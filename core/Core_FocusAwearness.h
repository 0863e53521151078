#pragma once
// Hides the listed objects while the headset's system has the input focus
// (its system menu is shown) and shows them again when the game gets it back
// (eng::XrInput's focus notifications; on the desktop, the window losing and
// regaining the keyboard focus).
//
// For the first `_maxVertexStartTime` + 0.01 s of the scene (the puzzle's
// vertices are still popping in) a focus loss hides nothing; without
// `_vertexTiming` losses count from the start. A focus return always shows
// every listed object. Listed objects that have been destroyed, or never
// set, are skipped. Disabled, the component ignores focus changes.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "mesh_scene/SO_VertexAnimationSettings.h"

#include <cstdint>
#include <vector>

namespace Vorn::Core {

class Core_FocusAwearness final : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> _objectsToEnable;
    const Vorn::MeshScene::SO_VertexAnimationSettings* _vertexTiming = nullptr;
    bool _canDeleteObjects = false;

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnInputFocusLost();
    void OnInputFocusAcquired();

private:
    eng::Routine AllowHiding();
    void SetListedActive(bool active);

    std::uint64_t m_lostToken = 0;
    std::uint64_t m_acquiredToken = 0;
};

} // namespace Vorn::Core
