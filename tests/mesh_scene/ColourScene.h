/*
 * Sets up a running puzzle scene in the constructor and gives tests short ways to read its colours
 * and to make progress in it. The chosen object travels to the scene through the starter asset,
 * since the scene builder is handed only the asset database. CloseFacesUpTo draws lines through
 * Connect, and the shared mesh state then tells how many faces are complete. The persistent store
 * is a global pointer to a member of the fixture, set on construction and cleared on destruction,
 * so two fixtures must not be alive at the same time.
 */
#pragma once
// The real puzzle scene on a small model whose object has colours of its own,
// entered from a scene whose carried-on sky is black, with progress in a
// store in memory. Used by the sky and model colour tests.
#include "engine/assets/AssetDatabase.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkyMaterial.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_MeshMaterialHandler.h"
#include "mesh_scene/Mesh_SkyColorHandler.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/MainScene.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

namespace colour_test {

// The six colours differ by far more than Near's default tolerance, so a reading that matches one
// cannot pass for another.
inline constexpr glm::vec4 kBlack{0, 0, 0, 1};
inline constexpr glm::vec4 kSky{0.2f, 0.4f, 0.8f, 1};
inline constexpr glm::vec4 kEndSky{0.9f, 0.5f, 0.1f, 1};
inline constexpr glm::vec4 kGround{0.3f, 0.25f, 0.2f, 1};
inline constexpr glm::vec4 kStart{0.1f, 0.1f, 0.1f, 1};
inline constexpr glm::vec4 kFinal{0.9f, 0.7f, 0.3f, 1};

inline ::testing::AssertionResult Near(glm::vec4 actual, glm::vec4 expected, float tolerance = 1e-4f) {
    // The negated comparison also rejects NaN, for which every <= is false. The first channel out
    // of range ends the check, but the message prints both colours whole.
    for (int i = 0; i < 4; ++i)
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << "), expected ("
                   << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
    return ::testing::AssertionSuccess();
}

struct ColourScene {
    // Members are destroyed in reverse order, so the store, declared first, goes last, after the
    // world and the assets.
    eng::MemoryKeyValueStore store;
    eng::AssetDatabase assets; // outlives the world
    testing_support::TestWorld t;
    // These pointers own nothing; the constructor fills them, and changes made through them reach
    // the same assets the scene is built from.
    Vorn::MeshScene::SO_MeshState* state = nullptr;
    Vorn::Menu::SO_SceneStarter* starter = nullptr;
    Vorn::Menu::SO_TutorialSettings* tutorial = nullptr;
    Vorn::Menu::SO_ObjectSceneSettings* settings = nullptr;
    Vorn::Menu::SO_SceneObject* object = nullptr;

    explicit ColourScene(bool tutorialRun = false, int triangles = 12) {
        eng::SetPersistentStore(&store);
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        state = scenes::Find(assets, scenes::asset::MeshState);
        starter = scenes::Find(assets, scenes::asset::SceneStarter);
        tutorial = scenes::Find(assets, scenes::asset::TutorialSettings);
        settings = scenes::Find(assets, scenes::asset::ObjectSceneSettings);
        // GoogleTest's fatal assertions cannot be used in a constructor, so a missing asset
        // throws, before any of the pointers is dereferenced.
        if (!state || !starter || !tutorial || !settings) throw std::runtime_error("puzzle assets missing");
        object = &assets.Create<Vorn::Menu::SO_SceneObject>("colour test object");
        object->MeshObject = std::make_shared<eng::Mesh>(eng::MakeClosedMesh(triangles, 1));
        object->SkyColor = kSky;
        object->EndSkyColor = kEndSky;
        object->GroundColor = kGround;
        object->MeshStartColor = kStart;
        object->MeshColor = kFinal;
        // Both starter fields must be set before "Main" is loaded below, because its opening frame
        // already builds the puzzle.
        starter->SceneObject = object;
        starter->IsTutorial = tutorialRun;
        t.world.RegisterScene(
            "Before", [](eng::Scene& s) { eng::AddCarriedOnSky(s, eng::MakeSkyMaterial(kBlack, kBlack, kBlack)); });
        // The builder keeps this fixture's address, so the fixture must stay where it was
        // constructed.
        t.world.RegisterScene("Main", [this](eng::Scene& s) { scenes::BuildMainScene(s, assets); });
        t.world.LoadScene("Before");
        t.Frame();
        t.world.LoadScene("Main");
        t.Frame(); // builds the scene and the puzzle; the opening blend starts
    }
    // The body runs before any member is destroyed, so the global pointer is cleared while the
    // store still exists.
    ~ColourScene() { eng::SetPersistentStore(nullptr); }

    // The lookup result is dereferenced unchecked, so this and the accessors built on it need
    // "Main" to be loaded.
    eng::Scene& Main() const { return *t.world.FindLoadedScene("Main"); }
    eng::Material& Sky() const { return *Main().FindRoot("Sky")->Get<eng::SkyMaterial>()->material; }
    eng::MeshRenderer& ModelRenderer() const { return *Main().FindRoot("Model")->Get<eng::MeshRenderer>(); }
    // The material is fetched through the renderer on each call, so a material swapped during play
    // is the one that gets read.
    eng::Material& Model() const { return *ModelRenderer().material; }
    glm::vec4 ModelColor() const { return Model().GetColor("_MainColor"); }
    float Shine() const { return Model().GetFloat("_ShinePosition"); }
    Vorn::MeshScene::Mesh_SkyColorHandler& SkyHandler() const {
        return *t.world.FindObjectOfType<Vorn::MeshScene::Mesh_SkyColorHandler>();
    }
    Vorn::MeshScene::Mesh_MeshMaterialHandler& ModelHandler() const {
        return *t.world.FindObjectOfType<Vorn::MeshScene::Mesh_MeshMaterialHandler>();
    }
    int Faces() const { return int(state->CompleteTriangles.Count()); }
    int TotalFaces() const { return int(state->Triangles->size()); }

    // Draws true lines, as the hands would, until `faces` faces are complete
    // (or every face is).
    void CloseFacesUpTo(int faces) {
        for (const auto& triangle : *state->Triangles) {
            const int corners[] = {triangle->x, triangle->y, triangle->z};
            for (int e = 0; e < 3 && Faces() < faces; ++e) Connect(corners[e], corners[(e + 1) % 3]);
            if (Faces() >= faces) return;
        }
    }
    void Solve() { CloseFacesUpTo(TotalFaces()); }

    // Both ends are set before MakeConnection, which decides whether the line stands. A refused
    // clone is destroyed, so failed attempts leave no stray line under the model. The indices are
    // not checked and must lie within the state's Vertexes.
    bool Connect(int a, int b) {
        eng::GameObject& model = *Main().FindRoot("Model");
        eng::GameObject& clone = t.world.Clone(*state->LineTemplate, &model);
        auto* line = clone.Get<Vorn::MeshScene::Mesh_Line>();
        line->InVertex = state->Vertexes[std::size_t(a)];
        line->OutVertex = state->Vertexes[std::size_t(b)];
        if (line->MakeConnection(nullptr)) return true;
        eng::Destroy(clone);
        return false;
    }
};

} // namespace colour_test
