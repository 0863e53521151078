// The puzzle state's line list against a plain list, over a long seeded
// sequence of adds, removals and clears: its order, its count, membership,
// and the lines between every two end ids, including ends that share an id,
// a missing end (-1) and ids too large for a chain of their own.
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace Vorn::MeshScene;

struct Listed {
    Mesh_Line* line;
    int a, b;
};

TEST(LineList, KeepsThePlainListsOrderAndFindsTheLinesBetweenAnyTwoEnds) {
    testing_support::TestWorld t;
    eng::Scene& scene = t.NewScene();
    SO_MeshState state;
    const std::vector<int> ids = {0, 1, 2, 3, 4, 5, -1, 5'000'000};
    std::vector<Mesh_VertexData*> vertices;
    for (int id : ids) {
        auto& v = scene.CreateObject("vertex").Add<Mesh_VertexData>();
        v.VertexID = id;
        vertices.push_back(&v);
    }

    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    std::vector<Mesh_Line*> made;
    std::vector<Listed> plain;
    for (int step = 0; step < 3000; ++step) {
        const std::size_t op = pick(100);
        if (op < 55 || plain.empty()) {
            // Either end may be any vertex, the same one included.
            auto& line = scene.CreateObject("line").Add<Mesh_Line>();
            const std::size_t a = pick(ids.size()), b = pick(ids.size());
            line.InVertex = vertices[a];
            line.OutVertex = vertices[b];
            line._meshState = &state;
            line.CreateFalseLine();
            made.push_back(&line);
            plain.push_back({&line, ids[a], ids[b]});
        } else if (op < 99) {
            const std::size_t i = pick(plain.size());
            ASSERT_TRUE(state.Lines.Remove(*plain[i].line));
            ASSERT_FALSE(state.Lines.Remove(*plain[i].line)) << "a line goes once";
            plain.erase(plain.begin() + std::ptrdiff_t(i));
        } else {
            state.Lines.Clear();
            plain.clear();
        }

        ASSERT_EQ(state.Lines.Count(), plain.size()) << "step " << step;
        const auto listed = state.Lines.ToVector();
        ASSERT_EQ(listed.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(listed[i].get(), plain[i].line) << "step " << step;
        if (step % 10 != 0) continue;
        for (Mesh_Line* line : made) {
            const bool in = std::any_of(plain.begin(), plain.end(), [&](const Listed& l) { return l.line == line; });
            ASSERT_EQ(state.Lines.Contains(*line), in) << "step " << step;
        }
        for (int a : ids)
            for (int b : ids) {
                std::vector<Mesh_Line*> expected;
                for (const Listed& l : plain)
                    if ((l.a == a && l.b == b) || (l.a == b && l.b == a)) expected.push_back(l.line);
                std::vector<Mesh_Line*> between;
                for (const auto& ref : state.Lines.Between(a, b)) between.push_back(ref.get());
                ASSERT_EQ(between, expected) << "step " << step << ", between " << a << " and " << b;
            }
    }
}

} // namespace
