#pragma once
// Splitting model polygons into triangles.
//
// TriangulatePolygon splits one polygon, given as its corners (indices into
// `positions`, in ring order), into exactly corners.size() - 2 triangles that
// use only those corners, and appends them to `out`, three indices each,
// winding as the polygon winds. A polygon of fewer than three corners adds
// nothing.
//
// The polygon is projected onto its own plane (the plane through its Newell
// normal, so slightly bent faces work too) and cut by ear clipping. A simple
// polygon, convex or not, is covered exactly: the triangles do not overlap
// and their areas add up to the polygon's. A self-crossing or degenerate
// polygon still gets its n - 2 triangles, some of which may overlap or be
// flat (PrepareGameModel drops the ones that name one vertex twice).
//
// Time is linear for a convex polygon; otherwise each ear test looks only at
// the non-convex corners near it (a grid over them), so a big star-like face
// stays close to linear. A long straight run of corners facing a far corner
// (the base of a comb of many thousand teeth) must be fanned with long thin
// ears, and costs time quadratic in the run's length.
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace eng {

void TriangulatePolygon(const std::vector<glm::vec3>& positions, std::span<const std::uint32_t> corners,
                        std::vector<std::uint32_t>& out);

} // namespace eng
