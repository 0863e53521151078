#pragma once
// Where a puzzle model goes and how big it is, before the puzzle is built.
//
// The puzzle is played at the model's own size, in metres, so a model
// brought in from outside the packs is first scaled to the size of an
// authored object (FitModelToPlaySpace). At the start of the puzzle scene
// the model then floats before the player's eyes, far enough away that all
// of it is in view (FramedModelPosition). A headset reports the player's
// own height only after the scene has started; it gets its own placement
// then, and this one is the start for a desk player.
#include "engine/mesh/Mesh.h"

#include <glm/vec3.hpp>

#include <vector>

namespace Vorn::MeshScene {

// The largest side of a model's bounding box, in metres, once fitted to the
// play space: that of the objects in the packs.
inline constexpr float kPlaySpaceModelSize = 0.5f;

// A sphere around every position: the middle of their bounding box, and the
// distance from there to the farthest one. Radius 0 for no position.
struct ModelBounds {
    glm::vec3 centre{0};
    float radius = 0;
    float largestSide = 0; // of the bounding box
};
ModelBounds BoundsOf(const std::vector<glm::vec3>& positions);

// What FitModelToPlaySpace did: the factor applied to every position, and
// the largest side of the bounding box before and after.
struct PlaySpaceFit {
    float scale = 1;
    float sizeBefore = 0;
    float sizeAfter = 0;
};
// Scales `mesh` about its origin so that the largest side of its bounding
// box is `size` metres, whatever the units it was made in. A mesh with no
// extent (empty, one point) or a non-finite position is left as it is,
// with scale 1: there is nothing to size.
PlaySpaceFit FitModelToPlaySpace(eng::Mesh& mesh, float size = kPlaySpaceModelSize);

// The view a model is framed for at the start: an eye at `eye` looking
// level along +Z, with this vertical field of view (degrees) and this
// width / height.
struct FramingView {
    glm::vec3 eye{0};
    float verticalFovDegrees = 65;
    float aspect = 16.0f / 9.0f;
};
// The position for a model object (unrotated, unit scale, positions in its
// local space) that puts the middle of the model's bounds at eye height
// straight ahead, at the distance where the bounds, grown by `padding`
// metres (a vertex sphere's radius, say), fill at most 80% of the narrower
// half of the view. A metre straight ahead when the mesh has no position
// or a non-finite one.
glm::vec3 FramedModelPosition(const eng::Mesh& mesh, const FramingView& view, float padding = 0);

} // namespace Vorn::MeshScene
