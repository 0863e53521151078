/*
 * Follows the player's scale by rewriting the owner's local scale every frame; 2 gives 0.6.
 */
#include "mesh_scene/Mesh_ResizeParticle.h"

#include "engine/scene/GameObject.h"

namespace Vorn::MeshScene {

void Mesh_ResizeParticle::OnUpdate() {
    const float scale = _playerScale ? _playerScale->RuntimeValue : 1.0f;
    Owner().SetLocalScale(glm::vec3(scale * kScale));
}

} // namespace Vorn::MeshScene
