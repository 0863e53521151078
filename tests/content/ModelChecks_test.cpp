// CheckModel: each fault of a puzzle model is told apart, as an error when it
// makes the model unplayable and as a warning when it only looks wrong.
#include "content/ModelChecks.h"
#include "engine/mesh/MeshGenerators.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using content::CheckModel;
using content::ModelReport;

// Looks for part of a line, so the expected messages can leave out details that do not matter to
// the case.
bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(ModelChecks, AWeldedClosedCubeIsClean) {
    // The cases below build on these counts: with 12 triangles and 8 vertices, the first triangle
    // appended is number 12 and the first vertex appended is number 8.
    const ModelReport report = CheckModel(eng::MakeCube());
    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_TRUE(report.closed);
    EXPECT_FALSE(report.flat);
    EXPECT_EQ(report.triangles, 12u);
    EXPECT_EQ(report.vertices, 8u);
}

TEST(ModelChecks, AFlatOpenShapeIsCleanAndFlat) {
    eng::Mesh square;
    // A square of side 0.5 in the plane z = 0, centred on the origin. Its four outer edges belong
    // to one triangle each, yet no warning is expected, because a flat shape is not meant to be
    // closed.
    square.positions = {{-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, 0.25f, 0}};
    square.indices = {0, 1, 2, 0, 2, 3};
    const ModelReport report = CheckModel(square);
    EXPECT_TRUE(report.errors.empty());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    EXPECT_TRUE(report.flat);
}

TEST(ModelChecks, EachFaultIsReported) {
    struct Case {
        const char* what;
        std::function<void(eng::Mesh&)> spoil;
        const char* message;
        bool error; // an error, or only a warning
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first case, 12 triangles with their own corners make 36 vertices for 8 positions, so
    // 28 of them are repeats.
    const Case cases[] = {
        {"every triangle with its own corners", [](eng::Mesh& m) { m = eng::MakeFlatShaded(m); },
         "not welded: 28 vertices", true},
        {"an index past the vertices", [](eng::Mesh& m) { m.indices[4] = 8; }, "1 indices name no vertex", true},
        {"a partial triangle",
         [](eng::Mesh& m) {
             // With 36 + 2 = 38 indices, 2 are left over after the last whole triangle.
             m.indices.insert(m.indices.end(), {0, 1});
         },
         "2 trailing indices", true},
        {"a position that is not a number", [nan](eng::Mesh& m) { m.positions[3].y = nan; }, "not finite", true},
        {"a triangle naming a vertex twice",
         [](eng::Mesh& m) {
             m.indices.insert(m.indices.end(), {0, 0, 1});
         },
         "1 degenerate triangles (first: triangle 12)", true},
        {"a triangle along a line",
         [](eng::Mesh& m) {
             // The midpoint of an edge becomes vertex 8. Triangle 0, 8, 1 then has three different
             // indices but no area, so comparing indices is not enough to find it.
             m.positions.push_back((m.positions[0] + m.positions[1]) * 0.5f);
             m.indices.insert(m.indices.end(), {0, 8, 1});
         },
         "1 degenerate triangles", true},
        {"a repeated triangle",
         [](eng::Mesh& m) {
             // These are the corners of triangle 1 starting from its last one, so a repeat has to
             // be recognised whichever corner comes first.
             m.indices.insert(m.indices.end(), {m.indices[5], m.indices[3], m.indices[4]});
         },
         "1 duplicate triangles (first: triangle 12 repeats 1)", true},
        {"a vertex in no triangle",
         [](eng::Mesh& m) {
             // The new vertex 8 lies at the cube's centre and no index refers to it.
             m.positions.push_back({0, 0, 0});
         },
         "1 vertices belong to no triangle", true},
        {"no triangles", [](eng::Mesh& m) { m.indices.clear(); }, "no triangles", true},
        {"a missing triangle", [](eng::Mesh& m) { m.indices.resize(33); }, "not closed: 3 open edges", false},
        {"one triangle turned over", [](eng::Mesh& m) { std::swap(m.indices[0], m.indices[1]); },
         "winding flips across 3 edges", false},
        {"every triangle turned over",
         [](eng::Mesh& m) {
             // With every triangle reversed, neighbours still agree with each other, so there is
             // no flip to report and just the inward direction gives the fault away.
             for (std::size_t t = 0; t < m.indices.size(); t += 3) std::swap(m.indices[t], m.indices[t + 1]);
         },
         "wound inward", false},
        {"a fin on an edge",
         [](eng::Mesh& m) {
             m.positions.push_back({0.6f, 0.6f, 0.0f});
             // The edge between these two corners already belongs to two triangles, and the fin to
             // the new vertex 8 makes a third.
             m.indices.insert(m.indices.end(), {m.indices[0], m.indices[1], 8});
         },
         "edges shared by more than two triangles", false},
        {"two cubes through each other",
         [](eng::Mesh& m) {
             const eng::Mesh other = eng::MakeCube();
             // The second cube's vertices are appended after the first 8, so its indices move up
             // by 8. Its offset is smaller than the cube's side, which makes the two surfaces
             // cross.
             for (std::uint32_t i : other.indices) m.indices.push_back(i + 8);
             for (glm::vec3 p : other.positions) m.positions.push_back(p + glm::vec3(0.2f, 0.1f, 0.05f));
         },
         "surface cuts through itself", false},
        {"four times too large",
         [](eng::Mesh& m) {
             // The cube's side of 0.5 m becomes 2 m.
             for (glm::vec3& p : m.positions) p *= 4.0f;
         },
         "largest side 2 m", false},
        {"off the origin",
         [](eng::Mesh& m) {
             for (glm::vec3& p : m.positions) p.x += 0.3f;
         },
         "not centred", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Mesh mesh = eng::MakeCube();
        c.spoil(mesh);
        const ModelReport report = CheckModel(mesh);
        // The message must be in the list that fits its severity; an error reported as a warning,
        // or the reverse, fails the case.
        const std::vector<std::string>& found = c.error ? report.errors : report.warnings;
        EXPECT_TRUE(Mentions(found, c.message)) << (found.empty() ? "nothing reported" : found.front());
        // A fault of appearance must not also produce an error, as that would mark a playable
        // model as unplayable.
        if (!c.error) {
            EXPECT_TRUE(report.errors.empty()) << report.errors.front();
        }
    }
}

} // namespace
