/*
 * Drives scene loading through the world: scenes are registered as set-up functions under a name,
 * then loaded by that name. LoadScene and UnloadScene take effect when the next frame runs,
 * whereas LoadSceneNow finishes within the call. A single load removes the scenes loaded before
 * it, an additive one leaves them, and objects passed to KeepAcrossLoads outlive both kinds.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestWorld;

TEST(SceneLoad, LoadsAtTheFrameBoundarySingleOrAdditiveAndNotifies) {
    TestWorld t;
    std::vector<std::string> loaded;
    // Records the names in order of loading. The unload of "Load" further down adds no entry, so
    // three loads give exactly three names.
    t.world.SubscribeSceneLoaded([&](eng::Scene& s, eng::LoadMode) { loaded.push_back(s.Name()); });
    t.world.RegisterScene("Load", [](eng::Scene& s) { s.CreateObject("splash"); });
    t.world.RegisterScene("MainMenu", [](eng::Scene& s) { s.CreateObject("menu"); });
    // This only asks for the load; the list is still empty until Frame runs.
    t.world.LoadScene("Load");
    EXPECT_TRUE(t.world.LoadedScenes().empty());
    t.Frame();
    t.world.LoadScene("MainMenu", eng::LoadMode::Additive);
    t.Frame();
    EXPECT_EQ(t.world.LoadedScenes().size(), 2u);
    t.world.UnloadScene("Load");
    t.Frame();
    ASSERT_EQ(t.world.LoadedScenes().size(), 1u);
    EXPECT_EQ(t.world.LoadedScenes()[0]->Name(), "MainMenu");
    t.world.LoadScene("Load");
    t.Frame();
    ASSERT_EQ(t.world.LoadedScenes().size(), 1u) << "a single load replaces the loaded scenes";
    EXPECT_EQ(loaded, (std::vector<std::string>{"Load", "MainMenu", "Load"}));
}

TEST(SceneLoad, KeptObjectsSurviveAndUnknownScenesAreAnError) {
    TestWorld t;
    eng::Ref<eng::GameObject> music;
    t.world.RegisterScene("A", [&](eng::Scene& s) {
        music = s.CreateObject("music");
        t.world.KeepAcrossLoads(*music);
    });
    t.world.RegisterScene("B", [](eng::Scene&) {});
    t.world.LoadScene("A");
    t.Frame();
    t.world.LoadScene("B");
    t.Frame();
    EXPECT_TRUE(music) << "kept across the single load";
    t.world.LoadScene("Nowhere");
    // The unknown name is reported by the call itself, before a frame runs.
    EXPECT_EQ(t.log.Count(eng::LogLevel::Error, "Scene not found: Nowhere"), 1);
    t.world.RequestQuit();
    EXPECT_TRUE(t.world.QuitRequested());
}

// Scenes come and go while objects live on (kept across loads, moved under
// another scene's object): each object, its children included, names the
// scene it is in now, never one that went before or one made in its place.
TEST(SceneLoad, EveryObjectNamesTheSceneItIsInThroughLoadsAndMoves) {
    TestWorld t;
    eng::Ref<eng::GameObject> kept, keptChild, other, later;
    // The set-up functions fill references declared outside them, so the test can follow objects
    // after their scene has gone.
    t.world.RegisterScene("A", [&](eng::Scene& s) {
        kept = s.CreateObject("kept");
        keptChild = kept->AddChild("child");
    });
    t.world.RegisterScene("B", [&](eng::Scene& s) { other = s.CreateObject("other"); });
    t.world.RegisterScene("C", [&](eng::Scene& s) { later = s.CreateObject("later").AddChild("leaf"); });
    t.world.LoadSceneNow("A");
    t.world.LoadSceneNow("B", eng::LoadMode::Additive);
    EXPECT_EQ(keptChild->GetScene().Name(), "A");
    EXPECT_EQ(other->GetScene().Name(), "B");
    t.world.KeepAcrossLoads(*kept);
    // Only the root was passed to KeepAcrossLoads, yet its child names the new scene too.
    EXPECT_EQ(keptChild->GetScene().Name(), "KeptAcrossLoads");

    t.world.LoadSceneNow("C"); // A and B go; C may take the place of either
    EXPECT_FALSE(other);
    ASSERT_TRUE(kept && later);
    EXPECT_EQ(keptChild->GetScene().Name(), "KeptAcrossLoads");
    EXPECT_EQ(later->GetScene().Name(), "C");
    EXPECT_EQ(&later->GetWorld(), &t.world);

    // The reference later names the leaf, so its parent is scene C's only root. Moving that root
    // empties C, which stays loaded without roots.
    eng::GameObject& root = *later->Parent();
    root.SetParent(keptChild.get());
    EXPECT_EQ(later->GetScene().Name(), "KeptAcrossLoads") << "a moved tree follows its new parent's scene";
    EXPECT_TRUE(t.world.FindLoadedScene("C")->Roots().empty());
}

} // namespace
