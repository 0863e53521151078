#pragma once
// Removes its own scene object (with everything under it) when it is
// created in a tutorial run (_sceneStarter's IsTutorial), so scenery a
// tutorial does not use never appears: the object never goes live and is
// gone at the end of the frame.
#include "engine/scene/Component.h"

namespace Vorn::Menu {

class SO_SceneStarter;

class Mesh_DestroySelfIfTutorial final : public eng::Component {
public:
    SO_SceneStarter* _sceneStarter = nullptr;

    void OnCreate() override;
};

} // namespace Vorn::Menu
