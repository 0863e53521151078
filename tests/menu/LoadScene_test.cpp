// The start-up path on the real "Load" scene and authored assets, with a
// stand-in "MainMenu": the splash, the menu loaded on top, "Load" gone.
#include "engine/assets/AssetDatabase.h"
#include "engine/render/WorldImage.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_SceneStarter.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LaunchScene {
    eng::MemoryKeyValueStore store;
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    std::vector<std::string> loaded; // "name/mode" as each scene comes

    LaunchScene() {
        eng::SetPersistentStore(&store);
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        scenes::RegisterScenes(t.world, assets);
        // Stand-in menu: whatever registered "MainMenu" is replaced by an empty one.
        t.world.RegisterScene("MainMenu", [](eng::Scene& s) { s.CreateObject("menu"); });
        t.world.SubscribeSceneLoaded([this](eng::Scene& s, eng::LoadMode mode) {
            loaded.push_back(s.Name() + (mode == eng::LoadMode::Additive ? "/additive" : "/single"));
        });
    }
    ~LaunchScene() { eng::SetPersistentStore(nullptr); }

    std::vector<std::string> Scenes() const {
        std::vector<std::string> names;
        for (const eng::Scene* s : t.world.LoadedScenes()) names.push_back(s->Name());
        return names;
    }
    float SplashAlpha() const {
        const auto* image = t.world.FindObjectOfType<eng::WorldImage>();
        return image ? image->color.a : -1;
    }
};

TEST(LaunchPath, TheSplashWaitsHalfASecondFadesInThenTheMenuLoadsOnTopAndLoadGoes) {
    LaunchScene s;
    auto* starter = scenes::Find(s.assets, scenes::asset::SceneStarter);
    ASSERT_NE(starter, nullptr);
    starter->SceneObject = reinterpret_cast<Vorn::Menu::SO_SceneObject*>(starter); // any leftover choice
    s.t.world.LoadScene("Load");
    s.t.Frame();
    EXPECT_EQ(starter->SceneObject, nullptr); // nothing is chosen at launch

    s.t.Seconds(0.47);
    EXPECT_EQ(s.SplashAlpha(), 0);
    s.t.Seconds(0.53); // half-way through the 1 s fade, linearly
    EXPECT_NEAR(s.SplashAlpha(), 0.5f, 0.03f);

    // Opaque first; only then does the menu load, on top of "Load".
    while (s.loaded.size() < 2 && s.t.world.GetClock().Time() < 3) {
        EXPECT_EQ(s.Scenes(), std::vector<std::string>{"Load"});
        s.t.Frame();
    }
    EXPECT_NEAR(s.t.world.GetClock().Time(), 1.5, 0.04);
    EXPECT_EQ(s.SplashAlpha(), 1);
    EXPECT_EQ(s.loaded, (std::vector<std::string>{"Load/single", "MainMenu/additive"}));
    EXPECT_EQ(s.Scenes(), (std::vector<std::string>{"Load", "MainMenu"}));
    s.t.Frame();
    EXPECT_EQ(s.Scenes(), std::vector<std::string>{"MainMenu"});

    // The menu loaded again later unloads nothing more.
    s.t.world.LoadScene("MainMenu");
    s.t.Frame(2);
    EXPECT_EQ(s.Scenes(), std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(s.t.log.CountContaining(eng::LogLevel::Warning, "not loaded"), 0);
    EXPECT_EQ(s.t.log.ErrorCount(), 0);
}

} // namespace
