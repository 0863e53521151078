#pragma once
// Gives the model object a trigger volume shaped like the chosen object (the
// convex hull of its mesh, in the model's space), so that the portal
// sequence can tell when the finished model is carried through the portal.
#include "engine/scene/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Menu {
class SO_SceneStarter;
}

namespace Vorn::MeshScene {

class Mesh_AddColliderToMesh final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _meshManager; // the model object
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;

    // Adds the volume once: a later call while it exists does nothing, so a
    // puzzle completed again after a reset does not stack a second volume.
    // Nothing happens without a model object or a chosen object with a mesh.
    void AddColliderToPortal();

private:
    eng::Ref<eng::Collider> m_added;
};

} // namespace Vorn::MeshScene
