#include "mesh_scene/Mesh_SpawnPortalParticles.h"

#include "engine/scene/Collider.h"

namespace Vorn::MeshScene {

void Mesh_SpawnPortalParticles::OnCreate() {
    if (_particleObject) _particleObject->SetActive(false);
}

void Mesh_SpawnPortalParticles::OnTriggerEnter(eng::Collider& other) {
    const eng::GameObject& crossing = other.Owner();
    if (!crossing.CompareTag(_meshTag)) return;
    if (eng::GameObject* particles = _particleObject.get()) {
        particles->SetPosition(crossing.Position());
        particles->SetParent(nullptr, true);
        particles->SetActive(false); // a second crossing bursts again
        particles->SetActive(true);
    }
    // A response may end this component's object; the list is copied first.
    const auto responses = _onObjectPortalCollision;
    for (const auto& response : responses)
        if (response) response();
}

} // namespace Vorn::MeshScene
