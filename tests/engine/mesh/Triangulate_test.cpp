/*
 * Checks eng::TriangulatePolygon on ordinary, very large and degenerate polygons. Small builders
 * make flat 2D outlines, and the local Triangulate helper places one in 3D, runs the engine call
 * and condenses the outcome into a Checked record. Two tests compare that record with what a full
 * cut of n corners must give: n - 2 triangles, no corner left out, and triangle areas that add up
 * to the polygon's own. The degenerate test calls the engine directly and checks only counts and
 * index range, because some of its inputs have no normal to measure along.
 */
#include "engine/mesh/Triangulate.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using glm::vec2;
using glm::vec3;
using Outline = std::vector<vec2>;

// Even corners sit at the outer radius and odd ones at the inner, pi / tips apart, so the outline
// has 2 * tips corners and runs counter-clockwise.
Outline Star(int tips, float outer, float inner) {
    Outline out;
    for (int k = 0; k < 2 * tips; ++k) {
        const float a = static_cast<float>(k) * 3.14159265f / static_cast<float>(tips);
        const float r = k % 2 == 0 ? outer : inner;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// Equal radii turn the star into a regular polygon. The halving rounds an odd count down;
// Circle(12) is Star(6), with corners 30 degrees apart.
Outline Circle(int corners) { return Star(corners / 2, 1.0f, 1.0f); }

// A comb of `teeth` teeth pointing up from a bar: 4 corners a tooth plus 2.
Outline Comb(int teeth) {
    Outline out = {{0, 0}, {static_cast<float>(2 * teeth - 1), 0}};
    // Going from right to left keeps the outline counter-clockwise after the bar's lower edge.
    // Comb(2) gives (0,0), (3,0), (3,3), (2,3), (2,1), (1,1), (1,3), (0,3).
    for (int t = teeth - 1; t >= 0; --t) {
        const auto x = static_cast<float>(2 * t);
        out.insert(out.end(), {{x + 1, 3}, {x, 3}});
        // The notch leads to the next tooth on the left. Tooth 0 has none, as its left side closes
        // down to the first corner.
        if (t > 0) out.insert(out.end(), {{x, 1}, {x - 1, 1}});
    }
    return out;
}

Outline Reversed(Outline outline) {
    std::reverse(outline.begin(), outline.end());
    return outline;
}

struct Checked {
    std::size_t triangles = 0;
    double area = 0;        // of the triangles, unsigned, projected on the polygon's plane
    double polygonArea = 0; // half the Newell normal's length
    double mostFlipped = 0; // the most negative projected triangle area
    std::size_t unusedCorners = 0;
    // Also set when the indices already in the output were changed.
    bool foreignIndex = false; // an index that is none of the corners
};

// Places the outline in 3D (turned, moved, optionally bent by `bend`),
// triangulates it over corner indices that do not start at zero, and
// measures the result against the polygon.
Checked Triangulate(const Outline& outline, float bend, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const glm::quat turn = glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
    const vec3 offset(unit(random) * 10, unit(random) * 10, unit(random) * 10);
    // Five fillers make the first corner index 5, so a result that counts corners from zero names
    // a filler and is caught below.
    std::vector<vec3> positions(5, vec3(99)); // not part of the polygon
    std::vector<std::uint32_t> corners;
    for (const vec2& p : outline) {
        corners.push_back(static_cast<std::uint32_t>(positions.size()));
        // The bend acts on the outline's own z before the turn, so it lifts corners out of the
        // plane whatever the rotation.
        positions.push_back(offset + turn * vec3(p, bend * unit(random)));
    }
    std::vector<std::uint32_t> out = {7, 7, 7}; // appended to, never replaced
    eng::TriangulatePolygon(positions, corners, out);

    Checked result;
    glm::dvec3 newell(0);
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const glm::dvec3 p = positions[corners[k]], q = positions[corners[(k + 1) % corners.size()]];
        // Summed over the edges, this gives a vector twice as long as the polygon's area, pointing
        // by the winding. A clockwise outline gets the opposite normal, so triangles that follow
        // the outline measure positive either way.
        newell += glm::dvec3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
    }
    result.polygonArea = glm::length(newell) / 2;
    const glm::dvec3 normal = glm::normalize(newell);
    if (out.size() < 3 || !std::equal(out.begin(), out.begin() + 3, std::vector<std::uint32_t>{7, 7, 7}.begin()))
        result.foreignIndex = true;
    result.triangles = (out.size() - 3) / 3;
    std::vector<int> uses(positions.size(), 0);
    // Triple 0 is the 7, 7, 7 put there before the call.
    for (std::size_t t = 1; t < out.size() / 3; ++t) {
        const std::uint32_t* i = &out[3 * t];
        for (int k = 0; k < 3; ++k) {
            if (i[k] < 5 || i[k] >= positions.size())
                result.foreignIndex = true;
            else
                ++uses[i[k]];
        }
        // Stop before the lookups below, which would read past the positions on an index out of
        // range.
        if (result.foreignIndex) break;
        const glm::dvec3 a = positions[i[0]], b = positions[i[1]], c = positions[i[2]];
        const double area = glm::dot(glm::cross(b - a, c - a), normal) / 2;
        // Signed areas would let a flipped triangle cancel an overlap; unsigned ones make the sum
        // too large.
        result.area += std::abs(area);
        result.mostFlipped = std::min(result.mostFlipped, area);
    }
    for (std::uint32_t c : corners) result.unusedCorners += uses[c] == 0;
    return result;
}

TEST(Triangulate, CoversEveryPolygonExactlyWithNMinusTwoTriangles) {
    const Outline e = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {3, 4}, {3, 5}, {0, 5}};
    const struct {
        const char* label;
        Outline outline;
        float bend; // out of the plane, as a fraction of a unit
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0},
        {"convex 12-gon", Circle(12), 0},
        {"66-corner star", Star(33, 1.0f, 0.4f), 0},
        {"thin-armed star", Star(40, 1.0f, 0.05f), 0},
        {"E shape", e, 0},
        {"comb", Comb(12), 0},
        {"clockwise comb", Reversed(Comb(12)), 0},
        {"corners along the edges", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, 0},
        {"a corner on a diagonal", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, 0},
        {"bent star", Star(33, 1.0f, 0.4f), 0.01f},
        {"bent comb", Comb(12), 0.02f},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        // Each case gets its own seed, so placements differ between cases but repeat from run to
        // run.
        const Checked r = Triangulate(c.outline, c.bend, seed++);
        const std::size_t n = c.outline.size();
        EXPECT_FALSE(r.foreignIndex) << c.label;
        // Corners on a straight edge count too: the square with 8 corners must give 6 triangles,
        // not 2.
        EXPECT_EQ(r.triangles, n - 2) << c.label;
        EXPECT_EQ(r.unusedCorners, 0u) << c.label;
        EXPECT_NEAR(r.area, r.polygonArea, 1e-5 * r.polygonArea) << c.label << ": triangles overlap or leave gaps";
        // The small allowance is for triangles of almost no area, which rounding can push just
        // below zero.
        EXPECT_GT(r.mostFlipped, -1e-6 * r.polygonArea) << c.label << ": a triangle winds against the polygon";
    }
}

TEST(Triangulate, BigPolygonsStayExact) {
    // Large enough that a quadratic cut would take minutes.
    for (const auto& [label, outline] : {std::pair<std::string, Outline>{"200k circle", Circle(200'000)},
                                         {"40k star", Star(20'000, 1.0f, 0.5f)},
                                         {"40k comb", Comb(10'000)}}) {
        const Checked r = Triangulate(outline, 0, 7);
        EXPECT_EQ(r.triangles, outline.size() - 2) << label;
        EXPECT_EQ(r.unusedCorners, 0u) << label;
        // Looser than for the small outlines: corners of the 200k circle are about 3e-5 apart,
        // while floats near 10 step by about 1e-6.
        EXPECT_NEAR(r.area, r.polygonArea, 1e-4 * r.polygonArea) << label;
    }
}

// The count must hold even where no proper cut exists. The bow tie's two halves cancel to a zero
// normal, as do the line and the single point, so areas are not compared here.
TEST(Triangulate, DegeneratePolygonsStillGiveTheirCount) {
    const struct {
        const char* label;
        std::vector<vec3> positions;
    } cases[] = {
        {"all on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {"one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"self-crossing star", {{0, 1, 0}, {0.6f, -0.8f, 0}, {-0.95f, 0.3f, 0}, {0.95f, 0.3f, 0}, {-0.6f, -0.8f, 0}}},
        {"NaN corner", {{0, 0, 0}, {1, 0, 0}, {std::nanf(""), 1, 0}, {0, 1, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> corners(c.positions.size());
        std::iota(corners.begin(), corners.end(), 0u);
        std::vector<std::uint32_t> out;
        eng::TriangulatePolygon(c.positions, corners, out);
        EXPECT_EQ(out.size(), 3 * (corners.size() - 2)) << c.label;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](std::uint32_t i) { return i < corners.size(); }))
            << c.label;
    }
    // Two corners are the lower limit of the count: 3 * (2 - 2) is 0.
    std::vector<std::uint32_t> out;
    const std::vector<vec3> two = {{0, 0, 0}, {1, 0, 0}};
    eng::TriangulatePolygon(two, std::vector<std::uint32_t>{0, 1}, out);
    EXPECT_TRUE(out.empty()) << "two corners make no triangle";
}

} // namespace
