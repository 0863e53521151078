// The real "Credits" scene on the authored credits: seeing them is stored at
// once, the pages follow one another, and the last goes back to the menu.
#include "core/Core_SaveData.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/TextMesh.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_Credits.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The persistent store is one pointer shared by the whole process, so the test points it at a
// local store before anything loads and puts null back at the end. The subscription comes before
// LoadScene so that the first load is recorded too.
TEST(Credits, SeeingThemIsStoredAtOnceAndTheLastPageGoesBackToTheMenuAsTheParkFadesOut) {
    eng::MemoryKeyValueStore store;
    eng::SetPersistentStore(&store);
    eng::AssetDatabase assets;
    scenes::RegisterAssetTypes(assets);
    assets.LoadDirectory(testing_support::AssetDirectory());
    testing_support::TestWorld t;
    scenes::RegisterScenes(t.world, assets);
    std::vector<std::string> loaded;
    t.world.SubscribeSceneLoaded([&](eng::Scene& s, eng::LoadMode) {
        loaded.push_back(s.Name());
        // Nothing of the scene has started yet, and the credits are already stored.
        if (s.Name() == "Credits") {
            EXPECT_EQ(store.GetInt("HasSeenCredits", -1), 1);
        }
    });
    // With the tutorial not done, the menu would go straight on to it and add a third entry to the
    // loads checked at the end.
    Vorn::Core::Core_SaveData::SetCompletedTutorial(true);
    t.world.LoadScene("Credits");
    t.Frame();
    EXPECT_TRUE(Vorn::Core::Core_SaveData::GetHasSeenCredits());

    const auto* credits = scenes::Find(assets, scenes::asset::Credits);
    ASSERT_NE(credits, nullptr);
    ASSERT_GE(credits->pages.size(), 2u);
    // Only texts more than half opaque count, so a page still fading in or nearly gone is left
    // out.
    auto shown = [&] {
        std::vector<std::string> texts;
        for (const eng::TextMesh* text : t.world.FindObjectsOfType<eng::TextMesh>())
            if (text->color.a > 0.5f) texts.push_back(text->text);
        return texts;
    };
    // Looked up afresh at every call, because the source goes away with its scene and a kept
    // pointer would dangle once the menu is loaded.
    const auto park = [&]() -> const eng::AudioSource* {
        for (const eng::AudioSource* s : t.world.FindObjectsOfType<eng::AudioSource>())
            if (s->Owner().Name() == "Credits sound") return s;
        return nullptr;
    };
    t.Seconds(2);
    ASSERT_NE(park(), nullptr);
    EXPECT_TRUE(park()->IsPlaying());
    EXPECT_GT(park()->volume, 0.05f) << "the park is heard behind the pages";
    auto first = shown();
    EXPECT_NE(std::find(first.begin(), first.end(), credits->pages[0].Heading()), first.end());
    t.Seconds(6); // a page takes 1 + 4 + 1 s
    auto second = shown();
    EXPECT_NE(std::find(second.begin(), second.end(), credits->pages[1].Heading()), second.end());

    // One second beyond all the pages, so 3 pages give 19 s: a menu that never comes ends the loop
    // and fails the checks instead of hanging the run.
    const double end = 6.0 * double(credits->pages.size()) + 1;
    // Starts loud, so a source that is never found fails the check below.
    float lastVolume = 1;
    while (std::find(loaded.begin(), loaded.end(), "MainMenu") == loaded.end() && t.world.GetClock().Time() < end) {
        if (const eng::AudioSource* s = park()) lastVolume = s->volume;
        t.Frame();
    }
    EXPECT_LT(lastVolume, 0.05f) << "the park has faded out as the menu comes";
    EXPECT_NEAR(t.world.GetClock().Time(), 6.0 * double(credits->pages.size()), 0.5);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Credits", "MainMenu"}));
    EXPECT_EQ(t.log.ErrorCount(), 0);
    eng::SetPersistentStore(nullptr);
}

} // namespace
