/*
 * Loads a small asset directory from disk to check how a model entry becomes a mesh. Paths resolve
 * against the folder of the JSON file, an unwelded model is welded with a warning, and an entry
 * whose model is missing stays findable with a null mesh.
 */
#include "engine/mesh/ModelAsset.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/ModelLoader.h"
#include "engine/mesh/Weld.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelAsset, LoadsItsFileRelativeToTheJsonAsAPuzzleModel) {
    testing_support::TempDir dir;
    // Flat shading gives each corner its own vertex, so the file holds 36 vertices; the 8 expected
    // after loading prove that the asset was welded.
    eng::Mesh exported = eng::MakeFlatShaded(eng::MakeCube());
    exported.name = "cube";
    std::filesystem::create_directories(dir / "models");
    ASSERT_TRUE(eng::SaveGltf(exported, dir / "models" / "cube.glb"));
    dir.Write("packs/models.json", R"({"assets": [
        {"type": "Model", "name": "cube", "file": "../models/cube.glb"},
        {"type": "Model", "name": "lost", "file": "../models/lost.gltf"},
        {"type": "Model", "name": "unnamed"}
    ]})");

    eng::RecordingLogSink log;
    eng::AssetDatabase assets;
    assets.RegisterType<eng::ModelAsset>("Model");
    // The call returns 2 here, although all three entries can be found afterwards.
    EXPECT_EQ(assets.LoadDirectory(dir.Path()), 2);

    const eng::ModelAsset* cube = assets.Find<eng::ModelAsset>("cube");
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->mesh, nullptr);
    EXPECT_EQ(cube->mesh->VertexCount(), 8u);
    EXPECT_EQ(cube->mesh->TriangleCount(), 12u);
    EXPECT_TRUE(eng::IsWelded(*cube->mesh));
    EXPECT_EQ(cube->mesh->name, "cube");
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "cube.glb: the model is not welded"), 1);

    const eng::ModelAsset* lost = assets.Find<eng::ModelAsset>("lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->mesh, nullptr);
    // The stored path is joined but not normalised: the ".." stays in it.
    EXPECT_EQ(lost->file, dir / "packs" / ".." / "models" / "lost.gltf");
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "lost.gltf: no such file"), 1);

    const eng::ModelAsset* unnamed = assets.Find<eng::ModelAsset>("unnamed");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->mesh, nullptr);
}

} // namespace
