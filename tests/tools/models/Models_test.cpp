// The generated models: fit to play, in the shapes and numbers the game
// needs, and equal to what assets/models holds.
#include "content/ContentCheck.h"
#include "content/ModelChecks.h"
#include "engine/assets/AssetRoot.h"
#include "engine/mesh/ModelLoader.h"
#include "tools/models/Models.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using tools::models::GeneratedModel;

// Generated on the first call and kept until the process ends, so the tests share one set and
// references into it stay valid.
const std::vector<GeneratedModel>& AllModels() {
    static const std::vector<GeneratedModel> models = tools::models::GenerateAllModels();
    return models;
}

TEST(GeneratedModels, EveryModelPassesTheContentChecksWithoutWarnings) {
    std::set<std::string> names;
    for (const GeneratedModel& model : AllModels()) {
        SCOPED_TRACE(model.name);
        // Names also become file names, so two models of one name would claim the same .gltf file.
        EXPECT_TRUE(names.insert(model.name).second) << "name used twice";
        const content::ModelReport report = content::CheckModel(model.mesh);
        for (const std::string& error : report.errors) ADD_FAILURE() << error;
        for (const std::string& warning : report.warnings) ADD_FAILURE() << warning;
        // These two are single-sided sheets with open edges. Any other model must be closed, and
        // the equality below also fails a solid that has collapsed flat.
        const bool flatByDesign = model.name == "tutorial_triangle" || model.name == "tutorial_square";
        EXPECT_EQ(report.flat, flatByDesign);
        EXPECT_TRUE(report.closed || flatByDesign);

        glm::vec3 lo = model.mesh.positions.front(), hi = lo;
        for (const glm::vec3& p : model.mesh.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const glm::vec3 size = hi - lo;
        // Much tighter than CheckModel, which accepts a largest side anywhere from 0.25 to 1.
        EXPECT_NEAR(std::max({size.x, size.y, size.z}), 0.5f, 1e-3f);
        // The middle of the bounding box, not the centre of mass, so a pyramid passes with most of
        // its volume below the origin.
        const glm::vec3 centre = (lo + hi) * 0.5f;
        EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
        EXPECT_NEAR(centre.z, 0.0f, 1e-3f);
    }
}

TEST(GeneratedModels, TutorialShapesComeFirstInPlayOrder) {
    struct Shape {
        const char* name;
        std::size_t triangles, vertices;
    };
    // Counts for welded shapes: the square pyramid has 4 sides and a base of 2 triangles, so 6
    // triangles on 5 vertices.
    const Shape shapes[] = {{"tutorial_triangle", 1, 3},           {"tutorial_square", 2, 4},
                            {"tutorial_triangular_pyramid", 4, 4}, {"tutorial_square_pyramid", 6, 5},
                            {"tutorial_triangular_prism", 8, 6},   {"tutorial_cube", 12, 8}};
    const std::vector<GeneratedModel>& models = AllModels();
    // Guards the indexing below, and is strict because other models must follow the tutorial ones.
    ASSERT_GT(models.size(), std::size(shapes));
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        SCOPED_TRACE(shapes[i].name);
        EXPECT_EQ(models[i].name, shapes[i].name);
        EXPECT_EQ(models[i].mesh.TriangleCount(), shapes[i].triangles);
        EXPECT_EQ(models[i].mesh.VertexCount(), shapes[i].vertices);
    }
    // Tutorial models may stand only at the front; one further down would fall outside the checked
    // order.
    for (std::size_t i = std::size(shapes); i < models.size(); ++i)
        EXPECT_FALSE(tools::models::IsTutorialModel(models[i].name)) << models[i].name;
}

TEST(GeneratedModels, PacksHoldPuzzleObjectsOfPlayableSize) {
    const auto starter = tools::models::StarterPackModels();
    const auto explorer = tools::models::ExplorerPackModels();
    // Stronger than the minimum of 8 for each pack: two packs of 8 make only 16.
    EXPECT_GE(starter.size() + explorer.size(), 24u);
    for (const auto* pack : {&starter, &explorer}) {
        EXPECT_GE(pack->size(), 8u);
        for (const GeneratedModel& model : *pack) {
            const int triangles = static_cast<int>(model.mesh.TriangleCount());
            EXPECT_GE(triangles, content::kMinPuzzleTriangles) << model.name;
            EXPECT_LE(triangles, content::kMaxPuzzleTriangles) << model.name;
        }
    }
}

TEST(GeneratedModels, CommittedFilesAreWhatTheGeneratorMakes) {
    const fs::path dir = eng::AssetRoot() / "models";
    std::set<std::string> generated;
    for (const GeneratedModel& model : AllModels()) {
        SCOPED_TRACE(model.name);
        generated.insert(model.name + ".gltf");
        const eng::ModelLoadResult loaded = eng::LoadModel(dir / (model.name + ".gltf"));
        // Must stop here on failure, since loaded.mesh is dereferenced next. The message names the
        // command that writes the files again.
        ASSERT_TRUE(loaded) << loaded.error << " (run pelmora-models " << dir.string() << ")";
        // Exact comparison, order included: the file must give back each float unchanged, and a
        // generator change that moves or reorders anything needs the files written again.
        EXPECT_TRUE(loaded.mesh->positions == model.mesh.positions) << "positions differ";
        EXPECT_TRUE(loaded.mesh->indices == model.mesh.indices) << "indices differ";
    }
    // The other direction: a .gltf left behind by a renamed or removed model fails. Other
    // extensions, such as models.json, are passed over.
    for (const auto& file : fs::directory_iterator(dir)) {
        if (file.path().extension() == ".gltf") {
            EXPECT_TRUE(generated.contains(file.path().filename().string())) << "stale file " << file.path();
        }
    }

    // Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that
    // cannot be opened reads as empty text.
    std::ifstream in(dir / "models.json", std::ios::binary);
    std::stringstream json;
    json << in.rdbuf();
    EXPECT_EQ(json.str(), tools::models::ModelsJson(AllModels()));
}

} // namespace
