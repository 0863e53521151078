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
// the non-convex corners its triangle may reach (a box tree over them), so
// big stars and combs stay close to linear too.
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace eng {

void TriangulatePolygon(const std::vector<glm::vec3>& positions, std::span<const std::uint32_t> corners,
                        std::vector<std::uint32_t>& out);

} // namespace eng
