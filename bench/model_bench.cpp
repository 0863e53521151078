// Loading an OBJ whose single face has 200,000 corners, from memory: the
// text is parsed and the face cut into 199,998 triangles. A convex face, a
// star (every other corner reflex) and a comb (long thin teeth).
#include "engine/mesh/ModelLoader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

enum Shape { kCircle, kStar, kComb };

// Builds OBJ text with one vertex per corner and a single face that lists them all
// counterclockwise. The comb rounds the corner count down to a multiple of four.
std::string FaceObj(Shape shape, int corners) {
    std::vector<std::pair<double, double>> points;
    if (shape == kComb) {
        const int teeth = corners / 4;
        points = {{0, 0}, {2.0 * teeth - 1, 0}};
        // Walks back from right to left over the teeth, two tip corners each, with two valley
        // corners between neighbours. Eight corners give two teeth: (0,0), (3,0), (3,3), (2,3),
        // (2,1), (1,1), (1,3), (0,3).
        for (int t = teeth - 1; t >= 0; --t) {
            const double x = 2.0 * t;
            points.insert(points.end(), {{x + 1, 3}, {x, 3}});
            if (t > 0) points.insert(points.end(), {{x, 1}, {x - 1, 1}});
        }
    } else {
        for (int k = 0; k < corners; ++k) {
            // Odd corners of the star sit at half radius; an even count keeps the alternation
            // intact where the outline closes.
            const double a = 6.283185307179586 * k / corners, r = shape == kStar && k % 2 ? 0.5 : 1.0;
            points.push_back({r * std::cos(a), r * std::sin(a)});
        }
    }
    std::string text;
    char line[96];
    for (const auto& [x, y] : points) {
        std::snprintf(line, sizeof line, "v %.9g %.9g 0\n", x, y);
        text += line;
    }
    text += "f";
    // OBJ indices start at 1, and the bound is the points really made, which may be fewer than the
    // corners asked for.
    for (std::size_t k = 1; k <= points.size(); ++k) text += " " + std::to_string(k);
    return text + "\n";
}

void BM_LoadBigObjFace(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    // Built before the loop, so the timing covers loading only.
    const std::string text = FaceObj(shape, static_cast<int>(state.range(1)));
    std::size_t triangles = 0;
    for (auto _ : state) {
        const eng::ModelLoadResult result = eng::LoadModelFromMemory(text, eng::ModelFormat::Obj, "face.obj");
        if (!result) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        triangles = result.mesh->TriangleCount();
        benchmark::DoNotOptimize(result.mesh->indices.data());
    }
    state.SetLabel(shape == kCircle ? "convex" : shape == kStar ? "star" : "comb");
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_LoadBigObjFace)
    ->Args({kCircle, 200'000})
    ->Args({kStar, 200'000})
    ->Args({kComb, 200'000})
    ->Unit(benchmark::kMillisecond);

} // namespace
