#pragma once
// The real puzzle scene ("Main", as the game builds it from the repository's
// authored assets) on a given mesh, in a headless test world: fixed frames,
// seeded random numbers, scripted controllers. Used by the handler tests, the
// scripted-player property tests and the scene benchmarks.
//
// The assets are taken from PELMORA_ASSETS when it is set, else from the
// repository this header sits in; when neither holds the puzzle's assets the
// constructor throws with a message naming the folder it looked in, so a
// test reports a clear failure instead of dereferencing a missing asset.
#include "core/SO_Input.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/mesh/Mesh.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/MainScene.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

// PELMORA_ASSETS, or the assets folder of the repository holding this file.
inline std::filesystem::path AssetDirectory() {
    if (const char* dir = std::getenv("PELMORA_ASSETS"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

struct PuzzleScene {
    eng::AssetDatabase assets; // outlives the world
    TestWorld t;
    Vorn::MeshScene::SO_MeshState* state = nullptr;

    explicit PuzzleScene(eng::Mesh mesh, std::uint64_t seed = 1234) : t(kFrame, seed) {
        scenes::RegisterAssetTypes(assets);
        const std::filesystem::path dir = AssetDirectory();
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec))
            throw std::runtime_error("No asset folder at " + dir.string() + " (set PELMORA_ASSETS)");
        assets.LoadDirectory(dir);
        state = scenes::Find(assets, scenes::asset::MeshState);
        if (!state || !scenes::Find(assets, scenes::asset::Input))
            throw std::runtime_error("The assets under " + dir.string() + " lack MeshState or Input");
        auto* starter = scenes::Find(assets, scenes::asset::SceneStarter);
        if (!starter)
            starter = &assets.Create<Vorn::Menu::SO_SceneStarter>(std::string(scenes::asset::SceneStarter.name));
        auto& object = assets.Create<Vorn::Menu::SO_SceneObject>("test object");
        object.MeshObject = std::make_shared<eng::Mesh>(std::move(mesh));
        starter->SceneObject = &object;
        starter->IsTutorial = false;
        t.world.RegisterScene("Main", [this](eng::Scene& s) { scenes::BuildMainScene(s, assets); });
        t.world.LoadScene("Main");
        t.Frame(); // builds the scene and the puzzle
        // A large model's vertices are made over a few more frames.
        for (int i = 0; i < 1000 && !state->PuzzleSetUp; ++i) t.Frame();
    }
};

} // namespace testing_support
