#include "mesh_scene/Mesh_ModelFraming.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vorn::MeshScene {
namespace {
// The share of the narrower half-angle of the view the bounds may take:
// the rest is a margin around the model, so that no vertex sits on an edge.
constexpr float kViewFill = 0.8f;

// A position that is not a number would slip through every comparison.
bool AllFinite(const std::vector<glm::vec3>& positions) {
    return std::all_of(positions.begin(), positions.end(), [](const glm::vec3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}
} // namespace

ModelBounds BoundsOf(const std::vector<glm::vec3>& positions) {
    ModelBounds bounds;
    if (positions.empty()) return bounds;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds.centre = (lo + hi) * 0.5f;
    const glm::vec3 extent = hi - lo;
    bounds.largestSide = std::max({extent.x, extent.y, extent.z});
    for (const glm::vec3& p : positions) bounds.radius = std::max(bounds.radius, glm::distance(p, bounds.centre));
    return bounds;
}

PlaySpaceFit FitModelToPlaySpace(eng::Mesh& mesh, float size) {
    PlaySpaceFit fit;
    if (!AllFinite(mesh.positions)) return fit;
    const ModelBounds bounds = BoundsOf(mesh.positions);
    fit.sizeBefore = fit.sizeAfter = bounds.largestSide;
    const float scale = size / bounds.largestSide;
    if (!(bounds.largestSide > 0) || !std::isfinite(bounds.largestSide) || !std::isfinite(scale) || !(size > 0))
        return fit;
    for (glm::vec3& p : mesh.positions) p *= scale;
    mesh.MarkChanged();
    fit.scale = scale;
    fit.sizeAfter = BoundsOf(mesh.positions).largestSide;
    return fit;
}

glm::vec3 FramedModelPosition(const eng::Mesh& mesh, const FramingView& view, float padding) {
    const glm::vec3 ahead = view.eye + glm::vec3(0, 0, 1);
    if (mesh.positions.empty() || !AllFinite(mesh.positions)) return ahead;
    const ModelBounds bounds = BoundsOf(mesh.positions);
    const float halfVertical = glm::radians(std::clamp(view.verticalFovDegrees, 1.0f, 179.0f)) * 0.5f;
    const float aspect = view.aspect > 0 && std::isfinite(view.aspect) ? view.aspect : 1.0f;
    const float halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
    const float halfAngle = kViewFill * std::min(halfVertical, halfHorizontal);
    // A sphere of radius r seen from distance d fills asin(r / d) of the view.
    const float distance = (bounds.radius + std::max(padding, 0.0f)) / std::sin(halfAngle);
    return view.eye + glm::vec3(0, 0, distance) - bounds.centre;
}

} // namespace Vorn::MeshScene
