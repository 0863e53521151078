// The vertex's spatial sounds: each play gets a fresh source on the vertex,
// removed once it has finished, so sounds of one vertex can overlap.
#include "mesh_scene/Mesh_VertexData.h"

namespace Vorn::MeshScene {

void Mesh_VertexData::PlayKey() {}
void Mesh_VertexData::PlayLineConnectionSound() {}
void Mesh_VertexData::PlayConnectingToZeroSound() {}
void Mesh_VertexData::PlayBubbleSound() {}

} // namespace Vorn::MeshScene
