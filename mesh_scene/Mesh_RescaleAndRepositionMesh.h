#pragma once
// The start of the portal sequence for the player and the model: the model
// becomes a child of the player rig, the rig goes back to the scene's
// origin at natural size (scale 1, no turn; the model, its child, moves with
// it), the published player scale becomes 1, the model-target marker joins
// the rig, and the model springs to its display size (the chosen object's
// GrabableModelScale, ease-out elastic over _rescaleTime). Half-way through
// the spring _onCompleteRescaling answers (the scene lets the player take the
// model from then on). Every change of parent keeps the world placement.
#include "blackboard/ValueVariables.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <vector>

namespace Vorn::Menu {
class SO_SceneStarter;
}

namespace Vorn::MeshScene {

class Mesh_RescaleAndRepositionMesh final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _meshTransform;
    eng::Ref<eng::GameObject> _xrRig;
    eng::Ref<eng::GameObject> _meshTarget;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;
    FloatVariable* _playerScale = nullptr;
    float _rescaleTime = 1;
    std::vector<std::function<void()>> _onCompleteRescaling;

    // Response to the start of the portal sequence. Missing references are
    // skipped; the model's display scale is 1 without a chosen object.
    void OnStartPortalSequence();
    eng::Routine MakeGrabeableTimer();
};

} // namespace Vorn::MeshScene
