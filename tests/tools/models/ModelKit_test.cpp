// The modelling kit: every shape and edit leaves a closed, outward-wound,
// welded surface, and the polygon triangulation covers each polygon exactly.
#include "content/ModelChecks.h"
#include "tools/models/ModelKit.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace tools::models;

// The z part of the 3D cross product: positive when b lies counter-clockwise of a, and twice the
// signed area of the triangle they span.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, positive for a counter-clockwise outline; the modulo joins the last corner to the
// first. The unit square's edges give 0 + 1 + 1 + 0 = 2, so its area is 1.
float Area(const std::vector<glm::vec2>& polygon) {
    float area = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) area += Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    return area / 2.0f;
}

TEST(Triangulate, CoversEachPolygonWithCounterClockwiseTriangles) {
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, at radius 1 and 0.4 in turn, so every odd corner is a
        // notch.
        const float angle = glm::pi<float>() * static_cast<float>(i) / 5.0f;
        const float radius = i % 2 == 0 ? 1.0f : 0.4f;
        star.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    const std::vector<std::vector<glm::vec2>> polygons = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        star,
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},         // an L
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}},         // points in line on both long sides
        {{0, 0}, {4, 0}, {4, 3}, {3, 1}, {2, 3}, {1, 1}, {0, 3}}, // a crown with deep notches
    };
    for (const auto& polygon : polygons) {
        SCOPED_TRACE(polygon.size());
        const std::vector<int> triangles = Triangulate(polygon);
        // A simple polygon of n corners splits into n - 2 triangles, so the six-corner rectangle
        // needs 4, or 12 indices. It is an ASSERT because the loop below reads indices in threes.
        ASSERT_EQ(triangles.size(), 3 * (polygon.size() - 2));
        float covered = 0.0f;
        std::set<int> corners;
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            const glm::vec2 a = polygon[static_cast<std::size_t>(triangles[t])];
            const glm::vec2 b = polygon[static_cast<std::size_t>(triangles[t + 1])];
            const glm::vec2 c = polygon[static_cast<std::size_t>(triangles[t + 2])];
            const float twice = Cross(b - a, c - a);
            // Strictly above zero, so a triangle of no area cut from three points in line fails as
            // well as a clockwise one.
            EXPECT_GT(twice, 0.0f) << "triangle " << t / 3 << " is not counter-clockwise";
            covered += twice / 2.0f;
            corners.insert(triangles.begin() + static_cast<std::ptrdiff_t>(t),
                           triangles.begin() + static_cast<std::ptrdiff_t>(t + 3));
        }
        // With no negative areas to cancel, a sum above the polygon's shows overlap or spill, and
        // one below it shows a gap.
        EXPECT_NEAR(covered, Area(polygon), 1e-5f);
        // Points in line must be used too: skipping one would leave a neighbouring face's vertex
        // in the middle of an edge, and the surface would be open there.
        EXPECT_EQ(corners.size(), polygon.size());
    }
}

TEST(ModelKit, ShapesAndEditsKeepAClosedOutwardSurface) {
    struct Case {
        const char* what;
        std::function<void(PolyMesh&)> build;
        // Count after ToMesh has cut each face into triangles, so a quad counts as 2. The sums in
        // the table follow the steps of each build.
        std::size_t triangles;
    };
    const Case cases[] = {
        {"lathe between two poles",
         [](PolyMesh& m) {
             // The two points at radius 0 are poles: each closes with a fan of 5 triangles onto
             // the single middle ring.
             Lathe(m, {{0, 0}, {1, 0.5f}, {0, 1}}, 5);
         },
         10},
        {"lathe with flat caps",
         [](PolyMesh& m) {
             // Neither end reaches the axis, so each gets a hexagonal cap of 6 - 2 = 4 triangles;
             // the 6 side quads give 12.
             Lathe(m, {{1, 0}, {1, 1}}, 6);
         },
         4 + 12 + 4},
        {"lathe of a closed profile (a ring)",
         [](PolyMesh& m) {
             // The last argument joins the profile's end to its start, so there are no caps: 4
             // profile edges x 8 segments x 2 triangles.
             Lathe(m, {{1, -0.1f}, {2, -0.1f}, {2, 0.1f}, {1, 0.1f}}, 8, 0.0f, true);
         },
         64},
        {"outline swept between poles",
         [](PolyMesh& m) {
             ExtrudeOutline(m, Circle(5, 1.0f), {{-1, 0}, {0, 1}, {1, 0}});
         },
         10},
        {"outline swept through bevels",
         [](PolyMesh& m) {
             // The L has 6 corners: 4 triangles for each cap, and 6 quads in each of the two bands
             // between the three profile points.
             ExtrudeOutline(m, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {{-1, 0.8f}, {0, 1}, {1, 0.8f}});
         },
         2 * 4 + 2 * 12},
        {"box with a face extruded twice",
         [](PolyMesh& m) {
             Box(m, glm::vec3(-1), glm::vec3(1));
             // The index must go on naming the moved cap after an edit, since the second extrusion
             // starts from it. Each extrusion adds 4 side quads, or 8 triangles.
             const int top = m.FaceNearest({0, 1, 0});
             ExtrudeFace(m, top, 0.5f, 0.8f);
             ExtrudeFace(m, top, 0.5f, 0.5f);
         },
         12 + 8 + 8},
        {"box with an inset pushed in",
         [](PolyMesh& m) {
             Box(m, glm::vec3(-1), glm::vec3(1));
             const int front = m.FaceNearest({0, 0, 1});
             // The inset adds a rim of 4 quads and leaves the index on the inner face; the
             // negative distance then pushes that face into the box, adding 4 walls.
             InsetFace(m, front, 0.4f);
             ExtrudeFace(m, front, -0.5f);
         },
         12 + 8 + 8},
        {"box with a corner quad raised",
         [](PolyMesh& m) {
             Box(m, glm::vec3(-1), glm::vec3(1));
             const int top = m.FaceNearest({0, 1, 0});
             InsetQuad(m, top, 0.1f, 0.3f, 0.6f, 0.9f);
             ExtrudeFace(m, top, 0.3f);
         },
         12 + 8 + 8},
        {"box with a poked face",
         [](PolyMesh& m) {
             Box(m, glm::vec3(-1), glm::vec3(1));
             const int side = m.FaceNearest({1, 0, 0});
             // The quad's 2 triangles become 4 that meet at the new point, a gain of 2.
             PokeFace(m, side, {1.5f, 0, 0});
         },
         12 + 2},
        {"box with a tunnel bridged through it",
         [](PolyMesh& m) {
             Box(m, glm::vec3(-1), glm::vec3(1));
             const int front = m.FaceNearest({0, 0, 1});
             const int back = m.FaceNearest({0, 0, -1});
             InsetFace(m, front, 0.5f);
             InsetFace(m, back, 0.5f);
             // Both inner faces go (-4), their inset rims stay (+16), and 4 wall quads join the
             // two holes (+8).
             BridgeFaces(m, front, back);
         },
         12 - 4 + 16 + 8},
        {"box with a handle bent round and bridged back",
         [](PolyMesh& m) {
             // The eighth of a turn points the flat sides, not the corners, along the axes, so a
             // side faces +x at about 0.707. The five rings make four bands, whose top and bottom
             // ones are picked below.
             Lathe(m, {{1, 0}, {1, 0.3f}, {1, 0.5f}, {1, 0.7f}, {1, 1}}, 4, glm::pi<float>() / 4.0f);
             OrientOutward(m);
             const int upper = m.FaceNearest({0.7f, 0.85f, 0});
             const int lower = m.FaceNearest({0.7f, 0.15f, 0});
             ExtrudeFace(m, upper, 0.3f);
             // The pivot is level with the middle of the two bands, so two quarter turns carry the
             // face from height 0.85 to 0.15 and leave it facing back at the lower band.
             const glm::vec3 bend(m.Centroid(upper).x, 0.5f, 0.0f);
             for (int i = 0; i < 2; ++i)
                 ExtrudeFace(m, upper, About(bend, glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), {0, 0, 1})));
             BridgeFaces(m, upper, lower);
         },
         4 + 32 + 8 + 16 - 4 + 8},
        {"subdivided sphere",
         [](PolyMesh& m) {
             Icosahedron(m);
             // Each of the 20 faces is split into 4.
             SubdivideTriangles(m, true);
         },
         80},
        {"two parts side by side",
         [](PolyMesh& m) {
             Box(m, glm::vec3(0), glm::vec3(1));
             PolyMesh other;
             Octahedron(other);
             Transform(other, glm::translate(glm::mat4(1.0f), {3, 0, 0}));
             m.Append(other);
         },
         12 + 8},
        {"a tetrahedron turned inside out, then oriented",
         [](PolyMesh& m) {
             Tetrahedron(m);
             // Reversing every loop keeps the surface closed but makes its volume negative, which
             // CheckModel would report as wound inward if OrientOutward did not turn it back.
             for (Loop& f : m.faces) std::reverse(f.begin(), f.end());
             OrientOutward(m);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyMesh poly;
        c.build(poly);
        const eng::Mesh mesh = ToMesh(poly, "test");
        const content::ModelReport report = content::CheckModel(mesh);
        for (const std::string& error : report.errors) ADD_FAILURE() << error;
        // Warnings fail too, and CheckModel warns about size and centring. Boxes 2 units wide pass
        // only because ToMesh rescales and centres them.
        for (const std::string& warning : report.warnings) ADD_FAILURE() << warning;
        EXPECT_TRUE(report.closed);
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
    }
}

TEST(ModelKit, ToMeshWeldsPartsThatMeetAndSizesTheResult) {
    // A cube built as six separate squares, each with its own corners.
    PolyMesh poly;
    PolyMesh box;
    Box(box, {1, 2, 3}, {5, 4, 4});
    for (const Loop& face : box.faces) {
        Loop own;
        // Each square gets 4 vertices of its own, so ToMesh receives 24 and must weld them to 8.
        for (int v : face) own.push_back(poly.AddVertex(box.vertices[static_cast<std::size_t>(v)]));
        poly.AddFace(own);
    }
    const eng::Mesh mesh = ToMesh(poly, "cube");
    EXPECT_EQ(mesh.VertexCount(), 8u);
    EXPECT_EQ(mesh.TriangleCount(), 12u);
    EXPECT_TRUE(content::CheckModel(mesh).closed);
    glm::vec3 lo = mesh.positions.front(), hi = lo;
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The 4 x 2 x 1 box is scaled by one factor, 0.5 / 4 = 1/8, so its proportions hold: 0.5, 0.25
    // and 0.125.
    EXPECT_FLOAT_EQ(hi.x - lo.x, 0.5f);
    EXPECT_FLOAT_EQ(hi.y - lo.y, 0.25f);
    EXPECT_FLOAT_EQ(hi.z - lo.z, 0.125f);
    // Opposite bounds cancel only when the box is centred on the origin; it was built around (3,
    // 3, 3.5).
    EXPECT_EQ(lo + hi, glm::vec3(0.0f));
}

} // namespace
