#pragma once
// On the portal's trigger volume: the burst where the model crosses. The
// particle object is hidden when this is created. When a volume whose object
// carries _meshTag enters the portal's volume, the particle object moves to
// that object's world position, leaves its parent (so it stays there while
// the portal moves or closes), shows (a burst restarts each time it is
// shown) and _onObjectPortalCollision answers.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace Vorn::MeshScene {

class Mesh_SpawnPortalParticles final : public eng::Component {
public:
    std::string _meshTag = "Object";
    eng::Ref<eng::GameObject> _particleObject;
    std::vector<std::function<void()>> _onObjectPortalCollision;

    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;
};

} // namespace Vorn::MeshScene
