// --session: a whole session from a cold start through the simulated
// controllers, puzzles chosen from the menu by pointing, progress kept.
#include "engine/storage/KeyValueStore.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using app_test::Lines;

TEST(Session, AFreshPlayerPagesAndBackThenChoosesTheNextObjectFromTheMenuAndQuits) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    const app_test::GameRun run =
        app_test::RunGame({"--headless", "--autoplay", "--session", "2", "--scene", "MainMenu"}, data);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> presses = Lines(run.out, "press ");
    // Must stop the test on failure: the indexing below and the begin() + 3 further down need
    // three entries.
    ASSERT_GE(presses.size(), 3u) << run.out;
    EXPECT_EQ(presses[0], "press Arrow next");
    EXPECT_EQ(presses[1], "press Arrow previous");
    EXPECT_EQ(presses[2], "press slot object_gem"); // the Starter Pack's first: the next to solve
    // Back to the menu through the hand panel after the first puzzle, muting
    // and unmuting on the way; quit through it after the second.
    EXPECT_EQ(Lines(run.out, "scene MainMenu").size(), 2u) << run.out;
    const std::vector<std::string> afterFirst(presses.begin() + 3, presses.end());
    EXPECT_EQ(afterFirst,
              (std::vector<std::string>{"press menu button", "press Music", "press Music", "press Back to the menu",
                                        "press slot object_tent", "press menu button", "press Quit"}))
        << run.out;
    EXPECT_EQ(Lines(run.out, "music "), (std::vector<std::string>{"music muted", "music on"}));
    const std::vector<std::string> puzzles = Lines(run.out, "puzzle ");
    ASSERT_EQ(puzzles.size(), 2u) << run.out;
    EXPECT_EQ(puzzles[0], "puzzle 1/2: object_gem new next=Main");
    EXPECT_NE(run.out.find("session: puzzles=2/2"), std::string::npos) << run.out;
    const auto store = eng::OpenPersistentStore(data);
    // Two first-time solves, gem and then tent, each advance the pack by one.
    EXPECT_EQ(store->GetInt("Starter Pack", -1), 2);
    // The default of -1 tells a stored 0 from a key that was never written, so this also shows
    // that unmuting was saved.
    EXPECT_EQ(store->GetInt("Muted", -1), 0);
    // The menu is shown at the start and once between the puzzles, when only the gem was solved.
    // Quitting through the hand panel after the tent does not pass the menu again, so the value
    // stays one behind the pack's 2.
    EXPECT_EQ(store->GetInt("LastVisit_Starter Pack", -1), 1); // the menu last showed the pack at 1
}

TEST(Session, AFinishedPackSendsThePlayerToThePackWithANextObject) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    {
        const auto store = eng::OpenPersistentStore(data);
        // With this count the Starter Pack is expected to have nothing left to solve, so the
        // session must pick the diamond, which advances the Explorer Pack.
        store->SetInt("Starter Pack", 13);
        store->SetInt("CompletedTutorial", 1);
        // If this progress did not reach the disk, the run would start as a fresh player and the
        // checks below would fail for the wrong reason. The block then closes the store before the
        // game opens the same directory.
        ASSERT_TRUE(store->Save() && store->Flush());
    }
    const app_test::GameRun run =
        app_test::RunGame({"--headless", "--autoplay", "--session", "1", "--scene", "MainMenu"}, data);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("press slot object_diamond"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("puzzle 1/1: object_diamond new"), std::string::npos) << run.out;
    // Opened only after the run has returned, so it reads what the game saved.
    EXPECT_EQ(eng::OpenPersistentStore(data)->GetInt("Explorer Pack", -1), 1);
}

TEST(Session, ASessionStartedAtTheCreditsWaitsForThemToHandBackToTheMenu) {
    testing_support::TempDir dir;
    const app_test::GameRun run =
        app_test::RunGame({"--headless", "--autoplay", "--session", "1", "--scene", "Credits"}, dir.Path() / "data");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> scenes = Lines(run.out, "scene ");
    // A lower bound, because the puzzle that follows may add scene lines of its own; only the
    // order of the first two is fixed.
    ASSERT_GE(scenes.size(), 2u) << run.out;
    EXPECT_EQ(scenes[0], "scene Credits");
    EXPECT_EQ(scenes[1], "scene MainMenu");
    // Reaching the menu is not enough: the session must still play its one puzzle after the
    // credits.
    EXPECT_NE(run.out.find("session: puzzles=1/1"), std::string::npos) << run.out;
}

} // namespace
